// A headless script's replies: each goes out once its save is stored, in order, while the script goes on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

#include "SavedFirstOutput.h"

namespace {

using namespace std::chrono_literals;

// What reached standard output, read safely while the printer writes it.
class Sink final : public std::streambuf {
public:
    std::string text() {
        std::lock_guard lock(mutex_);
        return text_;
    }
    // Waits (at most a few seconds) for the text to become `expected`; the text then.
    std::string waitFor(const std::string& expected) {
        for (int i = 0; i < 500 && text() != expected; ++i)
            std::this_thread::sleep_for(10ms);
        return text();
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::lock_guard lock(mutex_);
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        std::lock_guard lock(mutex_);
        text_.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    std::mutex mutex_;
    std::string text_;
};

// The saves: stored up to the count the test lets through.
class Saves {
public:
    void store(std::uint64_t upTo) {
        {
            std::lock_guard lock(mutex_);
            stored_ = upTo;
        }
        changed_.notify_all();
    }
    void await(std::uint64_t ticket) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stored_ >= ticket; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t stored_ = 0;
};

// Standard output, the saves, and the count of saves the game has handed over.
class SavedFirstOutput : public ::testing::Test {
protected:
    // A flush's ticket: one more save each flush (each reply follows a save), or the saves handed so far.
    desktop::SaveTickets tickets(bool eachReplySaves) {
        return {
            [this, eachReplySaves] { return eachReplySaves ? ++handed : handed; },
            [this](std::uint64_t t) { saves.await(t); },
            [this](std::uint64_t t) { return t == failedTicket ? std::string("cannot write \"x\"") : ""; }};
    }

    Sink sink;
    std::ostream stdoutStream{&sink};
    Saves saves;
    std::uint64_t handed = 0;
    std::uint64_t failedTicket = 0; // the save that did not reach the disk; 0: none
};

// A reply whose save failed says so first, whatever the reply is; the others go out as they were.
TEST_F(SavedFirstOutput, AReplyWhoseSaveFailedSaysSo) {
    failedTicket = 2;
    {
        desktop::SavedFirstOutput out(stdoutStream, tickets(true));
        out << "{\"ok\":true}\n" << std::flush;
        out << "{\"ok\":true}\n" << std::flush;
        out << "{}\n" << std::flush;
        saves.store(3);
    }
    EXPECT_EQ(sink.text(), "{\"ok\":true}\n{\"saveFailed\":\"cannot write \\\"x\\\"\",\"ok\":true}\n{}\n");
    EXPECT_EQ(desktop::withSaveFailure("{}\n", "full"), "{\"saveFailed\":\"full\"}\n");
    EXPECT_EQ(desktop::withSaveFailure("not json\n", "full"), "not json\n");
}

TEST_F(SavedFirstOutput, EachReplyWaitsForItsOwnSaveInOrderWhileTheScriptGoesOn) {
    {
        desktop::SavedFirstOutput out(stdoutStream, tickets(true));
        // Three replies flushed with none of their saves stored: the flushes return at once.
        out << "one\n" << std::flush;
        out << "two\n";
        out.flush();
        out << "three\n" << std::flush;
        EXPECT_EQ(handed, 3u);
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(sink.text(), "") << "a reply went out before its save was stored";

        saves.store(2);
        EXPECT_EQ(sink.waitFor("one\ntwo\n"), "one\ntwo\n");
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(sink.text(), "one\ntwo\n") << "the third reply went out before its save";

        out << "four, never flushed\n";
        saves.store(4); // the end: what is left goes out when the output ends
    }
    EXPECT_EQ(sink.text(), "one\ntwo\nthree\nfour, never flushed\n");
}

// Once the most replies wait for their saves, the script waits for room: it never runs further ahead of
// what it has printed, and a slow disk piles up no replies.
TEST_F(SavedFirstOutput, TheScriptWaitsWhileTheMostRepliesWait) {
    desktop::SavedFirstOutput out(stdoutStream, tickets(true));
    constexpr std::size_t kMost = desktop::SavedFirstBuffer::kMaxWaiting;
    for (std::size_t i = 0; i < kMost; ++i)
        out << "reply " << i << '\n' << std::flush;
    std::atomic<bool> flushed{false};
    std::thread script([&] {
        out << "one more\n" << std::flush;
        flushed = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(flushed) << "a reply was taken with " << kMost << " waiting";
    saves.store(1);
    script.join();
    EXPECT_TRUE(flushed);
    saves.store(kMost + 1);
    out.drain();
    std::string expected;
    for (std::size_t i = 0; i < kMost; ++i)
        expected += "reply " + std::to_string(i) + "\n";
    EXPECT_EQ(sink.text(), expected + "one more\n");
}

// The tickets are taken at the flush, on the script's thread: a reply made before a save does not wait for
// it.
TEST_F(SavedFirstOutput, AReplyDoesNotWaitForSavesMadeAfterIt) {
    desktop::SavedFirstOutput out(stdoutStream, tickets(false));
    handed = 1;
    out << "after the first save\n" << std::flush;
    handed = 5; // the game saves on
    saves.store(1);
    EXPECT_EQ(sink.waitFor("after the first save\n"), "after the first save\n");
    out << "after the fifth\n" << std::flush;
    saves.store(5);
    out.drain();
    EXPECT_EQ(sink.text(), "after the first save\nafter the fifth\n");
}

} // namespace
