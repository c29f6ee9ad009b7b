/*
 * Writes a session to a replay file while it is played. `begin` creates the file and puts the
 * starting state in its header; from then on input, frames and SDL events turn into records
 * through `item`, while settings flushes and gift code answers are added behind the record that
 * led to them. The calls have an order: `watch` before `begin`, which needs the host, then
 * `attach`, `ending` and last `finish`. A null `writer_` means nothing is being recorded, and the
 * entry points then do nothing, so a session that cannot be recorded still plays on.
 */
#include "ReplayRecorder.h"

#include "BoardScriptCommands.h"
#include "BuildIdentity.h"
#include "Codec.h"
#include "DesktopAudio.h"
#include "DesktopProduct.h"
#include "KeyboardPlay.h"
#include "ScriptRunner.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "rules/Random.h"
#include "rules/RulesVersion.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace replay {

namespace fs = std::filesystem;

namespace {

// `write` may take only part of the bytes: of 100 it may take 60, and the next round offers the
// remaining 40. An interrupted call is tried again; any other error gives false.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// The session's file name: its start in UTC (so names sort by age) and the process.
std::string sessionName() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    // Every field is zero-padded to a fixed width, so comparing two names as text compares their
    // start times; `pruneReplays` sorts by this.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // The process number keeps apart two sessions started in the same second.
    return std::string(stamp) + "-" + std::to_string(::getpid()) + kReplaySuffix;
}

// Gives -1 for a file that cannot be opened or has no score to offer, which loses to any real
// score in `pruneReplays`.
int bestScoreOfFile(const fs::path& file) {
    // The name was found to be a regular file earlier, but may stand for something else by now: a
    // symbolic link fails to open, and a FIFO without a writer does not block the launch.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const std::optional<int> best = bestScoreOf([fd](char* into, std::size_t n) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(fd, into, n);
            if (got >= 0)
                return std::size_t(got);
            // A read error is reported as 0 bytes, just like the end of the file, so the score is
            // judged from what was read before it.
            if (errno != EINTR)
                return 0;
        }
    });
    ::close(fd);
    return best.value_or(-1);
}

} // namespace

// Keeps the newest `keep` files and one older one, the best game. With `keep` 3 and six files
// whose older three scored 40, 90 and 90, the first 90 stays and the other two go. A directory
// that cannot be read yields no files and removes nothing.
std::vector<fs::path> pruneReplays(const fs::path& dir, std::size_t keep) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == kReplaySuffix &&
            it->symlink_status(ec).type() == fs::file_type::regular)
            files.push_back(it->path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a > b; });
    std::vector<fs::path> removed;
    if (files.size() <= keep)
        return removed;
    // Of those past the newest, the best game stays (the newest win a tie: they are the later games).
    std::size_t best = keep;
    // With a strict comparison from -1, files without a score never displace the default: if no
    // older file has one, the newest of them stays.
    int bestScore = -1;
    for (std::size_t i = keep; i < files.size(); ++i)
        if (const int s = bestScoreOfFile(files[i]); s > bestScore) {
            bestScore = s;
            best = i;
        }
    for (std::size_t i = keep; i < files.size(); ++i)
        if (i != best && ::unlink(files[i].c_str()) == 0)
            removed.push_back(files[i]);
    return removed;
}

// An empty outer or inner optional and the text "none" all count as no settings. Otherwise the
// text is stored decrypted, because its password contains this device's id and a replay runs under
// another identity.
void describeSettings(const std::optional<std::optional<std::string>>& firstRead, const std::string& password,
                      ReplayHeader& header) {
    if (!firstRead || !*firstRead || **firstRead == "none") {
        header.settings = ReplayHeader::Settings::None;
        header.settingsText.clear();
        return;
    }
    header.settings = ReplayHeader::Settings::Text;
    header.settingsText = codec::rc4_base64_decrypt(password, **firstRead);
}

ReplayRecorder::ReplayRecorder(fs::path dataDir) : dataDir_(std::move(dataDir)) {}

// The callbacks hold `this`, so they are taken back here; the writer is flushed before the close
// because its bytes go out through `fd_`.
ReplayRecorder::~ReplayRecorder() {
    BoardScriptCommands::setStateReadObserver({});
    if (watching_)
        SDL_DelEventWatch(&ReplayRecorder::onSdlEvent, this);
    if (writer_)
        writer_->flush();
    if (fd_ >= 0)
        ::close(fd_);
    // The host is shared with whoever called `watch` and may outlive the recorder.
    if (host_)
        host_->onFlush = nullptr;
}

std::shared_ptr<host::HostCalls> ReplayRecorder::watch(std::shared_ptr<desktop::DesktopHost> host) {
    host_ = std::make_shared<WatchedHost>(std::move(host));
    host_->onFlush = [this] { flushed(); };
    return host_;
}

bool ReplayRecorder::begin(const Start& start, desktop::DesktopProduct& product) {
    const fs::path dir = dataDir_ / kReplayDir;
    std::string why;
    if (!host_) {
        why = "there is no desktop host";
    } else if (desktop::ensureDataDirectory(dir, &why)) {
        // Pruning comes first and leaves a place for the new file. The best older game is kept on
        // top: were `kKeep` 10, there would be at most 9 newest, 1 best and the new one.
        pruneReplays(dir, kKeep - 1);
        path_ = dir / sessionName();
        // O_EXCL refuses a name already taken, so an earlier recording is never overwritten.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            why = "cannot create " + path_.string() + ": " + std::strerror(errno);
    }
    if (fd_ < 0) {
        engine::log("replay: this session is not recorded: %s", why.c_str());
        return false;
    }
    auto& d = engine::Director::instance();
    ReplayHeader h;
    h.build = buildIdentity();
    h.rulesVersion = rules::kRulesVersion;
    h.seed = start.seed;
    // Later calls of `look` report changes from this point. The launch may already have drawn
    // numbers, so the count of draws goes in the header beside the seed.
    seeds_.emplace(rules::Random::shared());
    h.randomSeed = seeds_->seed();
    h.randomDraws = rules::Random::shared().draws();
    h.widthPx = start.widthPx;
    h.heightPx = start.heightPx;
    h.logicalWidth = int(d.getWinSize().width);
    h.logicalHeight = int(d.getWinSize().height);
    h.language = host_->inner()->language();
    describeSettings(host_->firstRead(),
                     std::string(VantorUserDefault_android::passwordPrefix()) + host_->inner()->deviceId(),
                     h);
    if (auto volumes = desktop::readDataFile(dataDir_ / desktop::Volumes::kFile, 4096); volumes.text)
        h.volumes = *volumes.text;
    h.startedAt = std::int64_t(std::time(nullptr));
    writer_ =
        std::make_unique<ReplayWriter>(h, [this](std::string_view bytes) { return writeAll(fd_, bytes); });
    // Taken now so that `finish` has a final document even when the session never flushes its
    // settings.
    lastDocument_ = VantorUserDefault_android::sharedUserDefault()->documentText();
    probe_.keyboardCell = [&product] { return product.keyboard().cursor().lastGestureCell(); };
    probe_.atFlush(lastDocument_);
    // The gift codes are read from a file the replay cannot have: their answers go in the record.
    auto redeem = product.redeemCode;
    product.redeemCode = [this, redeem](const std::string& code) {
        const std::optional<int> amount = redeem(code);
        if (writer_) {
            look();
            // Shifted by one so that 0 can mean no amount: an amount of 50 is stored as 51, an
            // amount of 0 as 1.
            writer_->after(Record::plain(RecordType::Redeem, amount ? *amount + 1 : 0));
        }
        return amount;
    };
    // A headless script's state objects take the sounds and alerts they list: the replay takes them there
    // too.
    BoardScriptCommands::setStateReadObserver([this] {
        if (writer_)
            item(Record::plain(RecordType::StateRead));
    });
    engine::log("replay: recording this session in %s", path_.c_str());
    return true;
}

void ReplayRecorder::attach(engine::WindowBackend& backend) {
    if (!writer_)
        return;
    backend.setInputTap(this);
    SDL_AddEventWatch(&ReplayRecorder::onSdlEvent, this);
    watching_ = true;
}

int ReplayRecorder::onSdlEvent(void* self, SDL_Event* e) {
    static_cast<ReplayRecorder*>(self)->desktopEvent(*e);
    // SDL ignores what an event watch returns.
    return 0;
}

// A seed found changed was set since the latest record was added, so it goes before that record,
// where a replay meets it in time. Callers make sure `writer_` is set.
void ReplayRecorder::look() {
    if (auto seed = seeds_->look())
        writer_->beforeLatest(Record::seed(*seed));
}

void ReplayRecorder::item(const Record& r) {
    if (!writer_ || finished_)
        return;
    // Nothing reaches a game that asked to end; a replay stops there too.
    if (r.type != RecordType::End && engine::Director::instance().isEndRequested())
        return;
    // Must come before the new record is added, or the seed would land before the wrong one.
    look();
    if (r.type != RecordType::Ticks && r.type != RecordType::End)
        probe_.sawInput(r);
    writer_->item(r);
    if (writer_->full()) {
        engine::log("replay: %s holds as much as a replay may; the rest of this session is not recorded",
                    path_.c_str());
        writer_.reset();
    } else if (writer_->failed()) {
        engine::log("replay: cannot write %s: %s; the rest of this session is not recorded", path_.c_str(),
                    std::strerror(errno));
        writer_.reset();
    }
}

bool ReplayRecorder::input(const engine::WindowInput& in) {
    using Kind = engine::WindowInput::Kind;
    switch (in.kind) {
    case Kind::TouchBegan:
        item(Record::touch(RecordType::TouchBegan, in.id, in.point.x, in.point.y));
        break;
    case Kind::TouchMoved:
        item(Record::touch(RecordType::TouchMoved, in.id, in.point.x, in.point.y));
        break;
    case Kind::TouchEnded:
        item(Record::touch(RecordType::TouchEnded, in.id, in.point.x, in.point.y));
        break;
    case Kind::Key:
        item(Record::plain(RecordType::Key, int(in.key)));
        break;
    case Kind::Background:
        item(Record::plain(RecordType::Background));
        break;
    case Kind::Foreground:
        item(Record::plain(RecordType::Foreground));
        break;
    }
    return true;
}

// The step is recorded as it came in and left unchanged.
bool ReplayRecorder::frame(float& dt) {
    // A stopped engine runs no frame (the window is minimised).
    if (engine::Director::instance().isAnimating())
        item(Record::ticks(1, dt));
    return true;
}

void ReplayRecorder::desktopEvent(const SDL_Event& e) {
    if (!writer_)
        return;
    switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
        // SDL also makes mouse motion out of touches; the finger's own event already counts.
        if (e.type == SDL_MOUSEMOTION && e.motion.which == SDL_TOUCH_MOUSEID)
            break;
        // Hiding the keyboard marks twice in a row is hiding them once.
        if (const Record* last = writer_->latest(); !last || last->type != RecordType::PointerUsed)
            item(Record::plain(RecordType::PointerUsed));
        break;
    case SDL_TEXTINPUT:
        item(Record::withText(RecordType::DesktopText, e.text.text));
        break;
    case SDL_KEYDOWN: {
        Record r = Record::plain(RecordType::DesktopKey, int(e.key.keysym.sym));
        r.mod = e.key.keysym.mod;
        r.repeat = e.key.repeat != 0;
        item(r);
        break;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            item(Record::plain(RecordType::Focus, e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0));
        break;
    default:
        break;
    }
}

// Runs at each settings flush. The check is recorded behind the item that caused it, and writing
// out here limits what a crash can lose to the records since the last flush.
void ReplayRecorder::flushed() {
    if (!writer_ || finished_)
        return;
    lastDocument_ = VantorUserDefault_android::sharedUserDefault()->documentText();
    const Check c = probe_.atFlush(lastDocument_);
    look();
    writer_->after(Record::makeCheck(c));
    writer_->flush();
}

// Leaves `finished_` unset on purpose: flushes made while the game shuts down are still recorded,
// until `finish`.
void ReplayRecorder::ending() {
    if (!writer_)
        return;
    if (watching_) {
        SDL_DelEventWatch(&ReplayRecorder::onSdlEvent, this);
        watching_ = false;
    }
    // The final state object is the session's own reading, not a script's.
    BoardScriptCommands::setStateReadObserver({});
    item(Record::withText(RecordType::End, ScriptRunner::stateObject().dump()));
    // Tested again because `item` drops the writer when the file is full or a write fails.
    if (writer_)
        writer_->flush();
}

// Belongs after the game's last flush, since the document it stores is the one seen there. A
// second call does nothing.
void ReplayRecorder::finish() {
    if (!writer_ || finished_)
        return;
    writer_->after(Record::withText(RecordType::Final, lastDocument_));
    writer_->flush();
    finished_ = true;
    engine::log("replay: %zu bytes recorded in %s", writer_->bytesWritten(), path_.c_str());
}

} // namespace replay
