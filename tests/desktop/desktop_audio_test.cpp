// The desktop's sound settings: the player's volumes (desktop.txt) scale the game's own levels, and music
// pauses while the window has no focus.
#include "DesktopAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

// A line counts only when it is a known name with exactly one whole value that fits, and a line
// that fails this leaves its field at the default while the other lines still apply.
TEST(Volumes, ReadsPercentsAndKeepsDefaultsForAnythingElse) {
    using desktop::Volumes;
    struct Case {
        const char* text;
        Volumes want;
    };
    // The wanted values are music, effects and language in that order. A level out of range is
    // dropped, not clamped: "music 101" stays at 100 because that is the default, and "effects -1"
    // gives 100, not 0. An unknown language such as "fr" leaves the field empty.
    const Case cases[] = {
        {"", {100, 100, ""}},
        {"music 70\neffects 40\n", {70, 40, ""}},
        {"effects 0\r\nmusic 100", {100, 0, ""}},
        {"music 101\neffects -1\n", {100, 100, ""}},
        {"music loud\neffects 30 40\n", {100, 100, ""}},
        {"# later versions\nspeech 20\nmusic 50\n", {50, 100, ""}},
        {"music 70\nlanguage zh-cn\n", {70, 100, "zh-cn"}},
        {"language en\n", {100, 100, "en"}},
        {"language fr\nlanguage\n", {100, 100, ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Volumes::parse(c.text), c.want) << '"' << c.text << '"';
    // What text() writes, parse() must read back unchanged, with and without a language, or
    // settings would shift at each save and load.
    EXPECT_EQ(Volumes::parse(Volumes{30, 90, ""}.text()), (Volumes{30, 90, ""}));
    EXPECT_EQ(Volumes::parse(Volumes{30, 90, "zh-cn"}.text()), (Volumes{30, 90, "zh-cn"}));
}

// A step goes to the next multiple of ten in its direction, so 75 gives 80 or 70, not 85 or 65,
// and the ends 0 and 100 hold.
TEST(Volumes, StepsByTenWithinTheRange) {
    using desktop::Volumes;
    EXPECT_EQ(Volumes::stepped(100, 1), 100);
    EXPECT_EQ(Volumes::stepped(100, -1), 90);
    EXPECT_EQ(Volumes::stepped(0, -1), 0);
    EXPECT_EQ(Volumes::stepped(0, 1), 10);
    EXPECT_EQ(Volumes::stepped(75, 1), 80) << "a hand-edited level goes back on the steps";
    EXPECT_EQ(Volumes::stepped(75, -1), 70);
}

TEST(VolumesFile, LivesInTheDataDirectory) {
    using desktop::Volumes;
    const fs::path dir = fs::temp_directory_path() / ("slidemerge-volumes-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The directory was just removed, so this load finds no file and must give the defaults; the
    // save below then has to create both levels of the path itself.
    EXPECT_EQ(Volumes::load(dir), Volumes{});
    ASSERT_TRUE((Volumes{60, 20, ""}).save(dir / "data"));
    std::ifstream in(dir / "data" / Volumes::kFile);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty language writes no line at all, so the file holds just the two levels.
    EXPECT_EQ(text.str(), "music 60\neffects 20\n");
    EXPECT_EQ(Volumes::load(dir / "data"), (Volumes{60, 20, ""}));
    fs::remove_all(dir);
}

namespace {

// Wraps a recording backend in the desktop's audio, so a test can set levels through one and see
// what arrives at the other.
struct Audio {
    Audio() {
        auto inner = std::make_unique<engine::RecordingAudio>();
        // The raw pointer is taken before the move, which leaves inner null; the backend then
        // belongs to the wrapper, so recording must not be used after audio is gone.
        recording = inner.get();
        audio = std::make_unique<desktop::DesktopAudio>(std::move(inner));
    }
    engine::RecordingAudio* recording;
    std::unique_ptr<desktop::DesktopAudio> audio;
};

} // namespace

TEST(DesktopAudio, ThePlayersVolumesScaleTheGamesLevels) {
    Audio a;
    a.audio->setBackgroundMusicVolume(0.3f); // what the game asks for
    a.audio->setEffectsVolume(0.7f);
    EXPECT_FLOAT_EQ(a.recording->getBackgroundMusicVolume(), 0.3f) << "full volume leaves the game's mix";
    a.audio->setVolumes({50, 20, ""});
    // The level passed on is the game's level times the player's percent: 0.3 at 50 gives 0.15,
    // and 0.7 at 20 gives 0.14.
    EXPECT_FLOAT_EQ(a.recording->getBackgroundMusicVolume(), 0.15f);
    EXPECT_FLOAT_EQ(a.recording->getEffectsVolume(), 0.14f);
    a.audio->setEffectsVolume(0.7f); // the game sets its level again before each effect
    // The scaling starts from the game's own 0.7 each time; scaling the already scaled 0.14 again
    // would give 0.028.
    EXPECT_FLOAT_EQ(a.recording->getEffectsVolume(), 0.14f);
    EXPECT_FLOAT_EQ(a.audio->getEffectsVolume(), 0.7f) << "the game reads back what it set";
    a.audio->setVolumes({0, 100, ""});
    EXPECT_FLOAT_EQ(a.recording->getBackgroundMusicVolume(), 0.0f);
    // Back at 100 percent the full 0.7 returns without the game setting it again, so the unscaled
    // level has to be kept.
    EXPECT_FLOAT_EQ(a.recording->getEffectsVolume(), 0.7f);
}

TEST(DesktopAudio, MusicPausesWithoutTheFocusAndOnlyComesBackIfItWasOn) {
    {
        Audio a;
        a.audio->playBackgroundMusic("bgm.mp3", true);
        a.audio->windowFocus(false, true);
        EXPECT_TRUE(a.recording->isMusicPaused());
        a.audio->windowFocus(true, true);
        EXPECT_FALSE(a.recording->isMusicPaused());
        EXPECT_TRUE(a.recording->isBackgroundMusicPlaying());
    }
    {
        Audio a; // music switched off: the focus changes nothing
        a.audio->windowFocus(false, false);
        a.audio->windowFocus(true, false);
        EXPECT_FALSE(a.recording->isBackgroundMusicPlaying());
        // Silence alone would not show a stray resume on a backend with nothing to play, so the
        // recorded calls are searched as well.
        for (const auto& call : a.recording->calls())
            EXPECT_EQ(call.find("resume"), std::string::npos) << call;
    }
    {
        Audio a; // back from the background while still unfocused: the music waits for the focus
        a.audio->playBackgroundMusic("bgm.mp3", true);
        a.audio->windowFocus(false, true);
        // This pause and resume come from the game, not from the focus. The resume must be held
        // back until the window has the focus again.
        a.audio->pauseBackgroundMusic();
        a.audio->resumeBackgroundMusic();
        EXPECT_TRUE(a.recording->isMusicPaused());
        a.audio->windowFocus(true, true);
        EXPECT_FALSE(a.recording->isMusicPaused());
    }
    {
        Audio a; // switched off while unfocused: the focus does not bring it back
        a.audio->playBackgroundMusic("bgm.mp3", true);
        a.audio->windowFocus(false, true);
        a.audio->stopBackgroundMusic();
        a.audio->windowFocus(true, false);
        EXPECT_FALSE(a.recording->isBackgroundMusicPlaying());
    }
}
