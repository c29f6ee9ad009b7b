/*
 * Turns the argument list into a DesktopOptions, or into nullopt with one error message.
 * parseOptions() walks the list once from left to right, and an option that needs a value takes
 * the next argument whatever it looks like, so "--log --demo" names a log file "--demo". A
 * repeated option overwrites its earlier value. Rules that join several options are checked after
 * the loop, because the options may come in any order.
 */
#include "Options.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Accepts 0 to 4294967295 and writes out only on success. Leading zeros pass, since the base is
// fixed at 10: "010" is ten.
bool parseUint(const std::string& s, std::uint32_t& out) {
    // Digits only: no blanks, no sign, no base prefix (strtoull would take " 7" and "+7").
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    // Two sizes of overflow are caught here: 99999999999999999999 does not fit unsigned long long
    // and sets errno, while 4294967296 fits it and is refused by the comparison.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    out = std::uint32_t(v);
    return true;
}

// Splits at the first x of either case: "640x960" gives 640 and 960. "640x960x2" leaves "960x2"
// for the height, which parseUint() refuses, as it does the empty half of "x960". w and h change
// only when both halves are good.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    std::uint32_t a, b;
    if (!parseUint(s.substr(0, x), a) || !parseUint(s.substr(x + 1), b))
        return false;
    // Both limits are inclusive, and the upper one also keeps the conversions to int below in
    // range.
    if (a < 64 || b < 64 || a > 8192 || b > 8192)
        return false;
    w = int(a);
    h = int(b);
    return true;
}

} // namespace

// The first fault ends the parse and drops what was collected. --help does not end it, so an
// unknown option after --help is still an error.
std::optional<DesktopOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value, and the loop's own ++i then steps past it: for {"--seed", "7"} i
        // goes 0, 1, 2. The reference a was bound before the move, so it still names the option in
        // the messages.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--ask-gl-driver") {
            o.askGlDriver = true;
        } else if (a == "--message-box") {
            std::string kind, title, text;
            // The calls run left to right and stop at the first one that finds no argument, so the
            // message box takes exactly three. Title and text may be empty; only the kind is
            // checked.
            if (!value(kind) || !value(title) || !value(text))
                return std::nullopt;
            if (kind != "error" && kind != "warning" && kind != "information") {
                error = "--message-box needs error, warning or information, not '" + kind + "'";
                return std::nullopt;
            }
            o.messageBox = {kind, title, text};
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--data-dir") {
            // The value goes straight into the options, unlike the seed's, which needs converting
            // first.
            if (!value(o.dataDir))
                return std::nullopt;
            // Empty would mean the player's own directory: never by accident.
            if (o.dataDir.empty()) {
                error = "--data-dir needs a directory, not an empty text";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            std::uint32_t s;
            if (!value(v))
                return std::nullopt;
            if (!parseUint(v, s)) {
                error = "--seed needs a whole number from 0 to 4294967295, not '" + v + "'";
                return std::nullopt;
            }
            // Set only after a good parse, so "--seed 0" is a seed of its own and differs from
            // giving no seed.
            o.seed = s;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            // Writes width and height together or not at all; without --size both keep the 0 that
            // stands for the default.
            if (!parseSize(v, o.width, o.height)) {
                error = "--size needs WIDTHxHEIGHT in pixels (64 to 8192 each), not '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--log") {
            // An empty text is accepted here and leaves the field as if the option had not been
            // given. The same goes for --script, --replay, --resources and --lang.
            if (!value(o.logFile))
                return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script))
                return std::nullopt;
        } else if (a == "--record") {
            o.record = true;
        } else if (a == "--replay") {
            if (!value(o.replay))
                return std::nullopt;
        } else if (a == "--resources") {
            if (!value(o.resources))
                return std::nullopt;
        } else if (a == "--lang") {
            // The language is not checked here, so an unknown one is no error.
            if (!value(o.language))
                return std::nullopt;
        } else if (a == "--renderer") {
            if (!value(o.renderer))
                return std::nullopt;
            // An empty text is refused too, so an empty renderer in the result means that the
            // option was not given.
            if (o.renderer != "software" && o.renderer != "gl") {
                error = "--renderer needs software or gl, not '" + o.renderer + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return std::nullopt;
        }
    }
    // --headless is left out of this test because a replay may run with or without a window. An
    // empty --replay value counts as no replay.
    if (!o.replay.empty() && (!o.script.empty() || o.demo)) {
        error = "--replay plays a recorded session: it takes no --script or --demo";
        return std::nullopt;
    }
    // Both are needed: "--record --headless" without a script fails. As --record requires a script
    // and --replay refuses one, no accepted result has both.
    if (o.record && (!o.headless || o.script.empty())) {
        error = "--record goes with --headless --script FILE (a window session is always recorded)";
        return std::nullopt;
    }
    return o;
}

std::string optionsHelp() {
    // Adjacent literals join into one string, so a row ends only at its \n; where a literal has
    // none, as in the --replay entry, the next one continues the row. Nothing ties this text to
    // parseOptions(): a new option, or a changed limit such as 64 to 8192, has to be entered in
    // both places.
    return "Usage: slidemerge [options]                 the game in a window\n"
           "       slidemerge --headless --script FILE [options]\n"
           "       slidemerge [--headless] --replay FILE\n"
           "  --help             show this text and exit\n"
           "  --headless         no window, no sound device: run --script on a virtual clock\n"
           "  --script FILE      the script the headless run executes (one command per line)\n"
           "  --replay FILE      play a recorded session (the data directory's replays/): in the window at "
           "its\n"
           "                     own pace (Space pauses, Right steps a frame, F or + 1x/2x/4x/8x, Escape\n"
           "                     ends), or with --headless as fast as it goes, printing the final state "
           "object\n"
           "                     and the settings it ended with. It runs on a scratch copy of its settings.\n"
           "  --record           with --headless --script: record the script's touches, keys and frames in\n"
           "                     the data directory's replays/ as a window session would be\n"
           "  --data-dir DIR     where settings and other writable files live\n"
           "                     (default: $XDG_DATA_HOME/slidemerge or ~/.local/share/slidemerge)\n"
           "  --seed N           seed the game's random source with N instead of the time\n"
           "  --size WxH         window or headless surface size in pixels (default: the window's size when\n"
           "                     it was last closed, else 640x960)\n"
           "  --log FILE         append log lines to FILE (default: a window run writes log.txt in the data\n"
           "                     directory, keeping the previous run's as log.old.txt; headless: stderr)\n"
           "  --resources DIR    look for game assets in DIR first\n"
           "  --lang L           language to report to the game instead of the system's: en, or zh-cn\n"
           "                     (zh-hk and zh-tw are Chinese too; anything else is English)\n"
           "  --demo             the engine's demo scene instead of the game (sparks where you tap; checks\n"
           "                     the window, drawing and sound without the game)\n"
           "  --renderer R       software or gl (default: gl unless its driver is a software rasteriser;\n"
           "                     on a display set-up not met before, software while it is asked aside)\n"
           "  --ask-gl-driver    print the accelerated renderer's GL driver name (an empty line when it is\n"
           "                     not GL) and end: what the window asks aside\n"
           "  --message-box KIND TITLE TEXT\n"
           "                     show a message box (KIND error, warning or information) and end when it\n"
           "                     is closed: the game shows its messages so, where a signal can end them\n"
           "\n"
           "Script commands (headless), one a line; '#' starts a comment. Each prints one JSON line on\n"
           "standard output; the run ends with status 1 when any answered an error. Points: window points,\n"
           "origin bottom left. Cells: column C and row R, 0..5, row 0 at the top.\n"
           "  wait S | sleep S | tap X Y [ID]\n"
           "  touch-down X Y [ID] | touch-move X Y [ID] | touch-up X Y [ID]\n"
           "  key back|menu | screenshot FILE.png | draw | dump-scene FILE.json | dump-state | dump-audio\n"
           "  slide C R | rotate row|col I S | cell C R | button shuffle|two|bomb|power|pause\n"
           "  close-popup | cancel-popup | start board|title | reseed N\n"
           "  set-setting KEY bool|int|string VALUE\n"
           "  set-cells ID,ID,...   36 item ids by rows from the top, exactly one -1 (the empty cell)\n"
           "  set-field NAME N      score, stepLeft, stepSpend, lastRobot, dazhaoPercent, dazhaoLeft,\n"
           "                        dazhaoying (0|1), moveMode (1 slides, 4 the power's rotations)\n"
           "  set-pool ID,ID,...    the items new ones are drawn from, at least two, ids 0..22\n"
           "  press KEY...          left right up down shift+ARROW enter space tab shift+tab h f1 ? - + [ ]\n"
           "                        mouse (the keys as the window takes them)\n"
           "  tap-item TYPE TAG | type TEXT | backspace | host comment | host redeemcoin N\n"
           "Item ids: -1 empty cell; 0..8 the main chain; 9..13 the second chain; 14 ball, 15 big ball;\n"
           "16 robot, 17..20 robot facing up, right, down, left; 21 merged robot, 22 top robot; 30..38 the\n"
           "nine collection items.\n";
}
