// The game as main() starts it headless, for the frame benchmarks: one place for the start, the board at
// rest and the cascade they all measure.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "AppDelegate.h"
#include "HelloWorldScene.h"
#include "MemoryHost.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace benchgame {

[[noreturn]] inline void giveUp(const char* who, const char* why) {
    std::fprintf(stderr, "%s: %s\n", who, why);
    std::exit(1);
}

// Logs silent, an in-memory host, the game's assets and a logical window of the given size; then the
// caller makes its backends and calls start().
inline void prepare(engine::Size frame) {
    engine::Log::setSink([](std::string_view) {});
    host::installHost(std::make_shared<support::MemoryHost>("bench-device"));
    auto& d = engine::Director::instance();
    d.files().setSearchPaths({SLIDEMERGE_RESOURCES_DIR});
    d.setFrameSize(frame);
}

inline void start(const char* who) {
    if (!engine::Director::instance().runApplication(std::make_unique<AppDelegate>()))
        giveUp(who, "the game did not start");
    services::setLogSink([](std::string_view) {});
    engine::Log::setSink([](std::string_view) {});
}

// A new board with no tutorial and every one-time hint seen (their pop-ups animate and would stop a
// cascade), run until it is at rest: advance(2) after the scene change, then step() until idle.
inline HelloWorld& boardAtRest(const char* who, const std::function<void(int)>& advance,
                               const std::function<void()>& step) {
    auto* settings = VantorUserDefault_android::sharedUserDefault();
    settings->setBoolForKey("newbee", false);
    for (const char* hint : {"firstBall", "firstAlienMerge", "firstLarge", "alreadyHaveRobot", "first100",
                             "firstDazhao", "firstBuyDazhao"})
        settings->setBoolForKey(hint, true);
    engine::Director::instance().replaceScene(HelloWorld::scene());
    advance(2);
    HelloWorld* board = HelloWorld::running();
    if (board == nullptr)
        giveUp(who, "no board");
    for (int i = 0; i < 600 && !board->inspect().isIdle(); ++i)
        step();
    return *board;
}

// A board whose next slide sets off merges of b4 (the top item b5 flies off as a tool, with particles),
// of merged robots (ddd, the same), of a4 and of balls, and the drop passes after them; step() runs the
// frame between the redraw and the slide.
inline void startCascade(HelloWorld& board, const std::function<void()>& step) {
    static const int cells[36] = {12, 12, 12, 1,  9,  10, //
                                  21, 21, 21, 10, 1,  9,  //
                                  3,  3,  3,  9,  10, 1,  //
                                  14, 14, 14, 1,  9,  10, //
                                  0,  1,  9,  10, 0,  1,  //
                                  9,  10, 0,  1,  9,  -1};
    board.changeModel([](rules::Board& b) { std::copy(std::begin(cells), std::end(cells), b.cells.begin()); },
                      HelloWorld::Redraw::Screen);
    step();
    const engine::Vec2 from = board.inspect().cellCentreInWindow(4, 5);
    auto& touches = engine::Director::instance().touchDispatcher();
    touches.touchBegan(0, from);
    touches.touchMoved(0, {from.x + 60, from.y});
    touches.touchEnded(0, {from.x + 60, from.y});
}

} // namespace benchgame
