#include "ScriptRunner.h"
#include "StopSignals.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/WindowBackend.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <locale>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>

using engine::Json;
using engine::ScriptArgs;
using engine::ScriptReply;

namespace {

// A decimal number as written ("-12", "0.5"): no blanks, no '+', no hexadecimal, no exponent. Bounds are
// checked on it before it is narrowed, so 3600.0001 is not 3600.
// Read through the classic locale, not floating-point from_chars, which libc++ lacks.
bool number(const std::string& s, double& out) {
    std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
    std::size_t digits = 0, points = 0;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] == '.')
            ++points;
        else if (s[k] >= '0' && s[k] <= '9')
            ++digits;
        else
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail() || !in.eof() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

bool number(const std::string& s, float& out) {
    double v = 0;
    if (!number(s, v) || std::fabs(v) > 1e30)
        return false;
    out = float(v);
    return true;
}

// Commands that change nothing worth reporting answer exactly {"ok":true}.
Json okReply() {
    Json j = Json::object();
    j.set("ok", true);
    return j;
}

// "touch-down X Y [ID]" and the like.
bool point(const ScriptArgs& w, engine::Vec2& p, int& id, std::string& error) {
    // w[0] is the command itself, so three words mean X and Y, and four add the touch id.
    if (w.size() != 3 && w.size() != 4) {
        error = w[0] + " needs X Y (and optionally a touch id)";
        return false;
    }
    if (!number(w[1], p.x) || !number(w[2], p.y)) {
        error = w[0] + ": X and Y must be numbers";
        return false;
    }
    id = 0;
    if (w.size() == 4) {
        float f;
        // The range is tested before the cast to int. A float holds every whole number up to
        // 16777216 exactly, so no id up to 1000000 is rounded; 1.5 fails the floor test.
        if (!number(w[3], f) || f < 0 || f > 1000000 || f != std::floor(f)) {
            error = w[0] + ": the touch id must be a whole number from 0 to 1000000";
            return false;
        }
        id = int(f);
    }
    return true;
}

bool stopped() {
    return desktop::stopSignal() != 0;
}

// A fresh file beside PATH under a name nobody could have prepared: created here, never a link followed or
// a file someone left there. Empty when none can be made.
std::string freshAside(const std::string& path) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937_64 pick(seed());
    std::uniform_int_distribution<std::size_t> letter(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string aside = path + ".partial-";
        for (int i = 0; i < 12; ++i)
            aside += letters[letter(pick)];
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return aside;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

// Only a regular file (or a new one) takes the output: never a device or what a link points at. It is
// written aside and takes the name only once write has succeeded, so a full disk leaves no half file.
bool writeAside(const std::string& path, const std::function<bool(const std::string& aside)>& write) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return false;
    const std::string aside = freshAside(path);
    if (aside.empty())
        return false;
    const bool ok = write(aside) && std::rename(aside.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(aside.c_str());
    return ok;
}

} // namespace

ScriptRunner::ScriptRunner(engine::HeadlessBackend& backend, std::ostream& out)
    : backend_(backend), out_(out) {
    // Nobody sees the frames between screenshots, so only screenshots draw.
    backend_.setDrawEveryFrame(false);
}

// A quote counts only at the start of a word, and there are no escapes. The line type "A B" c
// gives three words: type, A B and c. A pair of quotes with nothing inside gives an empty word,
// while ab"c keeps its quote as a plain character.
bool ScriptRunner::split(const std::string& line, ScriptArgs& words) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size())
            break;
        std::string w;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"')
                w += line[i++];
            // The line ended inside a quote. The words found so far stay in the list, so the
            // caller must go by the result.
            if (i >= line.size())
                return false;
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                w += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// The screen's name is the scene's own, else that of its first named child, else the type of its
// first child, or of the scene when it has none. "none" means that no scene is running. The hooks
// then add their own fields to the same object.
Json ScriptRunner::stateObject() {
    auto& d = engine::Director::instance();
    Json state = Json::object();
    std::string screen = "none";
    if (auto scene = d.getRunningScene()) {
        screen = scene->getName();
        if (screen.empty())
            for (const auto& c : scene->getChildren())
                if (!c->getName().empty()) {
                    screen = c->getName();
                    break;
                }
        if (screen.empty())
            screen = scene->getChildrenCount() ? scene->getChildren().front()->typeName() : scene->typeName();
    }
    state.set("screen", screen);
    d.scriptHooks().fillState(state);
    return state;
}

void ScriptRunner::print(const Json& j) {
    out_ << j.dump() << '\n';
    // Flushed for each reply, so a program reading through a pipe gets the answer before the next
    // command runs.
    out_.flush();
}

int ScriptRunner::runFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        engine::log("cannot read the script %s", path.c_str());
        return 2;
    }
    desktop::StopOnSignals stopOnSignals;
    runStream(in);
    if (failed_ == 0)
        return 0;
    // The replies say which commands failed; the status and this line say that any did.
    std::cerr << "slidemerge: " << failed_ << " of " << commands_ << " commands failed (first at line "
              << firstFailure_ << ")\n";
    return 1;
}

namespace {

enum class LineRead { End, Whole, TooLong };

// The next line without its '\n', NULs and all; one longer than the bound is read past (not kept) and
// only its length is told.
LineRead readLine(std::istream& in, std::string& line, std::size_t& length) {
    char buf[ScriptRunner::kMaxLineBytes + 1];
    in.getline(buf, sizeof buf);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (!in.fail() || (in.eof() && got > 0)) {
        // The newline, when there was one, is counted but not stored.
        const std::size_t kept = in.eof() ? got : got - 1;
        line.assign(buf, kept);
        length = kept;
        return LineRead::Whole;
    }
    if (in.eof() || in.bad())
        return LineRead::End;
    // The bound reached before the line's end: the rest is skipped, a buffer at a time.
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    const auto rest = static_cast<std::size_t>(in.gcount());
    length = got + rest - (in.eof() ? 0 : 1);
    line.clear();
    if (length == got) {
        line.assign(buf, got);
        return LineRead::Whole;
    }
    return LineRead::TooLong;
}

} // namespace

void ScriptRunner::runText(const std::string& text) {
    std::istringstream in(text);
    runStream(in);
}

void ScriptRunner::runStream(std::istream& in) {
    std::string l;
    std::size_t length = 0;
    int n = 0;
    for (;;) {
        if (stopped()) {
            engine::log("signal %d: the script stopped before line %d", desktop::stopSignal(), n + 1);
            break;
        }
        const LineRead read = readLine(in, l, length);
        if (read == LineRead::End)
            break;
        if (read == LineRead::TooLong) {
            line_ = ++n;
            ++commands_;
            fail(n, "a line of " + std::to_string(length) + " bytes, more than the " +
                        std::to_string(kMaxLineBytes) + " a command may have: not run");
            continue;
        }
        runLine(l, ++n);
        // The game asked to quit (e.g. the quit question answered yes): the program ends here, as it would.
        if (engine::Director::instance().isEndRequested()) {
            engine::log("the application ended at line %d of the script", n);
            break;
        }
    }
}

void ScriptRunner::runLine(const std::string& rawLine, int lineNumber) {
    line_ = lineNumber;
    std::string lineText = rawLine;
    if (!lineText.empty() && lineText.back() == '\r')
        lineText.pop_back();
    ScriptArgs words;
    if (!split(lineText, words)) {
        ++commands_;
        fail(lineNumber, "unclosed quote");
        return;
    }
    if (words.empty() || words[0][0] == '#')
        return;
    ++commands_;

    bool handled = false;
    ScriptReply reply = builtin(words, handled);
    if (!handled) {
        const engine::ScriptCommand* cmd = engine::Director::instance().scriptHooks().findCommand(words[0]);
        if (!cmd) {
            fail(lineNumber, "unknown command: " + words[0]);
            return;
        }
        ScriptArgs args(words.begin() + 1, words.end());
        reply = (*cmd)(args, *this);
    }
    if (reply.failed()) {
        fail(lineNumber, reply.error);
        return;
    }
    print(reply.json.isNull() ? okReply() : reply.json);
}

void ScriptRunner::fail(int lineNumber, const std::string& message) {
    // The reply and the summary on standard error reach a terminal: nothing of the line raw, nor all of it.
    const std::string said = engine::shown(message, 160);
    if (failed_++ == 0)
        firstFailure_ = std::to_string(lineNumber) + ": " + said;
    Json j = Json::object();
    j.set("error", said);
    j.set("line", lineNumber);
    print(j);
}

ScriptReply ScriptRunner::builtin(const ScriptArgs& w, bool& handled) {
    handled = true;
    const std::string& c = w[0];
    std::string error;
    if (c == "wait") {
        double s;
        if (w.size() != 2 || !number(w[1], s) || s < 0 || s > 3600)
            return ScriptReply::fail("wait needs a number of seconds from 0 to 3600");
        int frames = int(std::lround(s * 60));
        advanceFrames(frames);
        return ScriptReply::ok(okReply());
    }
    if (c == "sleep") {
        // Real time, no frames: the game stands still at a known moment (for a test that signals it there).
        float s;
        if (w.size() != 2 || !number(w[1], s) || s < 0 || s > 3600)
            return ScriptReply::fail("sleep needs a number of seconds from 0 to 3600");
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(s);
        while (!stopped() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ScriptReply::ok(okReply());
    }
    if (c == "touch-down" || c == "touch-move" || c == "touch-up" || c == "tap") {
        engine::Vec2 p;
        int id;
        if (!point(w, p, id, error))
            return ScriptReply::fail(error);
        if (c == "touch-down")
            touchDown(p, id);
        else if (c == "touch-move")
            touchMove(p, id);
        else if (c == "touch-up")
            touchUp(p, id);
        else {
            touchDown(p, id);
            touchUp(p, id);
            advanceFrames(1);
        }
        return ScriptReply::ok(okReply());
    }
    if (c == "key") {
        if (w.size() != 2 || (w[1] != "back" && w[1] != "menu"))
            return ScriptReply::fail("key needs back or menu");
        key(w[1] == "back" ? engine::Key::Back : engine::Key::Menu);
        return ScriptReply::ok(okReply());
    }
    if (c == "draw") {
        // The frame drawn as a window would show it, with no file written (start-up benchmarks end here).
        if (w.size() != 1)
            return ScriptReply::fail("draw takes no arguments");
        (void)backend_.pixel(0, 0);
        return ScriptReply::ok(okReply());
    }
    if (c == "screenshot") {
        if (w.size() != 2)
            return ScriptReply::fail("screenshot needs a file name");
        if (!saveScreenshot(w[1]))
            return ScriptReply::fail("cannot write " + w[1]);
        return ScriptReply::ok(okReply());
    }
    if (c == "dump-scene") {
        if (w.size() != 2)
            return ScriptReply::fail("dump-scene needs a file name");
        auto scene = engine::Director::instance().getRunningScene();
        const std::string text = (scene ? scene->dump() : Json()).dump() + '\n';
        const bool written = writeAside(w[1], [&](const std::string& aside) {
            std::ofstream f(aside, std::ios::binary);
            f << text;
            f.close();
            return bool(f);
        });
        if (!written)
            return ScriptReply::fail("cannot write " + w[1]);
        return ScriptReply::ok(okReply());
    }
    if (c == "dump-state") {
        if (w.size() != 1)
            return ScriptReply::fail("dump-state takes no arguments");
        return ScriptReply::ok(stateObject());
    }
    handled = false;
    return {};
}

void ScriptRunner::advanceFrames(int n) {
    // A game that asked to end gets no more frames, as in the window (the script stops after this line).
    for (int i = 0; i < n && !stopped() && !engine::Director::instance().isEndRequested(); ++i) {
        float dt = engine::HeadlessBackend::kFrame;
        if (!tap_ || tap_->frame(dt))
            backend_.frame(dt);
    }
}

namespace {

// The input through the tap, as the window hands it over.
bool tapped(engine::InputTap* tap, const engine::WindowInput& in) {
    if (engine::Director::instance().isEndRequested())
        return false;
    return !tap || tap->input(in);
}

} // namespace

void ScriptRunner::touchDown(engine::Vec2 p, int id) {
    // The key in this record only fills the field; for a touch, the id and the point are what the
    // dispatcher gets. The key method below fills the id and point in the same way.
    if (tapped(tap_, {engine::WindowInput::Kind::TouchBegan, id, p, engine::Key::Back}))
        engine::Director::instance().touchDispatcher().touchBegan(id, p);
}
void ScriptRunner::touchMove(engine::Vec2 p, int id) {
    if (tapped(tap_, {engine::WindowInput::Kind::TouchMoved, id, p, engine::Key::Back}))
        engine::Director::instance().touchDispatcher().touchMoved(id, p);
}
void ScriptRunner::touchUp(engine::Vec2 p, int id) {
    if (tapped(tap_, {engine::WindowInput::Kind::TouchEnded, id, p, engine::Key::Back}))
        engine::Director::instance().touchDispatcher().touchEnded(id, p);
}

void ScriptRunner::key(engine::Key k) {
    if (tapped(tap_, {engine::WindowInput::Kind::Key, 0, {}, k}))
        engine::Director::instance().keypadDispatcher().dispatch(k);
}

bool ScriptRunner::saveScreenshot(const std::string& path) {
    return writeAside(path, [&](const std::string& aside) {
        // The picture shows the tree as it stands now, including changes since the last frame.
        engine::Director::instance().render();
        if (!backend_.savePng(aside))
            return false;
        // Read back whole: a short write is not always reported.
        SDL_Surface* back = IMG_Load(aside.c_str());
        SDL_FreeSurface(back);
        return back != nullptr;
    });
}
