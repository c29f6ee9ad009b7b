// The replays kept in the data directory: the newest sessions and, of the older ones, the best game.
#include "ReplayRecorder.h"
#include "ReplayWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace replay {
namespace {

namespace fs = std::filesystem;

class ReplayRecorderPrune : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("replay-prune-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A session file whose game reached the score (none: no flush at all, or not a replay).
    void session(const std::string& name, std::optional<int> best, bool replay = true) {
        std::ofstream out(dir_ / name, std::ios::binary);
        if (!replay) {
            out << "not a replay";
            return;
        }
        ReplayHeader h;
        h.build = "test";
        h.rulesVersion = 1;
        h.widthPx = h.heightPx = h.logicalWidth = h.logicalHeight = 640;
        ReplayWriter w(h, [&](std::string_view b) {
            out.write(b.data(), std::streamsize(b.size()));
            return true;
        });
        w.item(Record::ticks(1, 0.016f));
        if (best) {
            Check c;
            c.score = *best;
            w.after(Record::makeCheck(c));
        }
        w.flush();
    }

    std::set<std::string> left() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.insert(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(ReplayRecorderPrune, KeepsTheNewestAndTheBestOfTheRest) {
    session("20260101-000000-1.smreplay", 900);
    session("20260102-000000-1.smreplay", 5000); // the best game, long ago
    session("20260103-000000-1.smreplay", std::nullopt);
    session("20260104-000000-1.smreplay", 10, false);
    session("20260105-000000-1.smreplay", 7000); // newer and better, but among the newest anyway
    session("20260106-000000-1.smreplay", 1);
    session("20260107-000000-1.smreplay", 2);
    std::ofstream(dir_ / "notes.txt") << "not ours";
    const auto removed = pruneReplays(dir_, 3);
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_EQ(left(), (std::set<std::string>{"20260102-000000-1.smreplay", "20260105-000000-1.smreplay",
                                             "20260106-000000-1.smreplay", "20260107-000000-1.smreplay",
                                             "notes.txt"}));
    // Nothing more goes on the next start.
    EXPECT_TRUE(pruneReplays(dir_, 3).empty());
}

TEST_F(ReplayRecorderPrune, LeavesFewFilesAlone) {
    session("20260101-000000-1.smreplay", 1);
    session("20260102-000000-1.smreplay", 2);
    EXPECT_TRUE(pruneReplays(dir_, 19).empty());
    EXPECT_TRUE(pruneReplays(dir_ / "missing", 19).empty());
    EXPECT_EQ(left().size(), 2u);
}

} // namespace
} // namespace replay
