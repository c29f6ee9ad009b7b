// Kills the game (SIGKILL) at random moments while it plays and saves, and checks after every kill that
// the stored settings still decipher to a document holding the last game it printed or one a few moves
// later (never an earlier one), and that the next launch resumes exactly that game. Then ends it during the
// results tally: SIGTERM there must store the whole award and count the game, SIGKILL may lose them but not
// the document.
//
// The game runs headless on a script of random slides; it prints a state object (with the settings
// as saved) after every move once that save is stored, which tells the test what was stored at the
// least before the kill. The script runs on while its replies wait for their saves, at most a few of
// them, so the store may be that many moves ahead of the last state printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopHost.h"
#include "SavedFirstOutput.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Json.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::Json;

// The saved game: every in-game key but the high score, which the results write on their own.
const char* const kGameKeys[] = {"g1_ingame",     "g1_board",     "g1_score",         "g1_stepLeft",
                                 "g1_stepSpend",  "g1_lastRobot", "g1_dazhaoPercent", "g1_dazhaoLeft",
                                 "g1_dazhaoying", "bigGot"};

using Game = std::map<std::string, std::string>;

int number(const Game& g, const char* key) {
    const auto it = g.find(key);
    return it == g.end() ? -1 : std::atoi(it->second.c_str());
}

std::string describe(const Game& g) {
    std::string s;
    for (const auto& [k, v] : g) {
        s += k + "=" + v + " ";
    }
    return s;
}

Game gameOfSettings(const Json& settings) {
    Game g;
    for (const char* key : kGameKeys) {
        const Json& v = settings[key];
        if (!v.isNull()) {
            g[key] = v.asString();
        }
    }
    return g;
}

// What the data directory holds now, read as the next launch reads it; nullopt when the text does not
// decipher to a settings document.
std::optional<Game> storedGame(const fs::path& dir) {
    if (!fs::exists(dir / desktop::DesktopHost::kSettingsFile)) {
        return std::nullopt; // the store would start afresh and write
    }
    auto host = std::make_shared<desktop::DesktopHost>(dir, "en");
    VantorUserDefault_android store(host);
    if (!store.hasDocument() ||
        store.documentText().find(std::string("<") + VantorUserDefault_android::kRootName) ==
            std::string::npos) {
        return std::nullopt;
    }
    Game g;
    for (const char* key : kGameKeys) {
        const std::string missing = "\x01";
        const std::string v = store.getStringForKey(key, missing);
        if (v != missing) {
            g[key] = v;
        }
    }
    return g;
}

bool freshDeal(const Game& g) {
    return g.count("g1_ingame") && g.at("g1_ingame") == "true" && number(g, "g1_stepSpend") == 0 &&
           number(g, "g1_stepLeft") == 150 && number(g, "g1_score") == 0;
}

// `stored` is `saved`, or what one more flushed change could make of it: one more move, the end of the
// game, or a new deal once the game had ended.
bool oneChangeAway(const Game& saved, const Game& stored) {
    if (stored == saved) {
        return true;
    }
    // A game saved with 0 moves left is over: the next change is its end, or the deal of a new one.
    const bool over =
        !(saved.count("g1_ingame") && saved.at("g1_ingame") == "true") || number(saved, "g1_stepLeft") == 0;
    if (over) {
        Game ended = saved;
        ended["g1_ingame"] = "false";
        if (stored.count("bigGot")) {
            ended["bigGot"] = stored.at("bigGot"); // the results reset it
        }
        return stored == ended || freshDeal(stored);
    }
    const bool nextMove = number(stored, "g1_stepSpend") == number(saved, "g1_stepSpend") + 1;
    const bool stillPlaying = stored.count("g1_ingame") && stored.at("g1_ingame") == "true";
    return nextMove && (stillPlaying || number(stored, "g1_stepLeft") == 0);
}

// `stored` is `saved` or what at most `changes` more flushed changes could make of it: moves of the same
// game, its end, and a new deal with its first moves, the end only within reach of a game so near it.
bool fewChangesAway(const Game& saved, const Game& stored, int changes) {
    if (oneChangeAway(saved, stored)) {
        return true;
    }
    const bool savedInGame = saved.count("g1_ingame") && saved.at("g1_ingame") == "true";
    const int spent = number(saved, "g1_stepSpend");
    const int spentNow = number(stored, "g1_stepSpend");
    const bool laterInThisGame = savedInGame && spentNow > spent && spentNow <= spent + changes &&
                                 number(stored, "g1_score") >= number(saved, "g1_score");
    if (laterInThisGame) {
        return true;
    }
    const bool endWithinReach = !savedInGame || number(saved, "g1_stepLeft") < changes;
    return endWithinReach && spentNow >= 0 && spentNow < changes;
}

int fold(int cell) {
    return cell >= 16 && cell <= 20 ? 16 : cell;
}

// The board the next launch shows is the stored game: the same cells (robots turn when the board is
// built, so any facing), counters and meter (capped at 100 by the build); or a new deal after a game
// that had ended.
std::string resumeProblem(const Game& stored, const Json& state) {
    if (state["screen"].asString() != "board") {
        return "the board did not open";
    }
    // A kill between the last move's save and the end of the game leaves a game of 0 moves: over, so the
    // board deals a new one as after any finished game.
    const bool inGame =
        stored.count("g1_ingame") && stored.at("g1_ingame") == "true" && number(stored, "g1_stepLeft") > 0;
    if (!inGame) {
        return state["stepSpend"].asInt(-1) == 0 && state["stepLeft"].asInt(-1) == 150
                   ? ""
                   : "no new deal after the game";
    }
    std::vector<int> cells;
    std::stringstream board(stored.at("g1_board"));
    std::string piece;
    std::getline(board, piece, ','); // the leading 100
    while (std::getline(board, piece, ',')) {
        cells.push_back(fold(std::atoi(piece.c_str())));
    }
    const Json& shown = state["cells"];
    if (shown.size() != 36 || cells.size() != 36) {
        return "not 36 cells";
    }
    for (int i = 0; i < 36; ++i) {
        if (fold(shown[i].asInt(-99)) != cells[static_cast<size_t>(i)]) {
            return "cell " + std::to_string(i) + " differs from the stored board";
        }
    }
    if (state["score"].asInt(-1) != number(stored, "g1_score") ||
        state["stepLeft"].asInt(-1) != number(stored, "g1_stepLeft") ||
        state["stepSpend"].asInt(-1) != number(stored, "g1_stepSpend") ||
        state["lastRobot"].asInt(-1) != number(stored, "g1_lastRobot") ||
        state["dazhaoLeft"].asInt(-1) != number(stored, "g1_dazhaoLeft") ||
        state["dazhaoPercent"].asInt(-1) != std::min(100, number(stored, "g1_dazhaoPercent"))) {
        return "counters differ from the stored game";
    }
    return {};
}

struct Run {
    std::vector<std::string> lines; // complete output lines
    bool killed = false;
    bool failed = false; // ended by itself with an error or a signal (a crash, a sanitizer report)
};

// Starts the game on `script` and sends it `sig` `killAfter` after it printed `afterLines` lines (or lets
// it finish when it is sooner).
Run runAndSignal(const fs::path& dir, const fs::path& script, std::chrono::milliseconds killAfter, int sig,
                 std::size_t afterLines) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string errors = (dir / "stderr.txt").string();
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string dataDir = dir.string();
    const std::string scriptPath = script.string();
    const std::string log = (dir / "game.log").string();
    std::vector<std::string> args = {SLIDEMERGE_BIN, "--headless", "--data-dir", dataDir,
                                     "--script",     scriptPath,   "--size",     "80x120",
                                     "--log",        log,          "--lang",     "en"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, SLIDEMERGE_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    Run run;
    if (spawned != 0) {
        ::close(out[0]);
        ADD_FAILURE() << "cannot start " << SLIDEMERGE_BIN;
        return run;
    }

    std::string text;
    char buffer[65536];
    // Lines are awaited for at most a minute.
    auto deadline = std::chrono::steady_clock::now() + (afterLines ? std::chrono::minutes(1) : killAfter);
    bool counting = afterLines > 0;
    bool open = true;
    while (open) {
        if (counting && static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= afterLines) {
            counting = false;
            deadline = std::chrono::steady_clock::now() + killAfter;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) {
                open = false;
            } else {
                text.append(buffer, static_cast<size_t>(n));
            }
        }
    }
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.failed = !run.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // What the game printed before it died is still in the pipe.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        run.lines.push_back(text.substr(start, nl - start));
    }
    return run;
}

Run runAndKill(const fs::path& dir, const fs::path& script, std::chrono::milliseconds killAfter) {
    return runAndSignal(dir, script, killAfter, SIGKILL, 0);
}

// The end of a file, for a failure message.
std::string tail(const fs::path& path) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

void writeScript(const fs::path& path, const std::string& text) {
    std::ofstream f(path);
    f << text;
}

struct ChainResult {
    int kills = 0;
    int resumes = 0;     // launches whose resumed board was compared with the stored game
    int caughtAhead = 0; // kills that landed after a save but before its state was printed
    int mostAhead = 0;   // the most moves the store was ahead of the last state printed
    int movesSeen = 0;
    int finished = 0; // runs that ended before their kill
    std::vector<std::string> problems;
};

// One data directory, killed again and again.
ChainResult killChain(const fs::path& dir, unsigned seed, int kills) {
    ChainResult r;
    std::mt19937 rng(seed);
    // First launch, left to finish: defaults and a dealt game without the tutorial.
    writeScript(dir / "setup.txt", "set-setting newbee bool false\nstart board\n");
    if (runAndKill(dir, dir / "setup.txt", std::chrono::seconds(60)).failed) {
        r.problems.push_back("the first launch failed: " + tail(dir / "stderr.txt"));
        return r;
    }
    std::optional<Game> stored = storedGame(dir);
    if (!stored || !freshDeal(*stored)) {
        r.problems.push_back("the first launch did not store a new game");
        return r;
    }
    // Replies waiting for their saves at most, and the command running: the store's lead on the replies.
    constexpr int kLead = static_cast<int>(desktop::SavedFirstBuffer::kMaxWaiting) + 1;
    std::chrono::milliseconds runSpan(400);
    for (int attempt = 0; r.kills < kills && attempt < kills * 10; ++attempt) {
        std::string script = "start board\ndump-state\n";
        for (int i = 0; i < 400; ++i) {
            script += "slide " + std::to_string(rng() % 6) + " " + std::to_string(rng() % 6) + "\n";
        }
        writeScript(dir / "play.txt", script);
        const Game before = *stored;
        // Kill moments spread over the moves (after the first reply: the start-up saves nothing), as long
        // as the last run that ended by itself took.
        const auto started = std::chrono::steady_clock::now();
        const Run run = runAndSignal(dir, dir / "play.txt",
                                     std::chrono::milliseconds(rng() % runSpan.count()), SIGKILL, 1);
        if (!run.killed) {
            runSpan =
                std::max(std::chrono::milliseconds(20), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::steady_clock::now() - started));
        }
        r.kills += run.killed ? 1 : 0;
        r.finished += run.killed ? 0 : 1;
        const std::string where = dir.filename().string() + " run " + std::to_string(attempt) + ": ";
        if (run.failed) {
            r.problems.push_back(where + "the game failed on its own: " + tail(dir / "stderr.txt"));
            return r;
        }

        // The last state the game printed was saved before it was printed.
        Game saved = before;
        int states = 0;
        for (const std::string& line : run.lines) {
            const auto j = Json::parse(line);
            if (!j) {
                r.problems.push_back(where + "output is not JSON: " + line);
                return r;
            }
            if ((*j)["settings"].isObject()) {
                if (states == 0) {
                    ++r.resumes;
                    const std::string p = resumeProblem(before, *j);
                    if (!p.empty()) {
                        r.problems.push_back(where + "resume: " + p + " (stored " + describe(before) + ")");
                    }
                }
                Game now = gameOfSettings((*j)["settings"]);
                r.movesSeen +=
                    states > 0 && number(now, "g1_stepSpend") != number(saved, "g1_stepSpend") ? 1 : 0;
                saved = std::move(now);
                ++states;
            }
        }
        stored = storedGame(dir);
        if (!stored) {
            r.problems.push_back(where + "the stored settings do not decipher to a document");
            return r;
        }
        if (!fewChangesAway(saved, *stored, kLead)) {
            r.problems.push_back(where + "stored " + describe(*stored) + " but the last state printed was " +
                                 describe(saved));
            return r;
        }
        r.caughtAhead += *stored == saved ? 0 : 1;
        r.mostAhead = std::max(r.mostAhead, number(*stored, "g1_stepSpend") - number(saved, "g1_stepSpend"));
    }
    return r;
}

class TempDirs {
public:
    TempDirs() {
        char pattern[] = "/tmp/slidemerge-kill-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            root = pattern;
        }
    }
    ~TempDirs() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    TempDirs(const TempDirs&) = delete;
    TempDirs& operator=(const TempDirs&) = delete;
    fs::path root;
};

TEST(CrashSafety, TwoHundredKillsLoseNothingButTheLastUnsavedMove) {
    services::setLogSink([](std::string_view) {});
    TempDirs dirs;
    ASSERT_FALSE(dirs.root.empty());
    constexpr int kKills = 200;
    const int chains = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
    std::vector<std::future<ChainResult>> results;
    for (int c = 0; c < chains; ++c) {
        const fs::path dir = dirs.root / ("chain" + std::to_string(c));
        fs::create_directories(dir);
        const int share = kKills / chains + (c < kKills % chains ? 1 : 0);
        results.push_back(
            std::async(std::launch::async, killChain, dir, 1000u + static_cast<unsigned>(c), share));
    }
    int kills = 0;
    int moves = 0;
    int resumes = 0;
    int ahead = 0;
    int mostAhead = 0;
    int finished = 0;
    for (auto& f : results) {
        const ChainResult r = f.get();
        kills += r.kills;
        moves += r.movesSeen;
        resumes += r.resumes;
        ahead += r.caughtAhead;
        mostAhead = std::max(mostAhead, r.mostAhead);
        finished += r.finished;
        for (const auto& p : r.problems) {
            ADD_FAILURE() << p;
        }
    }
    services::setLogSink({});
    EXPECT_GE(kills, kKills);
    std::printf("%d kills, %d resumed boards checked, %d moves saved, %d kills between a save and its "
                "report (the store at most %d moves ahead), %d runs ended by themselves\n",
                kills, resumes, moves, ahead, mostAhead, finished);
}

// What the results store, read back as the next launch reads them; nullopt when the text does not
// decipher to a settings document.
struct Results {
    int gold = -1;
    int hiscore = -1;
    int gameCount = -1;
    int bigGot = -1;
};
std::optional<Results> storedResults(const fs::path& dir) {
    auto host = std::make_shared<desktop::DesktopHost>(dir, "en");
    VantorUserDefault_android store(host);
    if (!store.hasDocument()) {
        return std::nullopt;
    }
    return Results{store.getIntegerForKey("gold", -1), store.getIntegerForKey("g1_hiscore", -1),
                   store.getIntegerForKey("gameCount", -1), store.getIntegerForKey("bigGot", -1)};
}

TEST(CrashSafety, SigtermDuringTheResultsTallyPaysTheAwardSigkillKeepsTheDocument) {
    services::setLogSink([](std::string_view) {});
    TempDirs dirs;
    ASSERT_FALSE(dirs.root.empty());
    // A first launch's 200 gold; two a8 left among items that never group and one large item made pay
    // 2 x (2 x 64 + 128) = 512; the score becomes the high score.
    std::string cells;
    for (int i = 0; i < 36; ++i) {
        cells += (i ? "," : "") + std::to_string(i == 35 ? -1 : (i == 0 || i == 2) ? 7 : 30 + i % 9);
    }
    const std::string setup = "set-setting newbee bool false\nstart board\nset-cells " + cells +
                              "\nset-field stepLeft 1\nset-field score 1234\nset-setting bigGot int 1\n"
                              // the last move as raw touches, so no command waits for the tally
                              "touch-down 580 268\ntouch-move 580 208\ntouch-up 580 208\n";
    constexpr std::size_t kSetupLines = 9;
    std::mt19937 rng(77);
    int paid = 0;
    int lost = 0;
    for (int run = 0; run < 24; ++run) {
        const bool term = run % 2 == 0;
        const fs::path dir = dirs.root / ("tally" + std::to_string(run));
        fs::create_directories(dir);
        // The panel opens about 0.1 s of game time after the move, the gold comes at 4.2 s, the count at 4.6
        // s.
        const double seconds = 0.2 + 0.2 * (rng() % 25);
        std::chrono::milliseconds after(0);
        std::string script = setup;
        if (term) {
            // Held still at the moment: the signal lands there.
            script += "wait " + std::to_string(seconds) + "\nsleep 60\nwait 60\n";
            after = std::chrono::milliseconds(200);
        } else {
            // The tally runs on; the kill lands anywhere in it, flushes included.
            script += "wait 6\n";
            after = std::chrono::milliseconds(rng() % 40);
        }
        writeScript(dir / "tally.txt", script);
        const auto r = runAndSignal(dir, dir / "tally.txt", after, term ? SIGTERM : SIGKILL, kSetupLines);
        const std::string where = (term ? "SIGTERM after " + std::to_string(seconds) + " s" : "SIGKILL") +
                                  " (run " + std::to_string(run) + "): ";
        if (r.failed) {
            ADD_FAILURE() << where << "the game failed: " << tail(dir / "stderr.txt");
            continue;
        }
        const std::optional<Results> stored = storedResults(dir);
        if (!stored) {
            ADD_FAILURE() << where << "the stored settings do not decipher to a document";
            continue;
        }
        const bool complete = stored->gold == 712 && stored->gameCount == 1;
        paid += complete ? 1 : 0;
        if (term) {
            EXPECT_FALSE(r.killed) << where;
            EXPECT_TRUE(complete) << where << "gold " << stored->gold << ", games " << stored->gameCount;
            EXPECT_EQ(stored->hiscore, 1234) << where;
            EXPECT_EQ(stored->bigGot, 0) << where;
        } else {
            lost += complete ? 0 : 1;
            // Nothing half paid, nothing paid twice: the gold is stored before the count.
            EXPECT_TRUE(stored->gold == 200 || stored->gold == 712) << where << "gold " << stored->gold;
            EXPECT_TRUE(stored->gameCount == 0 || (stored->gameCount == 1 && stored->gold == 712))
                << where << "gold " << stored->gold << ", games " << stored->gameCount;
        }
    }
    services::setLogSink({});
    std::printf("%d of 24 ended during the tally stored the award and the count, %d SIGKILLs lost them\n",
                paid, lost);
}

} // namespace
