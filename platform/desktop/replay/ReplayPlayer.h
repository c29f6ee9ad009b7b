// Plays a replay file again: on a scratch data directory seeded with the session's starting settings,
// the recorded input and time steps go to the game in their order; every settings flush is checked
// against the recorded one, so a replay that goes its own way says so at the frame it happens.
#pragma once

#include "GameProbe.h"
#include "ReplayFormat.h"
#include "WatchedHost.h"

#include "engine/sdl/WindowBackend.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;
namespace engine {
class HeadlessBackend;
}
namespace desktop {
class DesktopProduct;
}

namespace replay {

// Exit statuses of a replay run.
inline constexpr int kReplayRefused = 4;  // not a replay, another build, unreadable header
inline constexpr int kReplayDamaged = 3;  // played up to damage in the file
inline constexpr int kReplayDiverged = 5; // the game did not do what the session did

// The largest file a player reads; it is held whole while it plays (its records are not).
inline constexpr std::size_t kMaxReplayBytes = 256u << 20;

// The file read and judged: a refusal names why, in one sentence. A file plays when it was made under
// this build's rules version (a file of the oldest format, which names none: by this very build); one
// made by another build of those rules plays with a note saying so.
struct Loaded {
    std::optional<ReplayFile> file;
    std::string refusal;
    std::string note;
};
Loaded loadReplay(const std::filesystem::path& path);

// A temporary data directory (private, 0700) holding the session's starting settings (under a device
// identity of its own) and volumes; removed with the object. It holds the directory's lock from its first
// moment, so a run killed before it could remove it leaves one whose lock nobody holds: the next one made
// sweeps those away.
class ScratchDir {
public:
    static constexpr const char* kPrefix = "slidemerge-replay-";
    static std::optional<ScratchDir> create(const ReplayHeader& header, std::string& why);
    ScratchDir(ScratchDir&& other) noexcept
        : path_(std::exchange(other.path_, {})), lockFd_(std::exchange(other.lockFd_, -1)) {}
    ScratchDir& operator=(ScratchDir&& other) noexcept {
        std::swap(path_, other.path_);
        std::swap(lockFd_, other.lockFd_);
        return *this;
    }
    ScratchDir(const ScratchDir&) = delete;
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    // The scratch directories of runs that are gone, in the temporary directory; the number removed.
    static int sweepStale(const std::filesystem::path& tmp);
    static std::filesystem::path temporaryDirectory();

private:
    ScratchDir(std::filesystem::path p, int lockFd) : path_(std::move(p)), lockFd_(lockFd) {}
    std::filesystem::path path_;
    int lockFd_ = -1; // the directory's lock, held
};

class ReplayPlayer final : public engine::InputTap {
public:
    explicit ReplayPlayer(ReplayFile file);
    ~ReplayPlayer() override;
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    const ReplayHeader& header() const { return file_.header; }
    std::shared_ptr<host::HostCalls> watch(std::shared_ptr<desktop::DesktopHost> host);
    // After the launch, as the recorder began.
    void begin(desktop::DesktopProduct& product);

    // As fast as it goes; prints the final state object and the settings the session ended with.
    // shutdown is the game's orderly end (its flushes are checked too). Returns the exit status.
    int runHeadless(engine::HeadlessBackend& backend, const std::function<void()>& shutdown,
                    std::ostream& out);

    // In the window: the window's own input is held back; Space pauses, Right steps a frame while paused,
    // F or + cycles the speed 1x/2x/4x/8x, Escape ends. A replay that reaches its end (or damage, or the
    // game's own end) keeps its last frame under a "replay finished" panel until a key is pressed.
    void attach(engine::WindowBackend& backend, SDL_Window* window);
    bool input(const engine::WindowInput& in) override;
    bool frame(float& dt) override;

    // After the window's loop: true when it ended because the game asked to (the quit question answered
    // yes) and the replay now holds its last frame under the panel: the loop is to run again.
    bool holdAtGameEnd();
    // After the window's loop: says on err how the replay ended (stopped by the viewer: where; the first
    // divergence; damage) and returns the run's status, as a headless run's.
    int windowEnded(std::ostream& err);
    // Whether the viewer ended it (Escape, the window closed) before the session's end.
    bool stoppedByViewer() const { return viewerStopped_; }

    // The first divergence, and where reading stopped (damage), in one sentence each; empty for none.
    const std::string& divergence() const { return divergence_; }
    std::string damageText() const;
    std::uint64_t framesPlayed() const { return frames_; }

private:
    enum class Next { Frame, End, Over, Asked, Stopped };
    // Delivers the items up to the next frame and says what comes (Asked: the game asked to end; Stopped:
    // a signal told the run to stop).
    Next next(float& dt);
    bool endAsked() const;
    // Where the game asked to end: End when the session ended there too, else Asked (a divergence when
    // anything of the session is left).
    Next stopAsked();
    // Checks that the previous item's answers were all asked for, and moves past them.
    void closeAnswers();
    // An answer of the session (a flush, a gift code's answer) the replay did not ask for.
    void unasked(const Record& r);
    // The records read are over and the file is damaged: what the session did next is in the damage.
    bool lostToDamage() const;
    void deliver(const Record& r);
    void diverged(const std::string& what);
    void flushed();
    std::optional<int> redeemAnswer();
    void control(const SDL_Event& e);
    static int onSdlEvent(void* self, SDL_Event* e);
    void showStatus();
    // The replay is over: time stands still and the panel says so (and why, when it did not end well).
    void finish();

    ReplayFile file_;
    std::shared_ptr<WatchedHost> host_;
    desktop::DesktopProduct* product_ = nullptr;
    GameProbe probe_;
    std::string lastDocument_;
    RecordCursor pos_;                    // at the next record
    std::optional<Record> run_;           // the run of frames being given
    std::uint32_t tickOfRun_ = 0;         // frames of it already given
    std::optional<RecordCursor> answers_; // at the answers of the item being played; none: none expected
    std::string endText_;                 // the session's final state object (End)
    std::optional<std::pair<std::size_t, std::optional<float>>> peeked_; // the next frame's step, by offset
    std::uint64_t frames_ = 0;
    std::string divergence_;
    std::uint64_t divergenceFrame_ = 0;
    static constexpr int kFinishedZOrder = 30000; // over every panel of the game and the desktop
    bool begun_ = false;
    bool ended_ = false;
    // The viewer ended it before the session's end: what the game does after that (its flushes at the
    // window's end) is no part of the session and is not checked.
    bool viewerStopped_ = false;
    bool finished_ = false;  // the panel is shown; the next key closes the window
    bool dismissed_ = false; // that key came, or the window was closed

    // The window's controls.
    SDL_Window* window_ = nullptr;
    bool watching_ = false;
    bool paused_ = false;
    int stepRequests_ = 0;
    int speed_ = 1;
    double budget_ = 0;
    std::string shownStatus_;
};

} // namespace replay
