// The game's message boxes, shown by a process of their own. SDL's box waits for a child process of its own
// and restarts that wait after every signal, so a box shown in the game's process held off SIGTERM and
// SIGINT until it was closed, and a SIGHUP left it on the screen without the game.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace desktop {

// Shows the box (kind "error", "warning" or "information") and waits until it is closed, until closeAfter
// has passed, or until SIGTERM, SIGINT or SIGHUP comes (or came before: a stop already asked for closes it
// at once): the box is gone then. Returns that signal, 0 for none; the signals' own handlers are back by
// then.
int showMessageBox(const std::string& kind, const std::string& title, const std::string& text,
                   std::optional<std::chrono::milliseconds> closeAfter = std::nullopt);

// The box's own process (this program with --message-box): shows it and returns the exit status.
int runMessageBox(const std::string& kind, const std::string& title, const std::string& text);

} // namespace desktop
