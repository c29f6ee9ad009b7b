// Records a window session: every input the window hands the game, every frame's time step, what the
// desktop's keyboard play takes, the gift codes' answers and the seeds the game took from the clock, with a
// check of the game at every settings flush. One file per session in the data directory's replays/.
#pragma once

#include "GameProbe.h"
#include "ReplayWriter.h"
#include "SeedProbe.h"
#include "WatchedHost.h"

#include "engine/sdl/WindowBackend.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

union SDL_Event;
namespace desktop {
class DesktopProduct;
}

namespace replay {

inline constexpr const char* kReplayDir = "replays";
inline constexpr const char* kReplaySuffix = ".smreplay";

// Keeps the newest `keep` replay files of dir and, of the older ones, the one whose game scored highest;
// removes the rest. Returns the removed files.
std::vector<std::filesystem::path> pruneReplays(const std::filesystem::path& dir, std::size_t keep);

class ReplayRecorder final : public engine::InputTap {
public:
    static constexpr std::size_t kKeep = 20;

    explicit ReplayRecorder(std::filesystem::path dataDir);
    ~ReplayRecorder() override;
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // The host to install in place of the desktop host, so that the settings read and the flushes are seen.
    std::shared_ptr<host::HostCalls> watch(std::shared_ptr<desktop::DesktopHost> host);

    struct Start {
        std::optional<std::uint32_t> seed;
        int widthPx = 0, heightPx = 0;
    };
    // After the launch: prunes the old replays and starts this session's file. False when nothing can be
    // written (logged once; the session runs unrecorded).
    bool begin(const Start& start, desktop::DesktopProduct& product);
    // Starts taking the window's input and the desktop's events. Before the product's event watch, so that
    // each event is recorded before it is handled.
    void attach(engine::WindowBackend& backend);
    // The session ends in order: its final state object now; after the shutdown's flushes, finish().
    void ending();
    void finish();

    bool recording() const { return writer_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

    bool input(const engine::WindowInput& in) override;
    bool frame(float& dt) override;
    void desktopEvent(const SDL_Event& e);

private:
    static int onSdlEvent(void* self, SDL_Event* e);
    void item(const Record& r);
    void look();
    void flushed();

    std::filesystem::path dataDir_, path_;
    std::shared_ptr<WatchedHost> host_;
    std::unique_ptr<ReplayWriter> writer_;
    std::optional<SeedProbe> seeds_;
    GameProbe probe_;
    std::string lastDocument_;
    int fd_ = -1;
    bool watching_ = false;
    bool finished_ = false;
};

// The settings header fields from the first read's reply, deciphered with the identity as the game did.
void describeSettings(const std::optional<std::optional<std::string>>& firstRead, const std::string& password,
                      ReplayHeader& header);

} // namespace replay
