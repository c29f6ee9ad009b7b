// Damaged, foreign, hand-edited and huge settings texts in the data directory: the game must start,
// show the title, open the board on a playable game (the stored one when it is readable, else a new
// deal), never crash, and say what it did in one log line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Codec.h"
#include "VantorUserDefault_android.h"
#include "engine/Json.h"

// Plants a settings text and a device identity in a fresh temporary directory, runs the game
// binary there as a headless child process, and judges the run by its exit status, JSON state
// lines, log and files. A Case goes through writeData() and launch() to expectPlayable(); the
// unreadable cases then have the directory itself checked as well. Texts are enciphered for
// kDevice, so a case can vary the document, the enciphered text or the identity file
// independently. Anything compared with the state before the run must be read before launch(),
// because the game may rewrite the directory.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using engine::Json;

constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";

// The key is the game's own prefix followed by the identity, so the tests can both write texts the
// game can read and decipher what it stored.
std::string password(const std::string& device = kDevice) {
    return std::string(VantorUserDefault_android::passwordPrefix()) + device;
}

// 37 numbers: a leading 100, then 36 cells of which exactly one is -1. The board cases edit this
// text through patterns such as "100,9,", which occurs once, at the start, so changing a value
// here can turn those edits into no-ops.
const std::string kBoard =
    "100,9,0,1,1,0,9,0,9,11,10,10,0,10,1,0,-1,14,0,0,14,10,0,14,9,9,0,0,14,0,0,0,14,2,9,9,10";

// A settings document as the game writes it, with a game in progress.
std::string document(const std::string& board = kBoard, const std::string& extra = "", int stepLeft = 120,
                     int stepSpend = 30) {
    // The score 777 is fixed here and 120 and 30 are the default step values; expectPlayable()
    // looks for these same three numbers when a game is resumed. Gold is 321 so that it differs
    // from the first-start 200 checked after an unreadable text.
    std::string d =
        "<?xml version=\"1.0\"?>\n<userDefaultRoot><versionNumber>1</versionNumber><gold>321</gold>"
        "<shuffleLeft>30</shuffleLeft><twoLeft>10</twoLeft><bombLeft>10</bombLeft>"
        "<soundOn>true</soundOn><musicOn>true</musicOn><newbee>false</newbee>"
        "<g1_ingame>true</g1_ingame><bigGot>0</bigGot><g1_lastRobot>3</g1_lastRobot>"
        "<g1_score>777</g1_score><g1_stepLeft>" +
        std::to_string(stepLeft) + "</g1_stepLeft><g1_dazhaoLeft>0</g1_dazhaoLeft><g1_stepSpend>" +
        std::to_string(stepSpend) +
        "</g1_stepSpend><g1_dazhaoPercent>30</g1_dazhaoPercent><g1_dazhaoying>false</g1_dazhaoying>"
        "<g1_board>" +
        board + "</g1_board>" + extra + "</userDefaultRoot>\n";
    return d;
}

// The key is built from kDevice whatever the case's device is. A case with another device
// therefore gives the game a sound text that its identity cannot decipher.
std::string stored(const std::string& doc = document()) {
    return codec::rc4_base64_encrypt(password(), doc);
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" at position 5 moves on
    // to 7; starting again at 5 would find the new "\n" at 6 and never end. The text searched for
    // must not be empty, as it would match at every position.
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// The document with a document type declaration after its XML declaration.
std::string withDoctype(const std::string& doctype, const std::string& doc) {
    // One past the first line end, which document() puts right after the XML declaration. Without
    // a line end, npos + 1 wraps to 0 and the declaration would land in front of everything.
    const auto end = doc.find('\n') + 1;
    return doc.substr(0, end) + doctype + "\n" + doc.substr(end);
}

// A local file an external entity points at; its text must never show up.
constexpr const char* kSecret = "secret-file-content-4711";

// The process id makes the path unique to this run yet the same on each call, so the URI inside
// the document and the file the test writes agree.
std::string secretUri() {
    return "file://" +
           (fs::temp_directory_path() / ("slidemerge-secret-" + std::to_string(::getpid()))).string();
}

enum class Expect {
    Resume,  // the stored game comes back
    NewDeal, // a fresh game of 150 moves
};

struct Case {
    const char* name;
    // A function, not a string, so the megabyte texts are built only when their case runs, not
    // when the list is made.
    std::function<std::string()> settingsText;
    Expect expect;
    // Compared as a prefix, so a line may end in something that varies, such as the rest of a file
    // name.
    const char* logLine; // the line that says what happened; null: nothing to say
    // What goes into the device-id file; empty means that no such file is written.
    std::string device = kDevice;
};

// Found by GoogleTest when it prints a parameter, so a failure shows the case name and not the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// In these cases the text deciphers; what varies is its line ends, the board, the step counters or
// extra elements. The first row must stay the intact one, because the test for links and
// unreadable identities takes it with front().
std::vector<Case> readableCases() {
    return {
        {"Intact", [] { return stored(); }, Expect::Resume, nullptr},
        {"CrLfLineEnds", [] { return replaceAll(stored(), "\n", "\r\n"); }, Expect::Resume, nullptr},
        {"OneLongLine", [] { return replaceAll(stored(), "\n", ""); }, Expect::Resume, nullptr},
        {"BoardTooShort", [] { return stored(document("100,1,2,-1")); }, Expect::NewDeal,
         "saved board unreadable, dealing a new game"},
        {"BoardWithLetters", [] { return stored(document(replaceAll(kBoard, ",9,9,", ",x,9,"))); },
         Expect::NewDeal, "saved board unreadable, dealing a new game"},
        {"BoardWithTwoEmptyCells", [] { return stored(document(replaceAll(kBoard, "100,9,", "100,-1,"))); },
         Expect::NewDeal, "saved board unreadable, dealing a new game"},
        {"BoardWithAHole", [] { return stored(document(replaceAll(kBoard, "100,9,", "100,-2,"))); },
         Expect::NewDeal, "saved board unreadable, dealing a new game"},
        {"BoardWithUnknownItem", [] { return stored(document(replaceAll(kBoard, "100,9,", "100,99,"))); },
         Expect::NewDeal, "saved board unreadable, dealing a new game"},
        {"BoardMissing",
         [] { return stored(replaceAll(document(), "<g1_board>" + kBoard + "</g1_board>", "")); },
         Expect::NewDeal, "saved board unreadable, dealing a new game"},
        {"NoMovesLeft", [] { return stored(document(kBoard, "", 0)); }, Expect::NewDeal,
         "saved board unreadable, dealing a new game"},
        {"NegativeMovesLeft", [] { return stored(document(kBoard, "", -7)); }, Expect::NewDeal,
         "saved board unreadable, dealing a new game"},
        {"StepCounterAtTheLimit", [] { return stored(document(kBoard, "", 120, 2147483647)); },
         Expect::NewDeal, "saved board unreadable, dealing a new game"},
        {"HugeDocument",
         [] {
             // 3000 small elements, k0 to k2999, followed by one value of 1,048,576 characters:
             // many nodes and one long text in the same document, neither of which may cost the
             // player the stored game.
             std::string extra;
             for (int i = 0; i < 3000; ++i) {
                 extra +=
                     "<k" + std::to_string(i) + ">" + std::to_string(i) + "</k" + std::to_string(i) + ">";
             }
             return stored(document(kBoard, extra + "<big>" + std::string(1 << 20, 'x') + "</big>"));
         },
         Expect::Resume, nullptr},
        {"CharacterReferencesAndCdata",
         [] {
             // Covers named, hexadecimal and decimal references, a CDATA section whose "<x>&amp;"
             // is plain text, a comment and a processing instruction, all after the board, so the
             // parser has to get past them to the closing tag.
             return stored(document(kBoard, "<note>a &amp; b &#x4e2d;&#25991; &lt;<![CDATA[<x>&amp;]]></note>"
                                            "<!-- a comment --><?pi data?>"));
         },
         Expect::Resume, nullptr},
        {"HugeBoardText",
         [] {
             // The 36 valid cells come first and 100,000 surplus zeros follow. The game is
             // expected to resume, so surplus values do not make a board unreadable, while too few
             // do.
             std::string board = kBoard;
             for (int i = 0; i < 100000; ++i) {
                 board += ",0";
             }
             return stored(document(board));
         },
         Expect::Resume, nullptr},
    };
}

// Texts that do not decipher to a settings document: the file is kept aside as it was, a new document with
// the first-start values is started and stored, the board opens on a playable new deal, and the log and the
// state object say so once.
std::vector<Case> unreadableCases() {
    // Cuts at the middle byte, wherever that falls within a line.
    const auto half = [] {
        const std::string s = stored();
        return s.substr(0, s.size() / 2);
    };
    // Cuts just behind the first line end at or after the middle, so the remaining lines are all
    // complete and only the missing rest can give the damage away.
    const auto wholeLines = [] {
        const std::string s = stored();
        return s.substr(0, s.find('\n', s.size() / 2) + 1);
    };
    constexpr const char* kKeptAside = "stored settings unreadable: kept aside as settings.damaged-";
    return {
        {"Truncated", half, Expect::NewDeal, kKeptAside},
        {"Oversized", [] { return std::string(5 << 20, 'A'); }, Expect::NewDeal, kKeptAside},
        {"DeviceIdentityLost", [] { return stored(); }, Expect::NewDeal, kKeptAside, ""},
        {"TruncatedAtALineEnd", wholeLines, Expect::NewDeal, kKeptAside},
        {"Empty", [] { return std::string(); }, Expect::NewDeal, kKeptAside},
        {"PlainDocument", [] { return document(); }, Expect::NewDeal, kKeptAside},
        {"OtherDeviceIdentity", [] { return stored(); }, Expect::NewDeal, kKeptAside, "fedcba9876543210"},
        // The game never writes a DTD: one entity read 20,000 times would make one value 400 MB.
        {"EntityReferencedManyTimes",
         [] {
             // 20,000 references of three characters are only 60,000 bytes, so the document stays
             // small as stored and the size appears only if the entity is expanded.
             std::string refs;
             for (int i = 0; i < 20000; ++i) {
                 refs += "&e;";
             }
             return stored(
                 withDoctype("<!DOCTYPE userDefaultRoot [<!ENTITY e \"" + std::string(20000, '0') + "\">]>",
                             document(kBoard, "<g1_note>" + refs + "</g1_note>")));
         },
         Expect::NewDeal, kKeptAside},
        {"ExternalEntity",
         [] {
             // The reference stands where the board text belongs, so a parser that resolved it
             // would hand the file's content to the board reader. The test then searches the log
             // for that content.
             return stored(
                 withDoctype("<!DOCTYPE userDefaultRoot [<!ENTITY ext SYSTEM \"" + secretUri() + "\">]>",
                             document("&ext;")));
         },
         Expect::NewDeal, kKeptAside},
    };
}

struct Launch {
    // Stays -1 when the process cannot be spawned. On Linux WIFEXITED() wants the low seven bits
    // to be zero, and -1 has them all set, so this counts as a failed run.
    int status = -1;
    std::vector<Json> states;
    std::vector<std::string> log;
};

// Runs the game once and waits for it to end before reading its output. The script, the captured
// output and the log lie in the data directory too, so they appear beside the game's own files
// afterwards.
Launch launch(const fs::path& dir) {
    {
        // The inner block closes the stream, so the script is completely on disk before the child
        // opens it. Its two dump-state commands are the source of the two states expectPlayable()
        // asks for.
        std::ofstream script(dir / "script.txt");
        script << "dump-state\nstart board\ndump-state\n";
    }
    const std::string out = (dir / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {SLIDEMERGE_BIN, "--headless",
                                     "--data-dir",   dir.string(),
                                     "--script",     (dir / "script.txt").string(),
                                     "--size",       "80x120",
                                     "--log",        (dir / "game.log").string(),
                                     "--lang",       "en"};
    // These pointers lead into the strings of args, which must therefore stay unchanged until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Launch l;
    pid_t pid = 0;
    if (::posix_spawn(&pid, SLIDEMERGE_BIN, &actions, nullptr, argv.data(), environ) == 0) {
        ::waitpid(pid, &l.status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);) {
        // Standard output may hold other lines; only a JSON value with a settings object counts as
        // a state.
        if (auto j = Json::parse(line); j && (*j)["settings"].isObject()) {
            l.states.push_back(*j);
        }
    }
    std::ifstream log(dir / "game.log");
    for (std::string line; std::getline(log, line);) {
        l.log.push_back(line);
    }
    return l;
}

class StoredData : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/slidemerge-stored-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void writeData(const Case& c) {
        if (!c.device.empty()) {
            std::ofstream(dir / "device-id") << c.device;
        }
        // The temporary stream is closed at the end of the statement, so the text is complete
        // before the game starts. Binary mode keeps the line ends exactly as the case made them.
        std::ofstream(dir / "settings.txt", std::ios::binary) << c.settingsText();
    }

    fs::path dir;
};

// What every case must give: a clean exit, the title, then a playable board.
void expectPlayable(const Launch& l, const Case& c) {
    // A failed ASSERT leaves only this function; the calling test goes on with its own checks.
    ASSERT_TRUE(WIFEXITED(l.status) && WEXITSTATUS(l.status) == 0) << "status " << l.status;
    ASSERT_EQ(l.states.size(), 2u);
    EXPECT_EQ(l.states[0]["screen"].asString(), "title");
    const Json& board = l.states[1];
    ASSERT_EQ(board["screen"].asString(), "board");
    int empties = 0;
    for (int i = 0; i < 36; ++i) {
        // -99 lies outside all the accepted values, so a cell that yields it fails the check
        // below. Accepted are -1 for the empty cell, 0 to 21 without 13 and 15, and 30 to 38.
        const int v = board["cells"][i].asInt(-99);
        empties += v == -1 ? 1 : 0;
        EXPECT_TRUE(v == -1 || (v >= 0 && v <= 21 && v != 13 && v != 15) || (v >= 30 && v <= 38))
            << i << ": " << v;
    }
    EXPECT_EQ(empties, 1);
    if (c.expect == Expect::Resume) {
        EXPECT_EQ(board["stepLeft"].asInt(), 120);
        EXPECT_EQ(board["stepSpend"].asInt(), 30);
        EXPECT_EQ(board["score"].asInt(), 777);
    } else {
        EXPECT_EQ(board["stepLeft"].asInt(), 150);
        EXPECT_EQ(board["stepSpend"].asInt(), 0);
        EXPECT_EQ(board["score"].asInt(), 0);
    }
    if (c.logLine != nullptr) {
        // rfind() from position 0 matches only at the start of a line. The count must be exactly
        // one: a message that is missing or repeated fails.
        EXPECT_EQ(std::count_if(l.log.begin(), l.log.end(),
                                [&](const std::string& line) { return line.rfind(c.logLine, 0) == 0; }),
                  1)
            << c.logLine;
    }
}

// A file that cannot be opened gives an empty string, not an error, so a missing file shows up as
// a mismatch in the comparison.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files a run kept aside in the data directory.
std::vector<fs::path> keptAside(const fs::path& dir) {
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("settings.damaged-", 0) == 0) {
            kept.push_back(e.path());
        }
    }
    return kept;
}

TEST_P(StoredData, GameStartsAndPlays) {
    writeData(GetParam());
    expectPlayable(launch(dir), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Readable, StoredData, ::testing::ValuesIn(readableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, so that the unreadable cases run only the stricter test below and the
// readable ones only the one above, while both share the fixture.
class UnreadableStoredData : public StoredData {};

TEST_P(UnreadableStoredData, GameStartsOnANewDealAndSaysSo) {
    // The file must exist during the run: if it were missing, a parser that follows the entity
    // would find nothing and the log check would prove nothing.
    const fs::path secret = secretUri().substr(std::string("file://").size());
    std::ofstream(secret) << kSecret;
    writeData(GetParam());
    std::ifstream before(dir / "settings.txt", std::ios::binary);
    // Read before the launch, as the game replaces settings.txt. The extra parentheses keep the
    // line from being parsed as a function declaration.
    const std::string storedText((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    const Launch l = launch(dir);
    fs::remove(secret);
    expectPlayable(l, GetParam());
    for (const auto& line : l.log) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    }
    // What could not be read is kept aside as it was; the new document is stored and reads back.
    const auto kept = keptAside(dir);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(slurp(kept[0]), storedText);
    // Read back from the directory, not taken from the case: when the case wrote no identity, the
    // one to decipher with is whatever the run left there.
    const std::string device = slurp(dir / "device-id");
    const std::string now = codec::rc4_base64_decrypt(password(device), slurp(dir / "settings.txt"));
    EXPECT_NE(now.find("<gold>200</gold>"), std::string::npos) << now;
    for (const Json& state : l.states) {
        EXPECT_EQ(state["storeNotice"].asString().rfind("stored settings unreadable: kept aside as ", 0), 0u);
    }
}

// What may be readable again is left as it is: an identity that is there but cannot be read (the session
// runs unsaved), settings that are a link (to a good document, or to nothing). Nothing is kept aside,
// nothing written over them, and the state object says the game runs on defaults.
TEST_F(StoredData, WhatMayBeReadableAgainIsLeftAlone) {
    // These rows change the directory after writeData(), which a Case cannot express, so the test
    // has no parameter and must not call GetParam().
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> plant;
    };
    const Row rows[] = {
        {"an identity that is a directory",
         [](const fs::path& d) {
             fs::remove(d / "device-id");
             fs::create_directory(d / "device-id");
         }},
        {"settings that are a link to a good document",
         [](const fs::path& d) {
             fs::rename(d / "settings.txt", d / "elsewhere");
             fs::create_symlink(d / "elsewhere", d / "settings.txt");
         }},
        {"settings that are a dangling link",
         [](const fs::path& d) {
             fs::remove(d / "settings.txt");
             fs::create_symlink(d / "nowhere", d / "settings.txt");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty directory, so links, logs and files from the row before
        // cannot affect it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeData(readableCases().front());
        row.plant(dir);
        const auto describe = [](const fs::path& p) {
            // symlink_status() does not follow links, so a link is described by its target and
            // even a dangling one can be compared. Replacing a link with a regular file of the
            // same content would therefore be noticed.
            const auto status = fs::symlink_status(p);
            return fs::is_symlink(status)     ? "-> " + fs::read_symlink(p).string()
                   : fs::is_directory(status) ? std::string("a directory")
                                              : slurp(p);
        };
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(dir)) {
            before[e.path().filename().string()] = describe(e.path());
        }
        const Launch l = launch(dir);
        ASSERT_TRUE(WIFEXITED(l.status) && WEXITSTATUS(l.status) == 0) << "status " << l.status;
        EXPECT_TRUE(keptAside(dir).empty());
        // Only names present before the run are compared, so the script, output and log that
        // launch() adds do not count. For the good link this includes "elsewhere", the document
        // behind it.
        for (const auto& [name, what] : before) {
            EXPECT_EQ(describe(dir / name), what) << name;
        }
        ASSERT_FALSE(l.states.empty());
        EXPECT_EQ(l.states.back()["storeNotice"].asString(),
                  "stored settings unreadable, running on defaults");
    }
}

INSTANTIATE_TEST_SUITE_P(Unreadable, UnreadableStoredData, ::testing::ValuesIn(unreadableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
