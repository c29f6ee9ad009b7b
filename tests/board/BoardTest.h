/*
 * Drives the real game from a test: text commands go through the script runner, while raw touches
 * and keys go straight to the engine's dispatchers. Both act through one context, whose frames
 * come from the headless backend that the fixture starts. Each test begins with a newly dealt
 * board, fixed settings and an empty sound and alert record. Reading a state object empties that
 * record, so a test has to keep the object it wants to examine.
 */
#pragma once

// Shared set-up of the board tests: the shared headless game on a half-size surface, the runner's board
// commands, and a fixture that starts a fresh board on a known board.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BoardScriptCommands.h"
#include "GameFixture.h"
#include "HelloWorldScene.h"
#include "engine/Json.h"
#include "engine/ScriptHooks.h"

namespace boardtest {

// Real touch and key events into the engine, frames on the virtual clock.
class Context : public engine::ScriptContext {
public:
    // Borrowed from the fixture; it must be set before frames are advanced or a screenshot is
    // saved, since both dereference it.
    engine::HeadlessBackend* backend = nullptr;

    void advanceFrames(int n) override { backend->advance(n); }
    void touchDown(engine::Vec2 p, int id = 0) override {
        engine::Director::instance().touchDispatcher().touchBegan(id, p);
    }
    void touchMove(engine::Vec2 p, int id = 0) override {
        engine::Director::instance().touchDispatcher().touchMoved(id, p);
    }
    void touchUp(engine::Vec2 p, int id = 0) override {
        engine::Director::instance().touchDispatcher().touchEnded(id, p);
    }
    void key(engine::Key k) override { engine::Director::instance().keypadDispatcher().dispatch(k); }
    // Renders first, so that the picture shows changes made since the last frame.
    bool saveScreenshot(const std::string& path) override {
        engine::Director::instance().render();
        return backend->savePng(path);
    }
    int line() const override { return 0; }
};

// Words of a command line.
inline std::vector<std::string> words(const std::string& line) {
    // Splits on runs of white space without any quoting, so one argument cannot contain a space; a
    // blank line gives no words.
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// A board of collection items (they never group) around one empty cell, with the given overrides.
inline std::string quietCells(int emptyIndex, const std::vector<std::pair<int, int>>& overrides = {}) {
    // Indices run row by row, six to a row: column 2, row 4 is 4 * 6 + 2 = 26. The filler runs
    // from 30 to 38, so index 26 gets 30 + 26 % 9 = 38. Overrides are written last and therefore
    // win, even over the empty cell.
    std::vector<int> cells(36);
    for (int i = 0; i < 36; ++i)
        cells[static_cast<size_t>(i)] = 30 + i % 9;
    cells[static_cast<size_t>(emptyIndex)] = -1;
    for (auto [i, v] : overrides)
        cells[static_cast<size_t>(i)] = v;
    std::string text;
    for (int i = 0; i < 36; ++i)
        text += (i ? "," : "") + std::to_string(cells[static_cast<size_t>(i)]);
    return text;
}

class BoardTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        // The game has to be started before its backend is handed to the context and before any
        // command runs.
        start({.surfaceWidth = 320, .surfaceHeight = 568});
        ctx.backend = &backend();
        BoardScriptCommands::install(engine::Director::instance().scriptHooks());
        auto* store = &GameFixture::store();
        store->setBoolForKey("newbee", false);
        store->setBoolForKey("soundOn", true);
        for (const char* flag : {"firstBall", "firstAlienMerge", "firstLarge", "first100", "firstDazhao",
                                 "firstBuyDazhao", "alreadyHaveRobot"})
            store->setBoolForKey(flag, true);
        // These settings are written before the board starts, so that it deals a new game instead
        // of resuming one.
        store->setBoolForKey("g1_ingame", false);
        store->setIntegerForKey("bigOnes", 0);
        store->flush();
        cmdOk("start board");
        store->setIntegerForKey("gold", 200);
        store->flush();
        // Gold was written straight to the store after the board was built, so the HUD is redrawn
        // to show it.
        board()->changeModel({}, HelloWorld::Redraw::Hud);
        // Discards the sounds and alerts of the set-up, so that a test's first state lists only
        // its own.
        state();
    }

    // Looked up on each call, because a test may start the board again and replace the screen.
    HelloWorld* board() const { return HelloWorld::running(); }

    // Runs a command; fails the test when it is refused.
    engine::Json cmdOk(const std::string& line) {
        engine::ScriptReply reply = BoardScriptCommands::run(words(line), ctx);
        // A refusal is recorded but does not stop the test; the fatal form cannot be used in a
        // function that returns a value.
        EXPECT_FALSE(reply.failed()) << line << ": " << reply.error;
        return reply.json;
    }
    engine::ScriptReply cmd(const std::string& line) { return BoardScriptCommands::run(words(line), ctx); }
    engine::Json state() { return BoardScriptCommands::stateObject(); }
    void tap(std::optional<engine::Vec2> p) {
        // A missing point ends only this helper; the calling test carries on.
        ASSERT_TRUE(p.has_value());
        ctx.touchDown(*p);
        ctx.touchUp(*p);
    }
    void setCells(int emptyIndex, const std::vector<std::pair<int, int>>& overrides = {}) {
        cmdOk("set-cells " + quietCells(emptyIndex, overrides));
    }
    void shot(const std::string& name) {
        std::filesystem::create_directories(BOARD_SHOTS_DIR);
        ctx.saveScreenshot(std::string(BOARD_SHOTS_DIR) + "/" + name + ".png");
    }
    static std::string popupAt(const engine::Json& s, std::size_t i) { return s["popups"][i].asString(); }
    static std::vector<int> ints(const engine::Json& array) {
        std::vector<int> out;
        for (std::size_t i = 0; i < array.size(); ++i)
            out.push_back(array[i].asInt());
        return out;
    }

    Context ctx;
};

} // namespace boardtest
