#pragma once

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>
#include <utility>

// An output stream whose text reaches `out` only once what the game had saved when it was flushed is
// stored. A headless script's replies tell what the game has saved; what they tell is on disk by the time
// anyone reads them. The caller goes on meanwhile: a printer thread writes each flushed text, in order,
// once `await` returns for the ticket `ticket` gave at the flush.
namespace desktop {

struct SaveTickets {
    std::function<std::uint64_t()> ticket;    // on the flushing thread: what has been saved by now
    std::function<void(std::uint64_t)> await; // on the printer: returns when that is stored
    // After await: why that save failed, empty when it is stored. A reply whose save failed says so first.
    std::function<std::string(std::uint64_t)> failure;
};

// The reply object with "saveFailed": why, as its first member (a reply that is no object is left as it is).
inline std::string withSaveFailure(const std::string& reply, const std::string& why) {
    if (reply.empty() || reply[0] != '{') {
        return reply;
    }
    std::string quoted = "\"";
    for (const char c : why) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            quoted += ' ';
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return "{\"saveFailed\":" + quoted + (reply.size() > 1 && reply[1] != '}' ? "," : "") + reply.substr(1);
}

class SavedFirstBuffer final : public std::streambuf {
public:
    // Replies waiting for their saves at most: a flush waits for room, so the game never runs further ahead
    // of what it has printed (a slow disk holds the script back instead of piling up replies).
    static constexpr std::size_t kMaxWaiting = 8;

    SavedFirstBuffer(std::ostream& out, SaveTickets tickets) : out_(out), tickets_(std::move(tickets)) {}
    ~SavedFirstBuffer() override { drain(); }
    SavedFirstBuffer(const SavedFirstBuffer&) = delete;
    SavedFirstBuffer& operator=(const SavedFirstBuffer&) = delete;

    // Returns when every flushed text is written; the printer thread ends.
    void drain() {
        {
            std::unique_lock lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (printer_.joinable()) {
            printer_.join();
        }
        std::lock_guard lock(mutex_);
        stop_ = false;
    }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            text_.push_back(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }
    int sync() override {
        if (text_.empty()) {
            return 0;
        }
        const std::uint64_t ticket = tickets_.ticket ? tickets_.ticket() : 0;
        {
            std::unique_lock lock(mutex_);
            room_.wait(lock, [this] { return queue_.size() + (printing_ ? 1 : 0) < kMaxWaiting; });
            if (failed_) {
                return -1;
            }
            queue_.push_back({std::exchange(text_, {}), ticket});
            if (!printer_.joinable()) {
                printer_ = std::thread([this] { printLoop(); });
            }
        }
        wake_.notify_one();
        return 0;
    }

private:
    struct Reply {
        std::string text;
        std::uint64_t ticket;
    };

    void printLoop() {
        blockSignals(); // a stop signal belongs to the thread running the script
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty() || stop_; });
            if (queue_.empty()) {
                return;
            }
            Reply reply = std::move(queue_.front());
            queue_.pop_front();
            printing_ = true; // counts as waiting until it is out
            lock.unlock();
            if (tickets_.await) {
                tickets_.await(reply.ticket);
            }
            if (tickets_.failure) {
                if (const std::string why = tickets_.failure(reply.ticket); !why.empty()) {
                    reply.text = withSaveFailure(reply.text, why);
                }
            }
            out_.write(reply.text.data(), static_cast<std::streamsize>(reply.text.size()));
            out_.flush();
            const bool failed = !out_;
            lock.lock();
            printing_ = false;
            failed_ = failed_ || failed;
            room_.notify_one();
        }
    }
    static void blockSignals() {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGTERM);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    }

    std::ostream& out_;
    SaveTickets tickets_;
    std::string text_; // the caller's, until flushed

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable room_;
    std::deque<Reply> queue_;
    bool printing_ = false;
    bool stop_ = false;
    bool failed_ = false;
    std::thread printer_;
};

class SavedFirstOutput final : public std::ostream {
public:
    SavedFirstOutput(std::ostream& out, SaveTickets tickets)
        : std::ostream(nullptr), buffer_(out, std::move(tickets)) {
        rdbuf(&buffer_);
    }
    ~SavedFirstOutput() override {
        buffer_.pubsync();
        buffer_.drain();
    }

    // Every reply flushed so far is written.
    void drain() { buffer_.drain(); }

private:
    SavedFirstBuffer buffer_;
};

} // namespace desktop
