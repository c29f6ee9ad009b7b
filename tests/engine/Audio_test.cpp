// The SDL_mixer backend opens its device off the start-up path. These run it on SDL's dummy audio driver,
// holding the opening thread back to ask for sounds before the device is ready.
#include "engine/Audio.h"
#include "engine/Files.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Device = engine::Audio::Device;

// A second of silence as 16-bit mono WAV: loads as music and as an effect.
void writeSilence(const fs::path& path) {
    const std::uint32_t rate = 22050, samples = rate;
    std::vector<char> wav;
    // Appends the low bytes of v, least significant first, as WAV stores its numbers.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus
    // 44100 of samples.
    put(36 + samples * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    // Bytes per second, followed by bytes per sample frame and bits per sample. The three must
    // agree with the rate and the mono 16-bit format.
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(samples * 2, 4);
    wav.resize(wav.size() + samples * 2, 0);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write(wav.data(), std::streamsize(wav.size()));
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set again for each test, overwriting the old value, because
        // ADeviceThatNeverOpensLeavesEveryCallHarmless leaves another driver name in the
        // environment.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("slidemerge-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        writeSilence(dir / "tone.wav");
        files.setSearchPaths({dir.string()});
    }
    void TearDown() override { fs::remove_all(dir); }

    // An audio backend whose device does not open before release() is called.
    std::unique_ptr<engine::Audio> heldBack() {
        // A promise hands out its future only once, so a test that calls this again must first
        // give released a new promise. The shared future is copyable, which lets the lambda hold
        // it by value.
        auto gate = released.get_future().share();
        return engine::createSdlAudio(files, [gate] { gate.wait(); });
    }
    // May be called once per promise; a second set_value throws.
    void release() { released.set_value(); }

    // Polls as the frames would until the device is no longer opening.
    static Device settle(engine::Audio& audio) {
        // The deadline turns a device that never settles into a failed comparison with Opening in
        // the caller instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.device() == Device::Opening && std::chrono::steady_clock::now() < deadline) {
            audio.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return audio.device();
    }

    fs::path dir;
    engine::Files files;
    std::promise<void> released;
};

TEST_F(SdlAudioTest, MusicAskedForBeforeTheDeviceIsReadyStartsOnceItIsAndEffectsAreDropped) {
    auto audio = heldBack();
    audio->preloadEffect("tone.wav");
    audio->setBackgroundMusicVolume(0.3f);
    audio->playBackgroundMusic("tone.wav", true);
    audio->poll();
    EXPECT_EQ(audio->device(), Device::Opening);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "music asked for counts as playing";
    EXPECT_EQ(audio->playEffect("tone.wav"), 0u) << "an effect before the device is dropped";

    release();
    ASSERT_EQ(settle(*audio), Device::Ready);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // -1 asks for the volume without changing it. The volume set before the device opened must
    // have reached the mixer: 0.3 * 128 = 38.4, cut to 38.
    EXPECT_EQ(Mix_VolumeMusic(-1), int(0.3f * MIX_MAX_VOLUME));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // With -1, Mix_Playing counts the busy channels, and music is not among them.
    EXPECT_EQ(Mix_Playing(-1), 0) << "the dropped effect does not play late";

    EXPECT_NE(audio->playEffect("tone.wav"), 0u);
    EXPECT_EQ(Mix_Playing(-1), 1);
}

TEST_F(SdlAudioTest, TheLastMusicWishBeforeTheDeviceIsWhatItDoes) {
    const struct {
        const char* calls; // p play, s stop, z pause, r resume
        // Expected both before and after the device opens. A lone "z" leaves neither flag set, as
        // there is no music to pause, while "pz" must open with the music held in pause.
        bool playing;
        bool paused;
    } cases[] = {
        {"p", true, false},   {"ps", false, false}, {"pz", false, true},
        {"pzr", true, false}, {"z", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calls);
        // Each round needs an unused promise, since the last one has already been released and its
        // future taken.
        released = {};
        auto audio = heldBack();
        for (const char* k = c.calls; *k; ++k) {
            switch (*k) {
            case 'p':
                audio->playBackgroundMusic("tone.wav", true);
                break;
            case 's':
                audio->stopBackgroundMusic();
                break;
            case 'z':
                audio->pauseBackgroundMusic();
                break;
            case 'r':
                audio->resumeBackgroundMusic();
                break;
            }
        }
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playing) << "before the device";
        release();
        ASSERT_EQ(settle(*audio), Device::Ready);
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), c.playing);
        // The mixer itself is asked, because isBackgroundMusicPlaying is false for stopped and
        // paused music alike.
        EXPECT_EQ(Mix_PausedMusic() == 1, c.paused);
        if (c.paused) {
            audio->resumeBackgroundMusic();
            EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "paused before the device resumes after";
        }
    }
}

TEST_F(SdlAudioTest, ADeviceThatNeverOpensLeavesEveryCallHarmless) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Nothing holds the opening back here; it fails by itself because SDL knows no driver of that
    // name.
    auto audio = engine::createSdlAudio(files);
    audio->playBackgroundMusic("tone.wav", true);
    EXPECT_EQ(settle(*audio), Device::Absent);

    audio->preloadEffect("tone.wav");
    EXPECT_EQ(audio->playEffect("tone.wav"), 0u);
    audio->stopAllEffects();
    audio->pauseBackgroundMusic();
    // Even with no device, pause and resume go on changing the answer, so callers see the same
    // state as with sound.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << "the wish is kept, as without a device before";
    audio->unloadEffect("tone.wav");
    audio->poll();
}

TEST_F(SdlAudioTest, GoingAwayWhileTheDeviceOpensWaitsForIt) {
    auto audio = heldBack();
    audio->playBackgroundMusic("tone.wav", true);
    // The gate has to open from another thread, as reset() blocks this one. The short sleep makes
    // it likely that reset() is already waiting by then.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release();
    });
    audio.reset(); // joins the opening thread and closes the device it opened
    late.join();
    // Zero means SDL's audio subsystem is shut down. An opening thread that outlived reset() could
    // have started it again.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
