// The headless script runner, run as the real program, and its extension hooks in-process.
#include "ScriptRunner.h"

#include "engine/Director.h"
#include "engine/Json.h"
#include "engine/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using engine::Json;

namespace {

namespace fs = std::filesystem;

// Checks the script runner from outside and from inside. The RunnerTest cases put a script into a
// fresh temporary directory, start the built program through a shell and get back its exit code
// and its standard output split into lines, then read the files the script asked for. The
// InProcessRunner cases instead give a ScriptRunner an off-screen backend and a string stream, and
// compare the replies it writes. These share the process's one Director, so it is reset before and
// after each of them.
struct Outcome {
    int exitCode;
    std::vector<std::string> lines;
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/runner_test_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the full path, ready for a command line. The unnamed stream closes at the end of its
    // statement, so the text is in the file before a program is started on it.
    std::string write(const std::string& name, const std::string& text) {
        auto path = dir / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // The arguments go into a shell command unquoted, so a path among them must hold no spaces or
    // shell characters. Standard error goes to stderr.txt, which the next run in the same test
    // overwrites, and so stays out of the reply lines. An exit code of -1 means that popen failed
    // or that the status was no normal exit.
    Outcome run(const std::string& args) {
        std::string cmd = std::string(SLIDEMERGE_BIN) + " " + args + " 2>" + (dir / "stderr.txt").string();
        FILE* p = popen(cmd.c_str(), "r");
        Outcome r{-1, {}};
        if (!p)
            return r;
        std::string out;
        char buf[4096];
        std::size_t n;
        // Read to the end before pclose: closing the pipe early could kill a program that is still
        // writing.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            r.lines.push_back(l);
        return r;
    }

    fs::path dir;
};

TEST_F(RunnerTest, ScriptPrintsOneJsonLinePerCommandAndWritesItsFiles) {
    auto shot = (dir / "shot.png").string(), tree = (dir / "tree.json").string();
    const std::vector<std::string> lines = {"# comment lines and blank lines print nothing",
                                            "",
                                            "wait 0.5",
                                            "tap 320 480",
                                            "touch-down 10 10",
                                            "touch-move 20 20",
                                            "touch-up 20 20",
                                            "fly to the moon",
                                            "wait soon",
                                            "key menu",
                                            "screenshot " + shot,
                                            "dump-scene " + tree,
                                            "dump-state",
                                            "key back", // the demo quits on back: the run ends here
                                            "wait 1"};
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    auto script = write("s.txt", text);
    Outcome r =
        run("--headless --demo --data-dir " + (dir / "data").string() + " --seed 7 --script " + script);
    ASSERT_EQ(r.exitCode, 1) << "two commands failed";
    ASSERT_EQ(r.lines.size(), 12u);
    std::vector<Json> out;
    for (const auto& l : r.lines) {
        auto j = Json::parse(l);
        ASSERT_TRUE(j) << l;
        out.push_back(*j);
    }
    EXPECT_EQ(r.lines[0], "{\"ok\":true}");
    EXPECT_EQ(out[5]["error"].asString(), "unknown command: fly");
    EXPECT_EQ(out[5]["line"].asInt(), 8);
    EXPECT_TRUE(out[6].has("error"));
    EXPECT_EQ(out[6]["line"].asInt(), 9);
    EXPECT_EQ(out[10]["screen"].asString(), "demo");
    EXPECT_EQ(r.lines[11], "{\"ok\":true}");
    for (int i : {0, 1, 2, 3, 4, 7, 8, 9, 11})
        EXPECT_TRUE(out[std::size_t(i)]["ok"].asBool()) << r.lines[std::size_t(i)];

    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_TRUE(png);
    // The command line gave no size, so this is the size the program takes by itself.
    EXPECT_EQ(png->w, 640);
    EXPECT_EQ(png->h, 960);
    SDL_FreeSurface(png);

    std::ifstream in(tree);
    std::stringstream ss;
    ss << in.rdbuf();
    auto dump = Json::parse(ss.str());
    ASSERT_TRUE(dump);
    EXPECT_EQ((*dump)["type"].asString(), "Scene");
    // Stops the test here on an empty list, since the next statement takes the first child.
    ASSERT_GT((*dump)["children"].size(), 0u);
    const Json& layer = (*dump)["children"][0];
    for (const char* field : {"type", "tag", "z", "position", "anchor", "scale", "rotation", "opacity",
                              "visible", "color", "children"})
        EXPECT_TRUE(layer.has(field)) << field;
}

TEST_F(RunnerTest, MissingScriptIsAClearErrorWithExitCodeTwo) {
    Outcome r = run("--headless --demo --script " + (dir / "absent.txt").string());
    // Code 2 is for a run that could not start, apart from the 1 of a script whose commands
    // failed.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.lines.empty());
    std::ifstream err(dir / "stderr.txt");
    std::stringstream ss;
    ss << err.rdbuf();
    EXPECT_NE(ss.str().find("absent.txt"), std::string::npos);
}

TEST_F(RunnerTest, BadOptionsExitWithTwoAndHelpListsEveryOption) {
    EXPECT_EQ(run("--no-such-option").exitCode, 2);
    EXPECT_EQ(run("--seed minus-one --headless").exitCode, 2);
    Outcome help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    std::string text;
    for (const auto& l : help.lines)
        text += l + "\n";
    for (const char* opt : {"--headless", "--data-dir", "--seed", "--size", "--log", "--script",
                            "--resources", "--lang", "--help"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;
}

// In-process: the director on an empty scene and an off-screen surface, as the program gives them to the
// runner.
class InProcessRunner : public ::testing::Test {
protected:
    // The frame is 640 x 960 but the surface a tenth of that each way; these tests compare text,
    // not pixels.
    void SetUp() override {
        auto& d = engine::Director::instance();
        d.reset();
        d.setFrameSize({640, 960});
        backend = engine::HeadlessBackend::create(64, 96);
        ASSERT_TRUE(backend);
        d.runWithScene(engine::Scene::create());
    }
    // The backend is a member and outlives this call, so the director lets go of its scene while
    // the surface still exists.
    void TearDown() override { engine::Director::instance().reset(); }
    std::unique_ptr<engine::HeadlessBackend> backend;
};
using ScriptHooksTest = InProcessRunner;
using ScriptLinesTest = InProcessRunner;

// Game commands and state fields come through the director's hooks.
TEST_F(ScriptHooksTest, RegisteredCommandsAndStateFieldsReachTheRunner) {
    auto& d = engine::Director::instance();
    int frames = 0;
    // The arguments come without the command's name: "double-wait 3" gives one, "3", and advances
    // 6 frames. The lambda refers to the local counter, so it must not run after this test
    // returns.
    d.scriptHooks().addCommand("double-wait",
                               [&](const engine::ScriptArgs& args, engine::ScriptContext& ctx) {
                                   if (args.size() != 1)
                                       return engine::ScriptReply::fail("double-wait needs a count");
                                   int n = 2 * std::stoi(args[0]);
                                   ctx.advanceFrames(n);
                                   frames += n;
                                   return engine::ScriptReply::ok(Json::object().set("waited", n));
                               });
    d.scriptHooks().addStateProvider([](Json& state) { state.set("gold", 200); });

    d.scriptHooks().addCommand("quit", [&](const engine::ScriptArgs&, engine::ScriptContext&) {
        d.end();
        // A reply made from an empty Json is printed as a plain ok.
        return engine::ScriptReply::ok(Json());
    });

    std::ostringstream out;
    ScriptRunner runner(*backend, out);
    runner.runText("double-wait 3\ndouble-wait\ndump-state\nquit\ndump-state\n");
    // The game ending stops the script, as the program would stop.
    EXPECT_EQ(out.str(), "{\"waited\":6}\n"
                         "{\"error\":\"double-wait needs a count\",\"line\":2}\n"
                         "{\"screen\":\"Scene\",\"gold\":200}\n"
                         "{\"ok\":true}\n");
    EXPECT_EQ(frames, 6);
    // Only the 6 frames the command asked for have passed; the failed call, the dump and the quit
    // add none.
    EXPECT_EQ(d.frameCount(), 6u);
    d.reset();
}

// Lines up to the bound run as they are (NULs, a carriage return, no last newline); a longer one is one error
// reply, its length told, and the script goes on.
TEST_F(ScriptLinesTest, ALineIsRunUpToTheBoundAndRefusedPastIt) {
    const std::size_t bound = ScriptRunner::kMaxLineBytes;
    // Only the start of the reply, as the rest would repeat a name of some 4096 characters.
    const std::string unknown = "{\"error\":\"unknown command: ";
    struct Case {
        std::string text;
        std::vector<std::string> replies;
    };
    // The carriage return counts towards the bound: 4095 characters and "\r" make exactly 4096.
    // The text with a NUL is built with its length, 8, because a plain literal would end at the
    // NUL; its reply shows the NUL as an escape whose backslash JSON doubles.
    const Case cases[] = {
        {std::string(bound, 'x') + "\nwait 0", {unknown, "{\"ok\":true}"}},
        {std::string(bound, 'x'), {unknown}},
        {std::string(bound - 1, 'x') + "\r\n", {unknown}},
        {std::string(bound + 1, 'x') + "\nwait 0\n",
         {"{\"error\":\"a line of 4097 bytes, more than the 4096 a command may have: not run\",\"line\":1}",
          "{\"ok\":true}"}},
        {std::string(bound + 1, 'x'),
         {"{\"error\":\"a line of 4097 bytes, more than the 4096 a command may have: not run\",\"line\":1}"}},
        {std::string("wa\0it 0\n", 8), {"{\"error\":\"unknown command: wa\\\\x00it\",\"line\":1}"}},
        {"\n\n\nwait 0\n", {"{\"ok\":true}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12) + " (" + std::to_string(c.text.size()) + " bytes)");
        std::ostringstream out;
        ScriptRunner runner(*backend, out);
        runner.runText(c.text);
        std::istringstream lines(out.str());
        std::vector<std::string> got;
        for (std::string l; std::getline(lines, l);)
            got.push_back(l);
        // The loop below indexes both lists by the same k, so unequal lengths must stop the test
        // first.
        ASSERT_EQ(got.size(), c.replies.size()) << out.str().substr(0, 300);
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_EQ(got[k].substr(0, c.replies[k].size()), c.replies[k]);
    }
}

} // namespace
