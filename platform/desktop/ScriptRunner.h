// The headless script runner: one command per line, one JSON line per command on the output.
//
// Built-in commands drive the engine at the lowest level (frames, touches, keys, pictures, dumps);
// the game adds its own through engine::ScriptHooks (Director::scriptHooks()), and fields of the
// dump-state object through state providers. Blank lines and lines starting with '#' are skipped.
#pragma once

#include "engine/ScriptHooks.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace engine {
class HeadlessBackend;
class InputTap;
} // namespace engine

class ScriptRunner : public engine::ScriptContext {
public:
    ScriptRunner(engine::HeadlessBackend& backend, std::ostream& out);

    // Runs every line of the file. Returns 0 when every command went through; 1 when any answered an error
    // (with a one-line summary on standard error); 2 when the file cannot be read (nothing is printed then).
    // While it runs, SIGTERM, SIGINT and SIGHUP stop the script at the next frame or command instead of
    // killing the process, so the caller's orderly shutdown still runs.
    int runFile(const std::string& path);
    // Runs the lines of a script text, up to the line after which the game asked to end or a stop signal
    // came.
    void runText(const std::string& text);
    // The same, read a line at a time: a script of any length costs one line's memory.
    void runStream(std::istream& in);
    // A command is a few dozen bytes: a longer line is an error reply, never held whole nor run.
    static constexpr std::size_t kMaxLineBytes = 4096;
    // Runs one line (numbered for error messages); prints nothing for blank and comment lines.
    void runLine(const std::string& line, int lineNumber);

    // Splits a line into words; "double quotes" keep spaces. False on an unclosed quote.
    static bool split(const std::string& line, engine::ScriptArgs& words);
    // The dump-state object: "screen" (the running scene's name, or its first named child's) and the
    // game's fields.
    static engine::Json stateObject();

    // Sees the touches, keys and frames the commands give the game, as a window's would be seen (a replay
    // recorder). Not owned; null for none.
    void setInputTap(engine::InputTap* tap) { tap_ = tap; }

    // ScriptContext
    void advanceFrames(int n) override;
    void touchDown(engine::Vec2 p, int id) override;
    void touchMove(engine::Vec2 p, int id) override;
    void touchUp(engine::Vec2 p, int id) override;
    void key(engine::Key k) override;
    bool saveScreenshot(const std::string& path) override;
    int line() const override { return line_; }

private:
    engine::ScriptReply builtin(const engine::ScriptArgs& words, bool& handled);
    // The error reply of a line; what the message quotes of the line is shown escaped and shortened.
    void fail(int lineNumber, const std::string& message);
    void print(const engine::Json& j);

    engine::HeadlessBackend& backend_;
    engine::InputTap* tap_ = nullptr;
    std::ostream& out_;
    int line_ = 0;
    int commands_ = 0;
    int failed_ = 0;
    std::string firstFailure_; // "LINE: message"
};
