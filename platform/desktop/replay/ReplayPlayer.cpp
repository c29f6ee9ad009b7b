/*
 * Plays a recorded session back into the running game and reports where the two part. Loading
 * refuses a file this build cannot play, and a scratch directory stands in for the session's data
 * directory. The player then walks the records with one cursor: inputs are delivered until a frame
 * is due, and the caller runs that frame. While an input or the last frame of a run is handled, a
 * second cursor stands on the records behind it, and the game's settings flushes and gift code
 * requests are matched against those. The headless run and the window share this walk; the window
 * adds pacing, viewer keys and a closing panel. The game must be started on a watched host and
 * begin called before flushes are compared.
 */
#include "ReplayPlayer.h"

#include "BuildIdentity.h"
#include "Codec.h"
#include "DesktopAudio.h"
#include "DesktopHost.h"
#include "DesktopProduct.h"
#include "GameManager.h"
#include "KeyboardPlay.h"
#include "ScriptRunner.h"
#include "SeedProbe.h"
#include "StopSignals.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "rules/Random.h"
#include "rules/RulesVersion.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace replay {

namespace fs = std::filesystem;

namespace {

// Serves twice in ScratchDir::create: as the content of the device id file and as the tail of the
// key the settings document is enciphered with. Both uses must keep the same text.
constexpr const char* kScratchIdentity = "replay0000000000000000scratch";

// Kind and cell take part in the comparison but not in this text, so a divergence that prints the
// same numbers twice means one of those two differs.
std::string describe(const Check& c) {
    return "score " + std::to_string(c.score) + ", " + std::to_string(c.stepLeft) + " moves left, " +
           std::to_string(c.stepSpend) + " made, " + std::to_string(c.draws) + " random draws, state hash " +
           std::to_string(c.boardHash);
}

} // namespace

// Gives back either a refusal or a file, and with the file a note when another build made it. The
// checks go from cheap to specific: readable within the size limit, a whole header, then rules
// this build plays.
Loaded loadReplay(const fs::path& path) {
    Loaded loaded;
    desktop::DataFile data = desktop::readDataFile(path, kMaxReplayBytes, desktop::Links::Follow);
    if (!data.text) {
        loaded.refusal = data.why;
        return loaded;
    }
    Refusal refusal;
    auto file = readReplay(std::move(*data.text), refusal);
    if (!file) {
        loaded.refusal = path.string() + ": " + refusal.why;
        return loaded;
    }
    // Refers into file, so it may be used only until file is moved into the result at the end.
    const ReplayHeader& h = file->header;
    const std::string rules = std::to_string(rules::kRulesVersion);
    // The file's own words reach a terminal and a message box: never raw, never all of them.
    const std::string build = engine::shown(h.build);
    // Without a rules version the build identity is the only evidence that the rules are the same,
    // so it must match exactly.
    if (h.rulesVersion == 0 && h.build != buildIdentity()) {
        loaded.refusal = path.string() + " was made by build " + build + " in replay format " +
                         std::to_string(h.formatVersion) +
                         ", which does not name its rules version; this is build " + buildIdentity() +
                         " (rules version " + rules + "), so it is not played";
        return loaded;
    }
    if (h.rulesVersion != 0 && h.rulesVersion != rules::kRulesVersion) {
        loaded.refusal = path.string() + " was made under rules version " + std::to_string(h.rulesVersion) +
                         ", this build plays rules version " + rules +
                         ": the game may go otherwise, so it is not played";
        return loaded;
    }
    // Another build gets here only with a rules version equal to this one's: a file without one
    // was refused above unless the builds match. That is why the note can say both play the same
    // rules.
    if (h.build != buildIdentity())
        loaded.note = path.string() + " was made by build " + build + ", this is build " + buildIdentity() +
                      "; both play rules version " + rules +
                      ", so it plays (a move that goes otherwise is said)";
    loaded.file = std::move(file);
    return loaded;
}

// A relative or empty TMPDIR is passed over for /tmp, so the directory does not depend on where
// the program was started.
fs::path ScratchDir::temporaryDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp && *tmp == '/' ? tmp : "/tmp");
}

// Removes what killed replays left behind and returns how many directories went. A directory goes
// when its lock can be taken, or when it has no lock file and is at least a minute old. One that
// cannot be examined or removed is left and not counted, and an error in the listing itself ends
// the sweep quietly.
int ScratchDir::sweepStale(const fs::path& tmp) {
    int removed = 0;
    const uid_t me = ::getuid();
    std::error_code ec;
    for (auto it = fs::directory_iterator(tmp, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path dir = it->path();
        // rfind with start 0 can match only at the beginning, so this is a prefix test.
        if (dir.filename().string().rfind(kPrefix, 0) != 0)
            continue;
        struct stat st {};
        // Only the player's own directories, never through a link.
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me)
            continue;
        const fs::path lockPath = dir / desktop::DataDirLock::kFile;
        // O_NONBLOCK keeps the open from hanging should the name be a pipe, and O_NOFOLLOW makes
        // it fail on a symbolic link, which the errno test below then leaves alone.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // No lock yet: one being made right now has it within moments; one a minute old never will.
            if (errno != ENOENT || std::time(nullptr) - st.st_mtime < 60)
                continue;
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd); // a replay runs on it
            continue;
        }
        // When the lock file was there, fd still holds its lock during the removal, so another
        // sweep running at the same time skips this directory.
        std::error_code removeError;
        fs::remove_all(dir, removeError);
        if (!removeError)
            ++removed;
        // Still -1 for a directory that had no lock file.
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}

// Builds the data directory the game will start on: sweep, make, lock, then fill. On failure it
// returns nullopt, and what was made so far is removed again.
std::optional<ScratchDir> ScratchDir::create(const ReplayHeader& header, std::string& why) {
    const fs::path tmp = temporaryDirectory();
    if (const int swept = sweepStale(tmp); swept > 0)
        engine::log("replay: removed %d scratch directories that earlier replays left in %s", swept,
                    tmp.c_str());
    std::string templ = (tmp / (std::string(kPrefix) + "XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's in templ itself, so from here on templ is the
    // real path.
    if (!::mkdtemp(templ.data())) {
        why = "cannot make a scratch directory " + templ + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The lock is taken under a name of its own and only then put in place: a lock file in a scratch
    // directory is always held by its maker until it is gone.
    const fs::path aside = fs::path(templ) / "lock.taking";
    // Declared outside the chain so that the failure branch can close it whichever step failed.
    // The rename does not disturb the lock, because flock belongs to the open file and not to its
    // name.
    int fd = -1;
    bool failed = true;
    if (::chmod(templ.c_str(), 0700) != 0)
        why = "cannot make " + templ + " private: " + std::strerror(errno);
    else if ((fd = ::open(aside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) < 0 ||
             ::flock(fd, LOCK_EX) != 0 ||
             ::rename(aside.c_str(), (fs::path(templ) / desktop::DataDirLock::kFile).c_str()) != 0)
        why = "cannot lock the scratch directory " + templ + ": " + std::strerror(errno);
    else
        failed = false;
    // No ScratchDir owns the directory yet, so this branch cleans up by hand.
    if (failed) {
        if (fd >= 0)
            ::close(fd);
        std::error_code ec;
        fs::remove_all(templ, ec);
        return std::nullopt;
    }
    // From here the object owns directory and lock: each early return below removes both through
    // its destructor.
    ScratchDir dir{fs::path(templ), fd};
    const auto put = [&](const char* name, const std::string& text) {
        if (desktop::writeFileAtomically(dir.path() / name, text, &why))
            return true;
        return false;
    };
    if (!put(desktop::DesktopHost::kDeviceIdFile, kScratchIdentity))
        return std::nullopt;
    // Only a document the session could read is written. For None and Unreadable no settings file
    // is made, and the game starts without one.
    if (header.settings == ReplayHeader::Settings::Text &&
        !put(desktop::DesktopHost::kSettingsFile,
             codec::rc4_base64_encrypt(std::string(VantorUserDefault_android::passwordPrefix()) +
                                           kScratchIdentity,
                                       header.settingsText)))
        return std::nullopt;
    if (header.volumes && !put(desktop::Volumes::kFile, *header.volumes))
        return std::nullopt;
    return dir;
}

// An object that gave its directory away must be left with an empty path and a negative
// descriptor. create hands its result out of a local object, whose destructor would otherwise
// delete the directory just returned.
ScratchDir::~ScratchDir() {
    if (!path_.empty()) {
        // Removed while its lock is held, so no sweep takes it for a stale one meanwhile.
        std::error_code ec;
        // Tried a second time if the first pass reports an error.
        fs::remove_all(path_, ec);
        if (ec)
            fs::remove_all(path_, ec);
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

// pos_ is built from the member file_, not from the parameter, which has been moved from by then.
// file_ must therefore be declared before pos_, and since the cursor holds a view of bytes, file_
// must stay unchanged in place while a cursor is in use.
ReplayPlayer::ReplayPlayer(ReplayFile file) : file_(std::move(file)), pos_(file_) {}

// Both the SDL watch and the flush callback hold this object's address, so they are taken away
// before it goes. The host is shared and may live on.
ReplayPlayer::~ReplayPlayer() {
    if (watching_)
        SDL_DelEventWatch(&ReplayPlayer::onSdlEvent, this);
    if (host_)
        host_->onFlush = nullptr;
}

// The game must be given the returned host instead of its own, or its flushes would not reach
// flushed(). Flushes before begin are let through without comparison.
std::shared_ptr<host::HostCalls> ReplayPlayer::watch(std::shared_ptr<desktop::DesktopHost> host) {
    host_ = std::make_shared<WatchedHost>(std::move(host));
    host_->onFlush = [this] { flushed(); };
    return host_;
}

// Called once the game has started and before the first next(). It checks that the random source
// stands where the header says, then sets the seed and the starting document that later flushes
// are measured from.
void ReplayPlayer::begin(desktop::DesktopProduct& product) {
    product_ = &product;
    product.redeemCode = [this](const std::string&) { return redeemAnswer(); };
    auto& random = rules::Random::shared();
    const auto state = random.state();
    if (seedOf(state.x, state.draws).value_or(0) != file_.header.randomSeed ||
        state.draws != file_.header.randomDraws)
        diverged("the game's random source did not start where the session's did");
    // Every board dealt from now on takes the seed the session's took.
    random.setRunSeed(file_.header.seed ? *file_.header.seed : file_.header.randomSeed);
    lastDocument_ = VantorUserDefault_android::sharedUserDefault()->documentText();
    probe_.keyboardCell = [&product] { return product.keyboard().cursor().lastGestureCell(); };
    // The result is dropped: at this point there is no recorded check to hold it against.
    probe_.atFlush(lastDocument_);
    // Set last, so nothing that happens during the set-up is taken for a flush of the session.
    begun_ = true;
}

// Keeps only the first difference, since later ones may merely follow from it. frames_ counts
// frames already handed out, so the number includes the frame being run.
void ReplayPlayer::diverged(const std::string& what) {
    if (!divergence_.empty())
        return;
    divergenceFrame_ = frames_;
    divergence_ = "the replay went its own way at frame " + std::to_string(frames_) + ": " + what;
    engine::log("replay: %s", divergence_.c_str());
}

std::string ReplayPlayer::damageText() const {
    if (!file_.damage)
        return {};
    return "the file is damaged at byte offset " + std::to_string(file_.damage->byteOffset) +
           " (after frame " + std::to_string(file_.damage->frame) + "): " + file_.damage->why +
           "; played up to there";
}

// Runs inside the game's settings flush. The recorded Check is expected next on the answers
// cursor, which is open only during a delivered input, the last frame of a run, or the end. In a
// run of 3 frames, a flush during the first or second finds no cursor and counts as a divergence,
// because the recorder would have split the run there.
void ReplayPlayer::flushed() {
    if (!begun_ || viewerStopped_)
        return;
    lastDocument_ = VantorUserDefault_android::sharedUserDefault()->documentText();
    // Taken even when no answer is expected, so the probe sees each flush and the message below
    // can say where the replay stood.
    const Check c = probe_.atFlush(lastDocument_);
    Record a;
    if (answers_ && answers_->peek(a) && a.type == RecordType::Check) {
        // Sessions recorded before keyboard moves named their cell have -1 there: the cell only tells.
        Check played = c;
        if (a.check.cell < 0)
            played.cell = -1;
        if (!(a.check == played))
            diverged("the session stood at " + describe(a.check) + ", the replay at " + describe(c));
        // Used up even when it differed, so that the next flush meets the next Check and not this
        // one again.
        answers_->next(a);
        return;
    }
    if (lostToDamage())
        return;
    diverged("the game saved its settings where the session did not (" + describe(c) + ")");
}

bool ReplayPlayer::lostToDamage() const {
    // Past the last record read of a damaged file, the session's answers are in the damage.
    return file_.damage && (answers_ ? answers_->atEnd() : pos_.atEnd());
}

// Stands in for the real gift code service. The record holds amount + 1: id 0 means no gift, id 1
// an amount of 0, id 501 an amount of 500. A Redeem must be the very next answer; a Check standing
// before it makes this a divergence.
std::optional<int> ReplayPlayer::redeemAnswer() {
    Record a;
    if (answers_ && answers_->peek(a) && a.type == RecordType::Redeem) {
        answers_->next(a);
        return a.id > 0 ? std::optional<int>(a.id - 1) : std::nullopt;
    }
    if (!lostToDamage())
        diverged("a gift code was redeemed where the session redeemed none");
    return std::nullopt;
}

void ReplayPlayer::unasked(const Record& r) {
    diverged(r.type == RecordType::Check
                 ? "the session saved its settings here (" + describe(r.check) + "), the replay did not"
                 : "the session redeemed a gift code here, the replay did not");
}

// Ends the time in which the last item could be answered. Checks and Redeems still unclaimed are
// things the session did and the replay did not.
void ReplayPlayer::closeAnswers() {
    if (!answers_)
        return;
    Record a;
    while (answers_->peek(a) && (a.type == RecordType::Check || a.type == RecordType::Redeem)) {
        unasked(a);
        answers_->next(a);
    }
    // The main cursor takes over where the answers ended; without this, next() would read the
    // answered records a second time and report them as unasked.
    pos_ = *answers_;
    answers_.reset();
}

// Goes on to the next frame and puts its recorded step in dt. Inputs on the way are delivered
// here, so game code may run inside this call. Only after Next::Frame does the caller have a frame
// to run, and it must run it before calling again, because the next call closes that frame's
// answers.
ReplayPlayer::Next ReplayPlayer::next(float& dt) {
    closeAnswers();
    // Hands out one frame of the current run. With count 3, tickOfRun_ goes 1, 2, 3; at 3 the run
    // is dropped and the answers cursor opens behind it, before the caller runs that last frame.
    const auto tick = [&] {
        dt = run_->dt;
        ++frames_;
        if (++tickOfRun_ >= run_->count) {
            tickOfRun_ = 0;
            run_.reset();
            answers_ = pos_;
        }
        return Next::Frame;
    };
    if (run_)
        return tick();
    Record r;
    while (pos_.next(r)) {
        switch (r.type) {
        // The seed precedes the item during which the session took it, so it must be set before
        // that item is delivered or run.
        case RecordType::Seed:
            rules::Random::shared().setRunSeed(r.mod);
            continue;
        // Answers of an item were already passed by closeAnswers, so one met here belongs to no
        // item that could still claim it.
        case RecordType::Check:
        case RecordType::Redeem:
            unasked(r);
            continue;
        // Not an event. runHeadless reads it for itself after End, when the last document is
        // known.
        case RecordType::Final:
            continue;
        case RecordType::Ticks:
            run_ = std::move(r);
            return tick();
        // The answers cursor opens once more, for what the game saves while it shuts down.
        case RecordType::End:
            ended_ = true;
            endText_ = std::move(r.text);
            answers_ = pos_;
            return Next::End;
        // Answers open before the delivery, because the game may save or redeem within the call,
        // and close right after it, because no frame runs in between.
        default:
            answers_ = pos_;
            deliver(r);
            closeAnswers();
            if (endAsked())
                return Next::Asked;
            if (desktop::stopSignal() != 0)
                return Next::Stopped;
            continue;
        }
    }
    // The records ran out without an End.
    ended_ = true;
    return Next::Over;
}

bool ReplayPlayer::endAsked() const {
    return engine::Director::instance().isEndRequested();
}

// Settles a replay whose game asked to end. If the session's End is next, the result becomes
// Next::End and the final comparisons apply. Frames left in a run, or any other record, mean the
// session went on. A file with nothing more to read gives Asked without a divergence.
ReplayPlayer::Next ReplayPlayer::stopAsked() {
    closeAnswers();
    ended_ = true;
    // The session ended where the game asked to: what follows is its end.
    Record r;
    if (!run_ && pos_.peek(r) && r.type == RecordType::End) {
        pos_.next(r);
        endText_ = std::move(r.text);
        answers_ = pos_;
        return Next::End;
    }
    if (run_ || !pos_.atEnd())
        diverged("the game asked to end here, the session went on");
    return Next::Asked;
}

// Touches, the two engine keys and background changes go straight to the engine; desktop input is
// rebuilt as SDL events for the product to handle. The probe is told first, so it knows the input
// when the game flushes during it.
void ReplayPlayer::deliver(const Record& r) {
    auto& d = engine::Director::instance();
    probe_.sawInput(r);
    SDL_Event e;
    // Fields not set below reach the product as zero, and typed text keeps its closing zero byte.
    std::memset(&e, 0, sizeof e);
    switch (r.type) {
    case RecordType::TouchBegan:
        d.touchDispatcher().touchBegan(r.id, {r.x, r.y});
        return;
    case RecordType::TouchMoved:
        d.touchDispatcher().touchMoved(r.id, {r.x, r.y});
        return;
    case RecordType::TouchEnded:
        d.touchDispatcher().touchEnded(r.id, {r.x, r.y});
        return;
    case RecordType::Key:
        if (r.id == int(engine::Key::Back) || r.id == int(engine::Key::Menu))
            d.keypadDispatcher().dispatch(engine::Key(r.id));
        else
            diverged("a key the engine does not know (" + std::to_string(r.id) + ")");
        return;
    case RecordType::Background:
        d.enterBackground();
        return;
    case RecordType::Foreground:
        d.enterForeground();
        return;
    case RecordType::DesktopKey:
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDL_Keycode(r.id);
        e.key.keysym.mod = Uint16(r.mod);
        e.key.repeat = r.repeat ? 1 : 0;
        break;
    case RecordType::DesktopText:
        e.type = SDL_TEXTINPUT;
        // One byte is left free for the terminator, so longer text is cut to the size of SDL's
        // buffer.
        std::memcpy(e.text.text, r.text.data(), std::min(r.text.size(), sizeof e.text.text - 1));
        break;
    case RecordType::PointerUsed:
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        break;
    case RecordType::Focus:
        e.type = SDL_WINDOWEVENT;
        e.window.event = r.id ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        break;
    case RecordType::StateRead:
        // Takes the sounds and alerts the script's state object took at this moment.
        ScriptRunner::stateObject();
        return;
    default:
        return;
    }
    if (product_)
        product_->handleEvent(e);
}

// Plays without waiting for time, then prints the final state object and the settings to out and
// messages to stderr. The order at the end matters: state, shutdown, remaining answers, Final.
int ReplayPlayer::runHeadless(engine::HeadlessBackend& backend, const std::function<void()>& shutdown,
                              std::ostream& out) {
    // Nobody sees the frames: they only update (drawing changes nothing of the game).
    backend.setDrawEveryFrame(false);
    // Told to stop, it stops at the next frame and ends in order (its scratch directory goes with it).
    const desktop::StopOnSignals stopOnSignals;
    float dt = 0;
    Next n;
    while ((n = next(dt)) == Next::Frame) {
        backend.frame(dt);
        // Nothing reaches a game that asked to end (the quit question answered yes), as in the window.
        if (endAsked()) {
            n = Next::Asked;
            break;
        }
        if (desktop::stopSignal() != 0) {
            n = Next::Stopped;
            break;
        }
    }
    // May turn Asked into End, which opens the comparison branch below.
    if (n == Next::Asked)
        n = stopAsked();
    // Read once and before shutdown: reading takes the sounds and alerts it lists, so a second
    // reading could differ.
    const std::string state = ScriptRunner::stateObject().dump();
    out << state << '\n';
    if (n == Next::End) {
        if (state != endText_)
            diverged("the final state object is not the session's: " + engine::shown(endText_, 400));
        // The game may save once more in here. flushed() then updates lastDocument_ and claims its
        // Check, closeAnswers moves on past the answers, and only then can Final be the next
        // record.
        shutdown();
        closeAnswers();
        Record last;
        if (pos_.peek(last) && last.type == RecordType::Final && last.text != lastDocument_)
            diverged("the settings it ended with are not the session's");
    } else {
        closeAnswers();
    }
    begun_ = false;
    out << indentedSettings(lastDocument_);
    out.flush();
    // The first reason found sets the status: divergence before damage, damage before a signal. A
    // session that merely did not end in order still gives 0.
    int status = 0;
    if (!divergence_.empty()) {
        std::cerr << "slidemerge: " << divergence_ << "\n";
        status = kReplayDiverged;
    }
    if (file_.damage) {
        std::cerr << "slidemerge: " << damageText() << "\n";
        status = status ? status : kReplayDamaged;
    } else if (n == Next::Stopped) {
        std::cerr << "slidemerge: signal " << desktop::stopSignal() << " stopped the replay after frame "
                  << frames_ << " of " << file_.frames << "\n";
        status = status ? status : 1;
    } else if (n == Next::Over) {
        std::cerr << "slidemerge: the session did not end in order (killed or crashed); played its "
                  << frames_ << " frames, up to its last settings flush\n";
    }
    return status;
}

// Cuts the live input off from the game and listens to SDL directly instead, so the viewer's keys
// still reach control().
void ReplayPlayer::attach(engine::WindowBackend& backend, SDL_Window* window) {
    backend.setInputTap(this);
    window_ = window;
    SDL_AddEventWatch(&ReplayPlayer::onSdlEvent, this);
    watching_ = true;
    showStatus();
}

bool ReplayPlayer::input(const engine::WindowInput&) {
    // The game gets the session's input only.
    return false;
}

// SDL ignores what an event watch returns; 0 holds nothing back.
int ReplayPlayer::onSdlEvent(void* self, SDL_Event* e) {
    static_cast<ReplayPlayer*>(self)->control(*e);
    return 0;
}

// The viewer's controls: Space pauses, Right steps a frame, F or plus changes speed, Escape or
// closing the window stops. After the end, any fresh key press closes.
void ReplayPlayer::control(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        // Only a stop before the end counts as one; closing a finished replay does not.
        viewerStopped_ = viewerStopped_ || !ended_;
        dismissed_ = true;
        return;
    }
    if (e.type != SDL_KEYDOWN)
        return;
    if (finished_) {
        // A key still held down from before the panel appeared must not close it.
        if (!e.key.repeat) {
            dismissed_ = true;
            engine::Director::instance().end();
        }
        return;
    }
    const SDL_Keycode k = e.key.keysym.sym;
    // Tested before the repeat check, so holding Right keeps stepping while paused.
    if (k == SDLK_RIGHT) {
        if (paused_)
            ++stepRequests_;
    } else if (e.key.repeat) {
        return;
    } else if (k == SDLK_SPACE) {
        paused_ = !paused_;
        // Time saved up before the pause must not burst out as frames on resuming.
        budget_ = 0;
    } else if (k == SDLK_f || k == SDLK_PLUS || k == SDLK_EQUALS || k == SDLK_KP_PLUS) {
        // Goes 1, 2, 4, 8 and back to 1.
        speed_ = speed_ >= 8 ? 1 : speed_ * 2;
    } else if (k == SDLK_ESCAPE) {
        // Set before end(), so that holdAtGameEnd sees the viewer's wish and does not hold the
        // window open as it does for the game's own end.
        viewerStopped_ = viewerStopped_ || !ended_;
        engine::Director::instance().end();
    }
    showStatus();
}

// For the window's loop once the director was asked to end. True means the game itself asked: the
// request is withdrawn and the panel shown. False lets the window close, as when the viewer
// stopped it or dismissed the panel.
bool ReplayPlayer::holdAtGameEnd() {
    auto& d = engine::Director::instance();
    if (finished_ || dismissed_ || viewerStopped_ || !endAsked())
        return false;
    stopAsked();
    // The game's own end is where the replay stops, not the window's: the viewer closes that.
    d.cancelEnd();
    finish();
    return true;
}

// Freezes the game and lays the closing panel over its last scene. Calls after the first do
// nothing, and without a scene there is only the window title.
void ReplayPlayer::finish() {
    if (finished_)
        return;
    finished_ = true;
    ended_ = true;
    auto& d = engine::Director::instance();
    d.pause();
    showStatus();
    auto scene = d.getRunningScene();
    if (!scene)
        return;
    const bool english = GameManager::sharedGameManager()->isEnglish;
    const std::string frames = std::to_string(frames_);
    std::string why;
    if (!divergence_.empty())
        why = english ? "It went its own way at frame " + std::to_string(divergenceFrame_) + "."
                      : "第 " + std::to_string(divergenceFrame_) + " 帧起与原局不同。";
    else if (file_.damage)
        why = english ? "The file is damaged after frame " + frames + ": played up to there."
                      : "文件在第 " + frames + " 帧后损坏，已播放到那里。";
    const std::string lines = std::string(english ? "Replay finished" : "回放结束") + "\n" +
                              (english ? "frame " + frames + " of " + std::to_string(file_.frames)
                                       : "第 " + frames + " 帧，共 " + std::to_string(file_.frames) + " 帧") +
                              (why.empty() ? "" : "\n" + why) + "\n" +
                              (english ? "Press any key to close" : "按任意键关闭");
    const engine::Size win = d.getWinSize();
    auto label = engine::LabelTTF::create(lines, "Helvetica-Bold", 30, {win.width - 120, 0},
                                          engine::TextAlignment::Center);
    if (!label)
        return;
    const engine::Size ls = label->getContentSize();
    // The box is the measured label plus 28 on each side and 20 above and below. A label 300 wide
    // gives a box 356 wide; in a window 640 wide it starts at 320 - 178 = 142. The box is placed
    // by its corner, the label by its centre.
    auto box = engine::LayerColor::create({40, 32, 64, 220}, ls.width + 56, ls.height + 40);
    box->setPosition(win.width / 2 - (ls.width + 56) / 2, win.height / 2 - (ls.height + 40) / 2);
    label->setColor({255, 244, 214});
    label->setPosition((ls.width + 56) / 2, (ls.height + 40) / 2);
    box->addChild(label);
    scene->addChild(box, kFinishedZOrder);
    d.invalidateFrame();
}

// Says how a window replay went and gives its exit status. Divergence outranks damage, and a stop
// by the viewer alone leaves 0.
int ReplayPlayer::windowEnded(std::ostream& err) {
    begun_ = false;
    int status = 0;
    if (viewerStopped_)
        err << "slidemerge: the replay was stopped at frame " << frames_ << " of " << file_.frames << "\n";
    if (!divergence_.empty()) {
        err << "slidemerge: " << divergence_ << "\n";
        status = kReplayDiverged;
    }
    // Damage lies past what a stopped replay reached: it is said only when the replay got there.
    if (file_.damage && !viewerStopped_) {
        err << "slidemerge: " << damageText() << "\n";
        status = status ? status : kReplayDamaged;
    }
    err.flush();
    return status;
}

void ReplayPlayer::showStatus() {
    if (!window_)
        return;
    std::string s = "Slidemerge replay: frame " + std::to_string(frames_) + " of " +
                    std::to_string(file_.frames) + ", " + std::to_string(speed_) + "x";
    if (ended_)
        s += ", ended";
    else if (paused_)
        s += ", paused (Right: one frame)";
    if (!divergence_.empty())
        s += ", diverged";
    // The title is set only when its text has changed.
    if (s != shownStatus_) {
        SDL_SetWindowTitle(window_, s.c_str());
        shownStatus_ = s;
    }
}

// Called with the real time passed; true means a frame is to be run or drawn, with its recorded
// step in dt, false that there is none now. Real time times speed fills a budget that recorded
// steps use up. At 4x with 1/64 s passed and steps of 1/64 s, the budget is 4/64: three frames are
// advanced here and the fourth is left to the window.
bool ReplayPlayer::frame(float& dt) {
    // Once over, the held frame (and its panel) is still drawn; time stands still.
    if (finished_)
        return true;
    if (ended_) {
        finish();
        return true;
    }
    // The next frame's time step, without delivering anything.
    const auto peek = [this]() -> std::optional<float> {
        if (run_)
            return run_->dt;
        // Looked up once for each place in the file: the records before a frame may be many.
        if (peeked_ && peeked_->first == pos_.offset())
            return peeked_->second;
        // Stays empty when End or the end of the records comes before another frame. Then there is
        // nothing to wait for, and next() is called at once.
        std::optional<float> step;
        RecordCursor ahead = pos_;
        for (Record r; ahead.next(r);) {
            if (r.type == RecordType::Ticks)
                step = r.dt;
            if (r.type == RecordType::Ticks || r.type == RecordType::End)
                break;
        }
        peeked_.emplace(pos_.offset(), step);
        return step;
    };
    // Recorded steps of 0 would not use up the budget, so the count of frames in one call needs
    // its own limit.
    static constexpr int kMaxFramesPerStep = 64;
    if (paused_) {
        if (stepRequests_ == 0)
            return false;
        --stepRequests_;
    } else {
        // Capped at half a second: after a stall of 3 s the replay goes on from there instead of
        // racing through the lost time.
        budget_ = std::min(budget_ + double(dt) * speed_, 0.5);
        const auto first = peek();
        if (first && budget_ < *first)
            return false;
    }
    for (int ran = 1;; ++ran) {
        float recorded = 0;
        // The game asked to end: the window's loop ends, and holdAtGameEnd takes it from there.
        if (endAsked())
            return false;
        const Next n = next(recorded);
        // The game asked to end during a delivered input. As with the test above, holdAtGameEnd
        // does the rest.
        if (n == Next::Asked)
            return false;
        if (n != Next::Frame) {
            finish();
            return true;
        }
        // A single step is asked for by key, not paid for in time.
        if (!paused_)
            budget_ -= recorded;
        // Looked up after next(), since the coming frame may belong to another run with another
        // step.
        const auto following = peek();
        const bool more = !paused_ && following && budget_ >= *following && ran < kMaxFramesPerStep;
        if (!more) {
            // The window runs and draws this one.
            dt = recorded;
            if (frames_ % 30 == 0 || paused_)
                showStatus();
            return true;
        }
        engine::Director::instance().advanceFrame(recorded);
    }
}

} // namespace replay
