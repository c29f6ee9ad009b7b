// Whole games through the real board screen, driven by the headless runner's board commands as a
// script would: a new deal from the title, greedy slides, the special power with rotations when the
// meter is full, the results, and back to the title. After every move the model keeps the board
// invariants, every cell's view stands on its cell, and the saved game is the game; between games
// the title holds the same number of nodes, actions, timers and key handlers (nothing piles up).
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "BoardInvariants.h"
#include "BoardScriptCommands.h"
#include "FakeHost.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "rules/Bots.h"
#include "rules/GameRules.h"
#include "rules/MemorySettings.h"
#include "rules/Random.h"

namespace {

// The settings in memory; the game's other questions get the empty text.
std::shared_ptr<testsupport::FakeHost> memoryHost() {
    auto host = std::make_shared<testsupport::FakeHost>();
    host->id = "soak-device";
    host->records = false;
    host->strings = {{"c2d_get_game_language", "en"},
                     {"c2d_get_game_version", ""},
                     {"c2d_get_game_code", ""},
                     {"c2d_get_umeng_channel", ""}};
    return host;
}

class Context final : public engine::ScriptContext {
public:
    explicit Context(engine::HeadlessBackend& b) : backend(b) {}
    void advanceFrames(int n) override { backend.advance(n); }
    void touchDown(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchBegan(id, p);
    }
    void touchMove(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchMoved(id, p);
    }
    void touchUp(engine::Vec2 p, int id) override {
        engine::Director::instance().touchDispatcher().touchEnded(id, p);
    }
    void key(engine::Key k) override { engine::Director::instance().keypadDispatcher().dispatch(k); }
    bool saveScreenshot(const std::string&) override { return false; }
    int line() const override { return 0; }
    engine::HeadlessBackend& backend;
};

int countNodes(const engine::Node& node) {
    int n = 1;
    for (const auto& child : node.getChildren()) {
        n += countNodes(*child);
    }
    return n;
}

// What stays behind on the title between games.
struct Residue {
    int nodes = 0;
    std::size_t actions = 0;
    std::size_t timers = 0;
    std::size_t keyHandlers = 0;
    bool operator==(const Residue&) const = default;
};

std::string describe(const Residue& r) {
    return std::to_string(r.nodes) + " nodes, " + std::to_string(r.actions) + " actions, " +
           std::to_string(r.timers) + " timers, " + std::to_string(r.keyHandlers) + " key handlers";
}

class ScreenSoak : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::Log::setSink([](std::string_view) {});
        host::installHost(memoryHost());
        auto& d = engine::Director::instance();
        d.files().setSearchPaths(AppDelegate::resourceSearchPaths("", ""));
        IMG_Init(IMG_INIT_PNG);
        d.setFrameSize({640, 960});
        backend = engine::HeadlessBackend::create(64, 96).release();
        ASSERT_NE(backend, nullptr);
        backend->setDrawEveryFrame(false); // as the runner does: frames update, pictures only on demand
        ASSERT_TRUE(d.runApplication(std::make_unique<AppDelegate>()));
        services::setLogSink([](std::string_view) {});
        engine::Log::setSink([](std::string_view) {});
        BoardScriptCommands::install(d.scriptHooks());
        backend->advance(10);
    }
    static void TearDownTestSuite() {
        engine::Director::instance().reset();
        delete backend; // NOLINT: the suite's backend, made in SetUpTestSuite
        backend = nullptr;
        IMG_Quit();
        engine::Log::setSink({});
        services::setLogSink({});
    }

    engine::ScriptReply run(std::vector<std::string> words) {
        Context ctx(*backend);
        return BoardScriptCommands::run(words, ctx);
    }

    Residue residueOnTitle() {
        auto& d = engine::Director::instance();
        backend->advance(120);
        return {countNodes(*d.getRunningScene()), d.actionManager().size(), d.scheduler().timerCount(),
                d.keypadDispatcher().size()};
    }

    // The screen's views: one per cell but holes, each standing on its cell.
    static std::string viewProblem(const HelloWorld& screen) {
        const rules::GameRules& rules = screen.inspect().rules();
        for (int i = 0; i < rules::CELL_COUNT; ++i) {
            engine::Node* view = screen.inspect().view().viewNode(rules.itemView(i));
            if (view == nullptr) {
                return "no view for cell " + std::to_string(i);
            }
            const rules::Point want = rules::getPositionFromIDX(i);
            const engine::Vec2 at = view->getPosition();
            if (std::fabs(at.x - want.x) > 0.01f || std::fabs(at.y - want.y) > 0.01f) {
                return "view of cell " + std::to_string(i) + " is off its cell";
            }
        }
        return {};
    }

    // One whole game from the title; returns the number of moves made.
    int playOneGame(int game) {
        EXPECT_FALSE(run({"start", "board"}).failed());
        HelloWorld* screen = HelloWorld::running();
        if (screen == nullptr) {
            ADD_FAILURE() << "no board";
            return 0;
        }
        EXPECT_TRUE(BoardScriptCommands::settle(*std::make_unique<Context>(*backend)));
        EXPECT_EQ(screen->inspect().board().stepSpend, 0) << "game " << game << " is not a new deal";
        // The screen deals from the clock; for a run that repeats, deal again from a fixed seed.
        {
            rules::MemorySettings scratch;
            rules::NullViewEffects quiet;
            rules::Random::shared().seed(game);
            rules::GameRules deal(scratch, quiet, rules::Random::shared());
            deal.initProfile();
            std::string cells;
            for (const rules::ItemId v : deal.board().cells) {
                cells += (cells.empty() ? "" : ",") + std::to_string(v);
            }
            EXPECT_FALSE(run({"set-cells", cells}).failed());
            EXPECT_FALSE(run({"reseed", std::to_string(1000 + game)}).failed());
        }
        auto& store = *VantorUserDefault_android::sharedUserDefault();
        rules::BotRandom bot(static_cast<uint64_t>(game) + 1);
        int moves = 0;
        for (int command = 0; command < 1500 && !screen->inspect().rules().gameEnded(); ++command) {
            const rules::Board& b = screen->inspect().board();
            const int spentBefore = b.stepSpend;
            engine::ScriptReply reply;
            if (b.moveMode == 4) {
                ++rotations;
                reply = run({"rotate", bot.next() % 2 ? "row" : "col", std::to_string(bot.next() % 6),
                             std::to_string(static_cast<int>(bot.next() % 11) - 5)});
            } else if (b.dazhaoPercent == 100 && !b.dazhaoying) {
                reply = run({"button", "power"});
                ++powers;
            } else {
                const rules::GridPoint g = rules::chooseGreedySlide(b, bot);
                if (g.column < 0) {
                    // Every line under a bubble: shuffle, confirmed.
                    reply = run({"button", "shuffle"});
                    if (!reply.failed()) {
                        reply = run({"close-popup"});
                    }
                } else {
                    reply = run({"slide", std::to_string(static_cast<int>(g.column)),
                                 std::to_string(static_cast<int>(g.row))});
                }
            }
            const std::string where = "game " + std::to_string(game) + " move " + std::to_string(moves);
            if (reply.failed()) {
                ADD_FAILURE() << where << ": " << reply.error;
                return moves;
            }
            if (!GameManager::sharedGameManager()->popups.empty() && !screen->inspect().rules().gameEnded()) {
                run({"close-popup"}); // a one-time hint or the collection detail
                BoardScriptCommands::settle(*std::make_unique<Context>(*backend));
            }
            if (b.stepSpend == spentBefore) {
                continue; // nothing was committed
            }
            ++moves;
            std::vector<std::string> problems = {
                hardening::cellProblem(b),
                hardening::savedProblem(b, store, screen->inspect().rules().prefix())};
            if (!screen->inspect().rules().gameEnded()) {
                problems.push_back(hardening::counterProblem(b));
                problems.push_back(viewProblem(*screen));
                if (!b.dazhaoying) {
                    problems.push_back(hardening::robotProblem(b));
                }
            }
            for (const std::string& p : problems) {
                if (!p.empty()) {
                    ADD_FAILURE() << where << ": " << p;
                    return moves;
                }
            }
        }
        EXPECT_TRUE(screen->inspect().rules().gameEnded()) << "game " << game << " did not end";
        EXPECT_FALSE(store.getBoolForKey(screen->inspect().rules().prefix() + "ingame", true));
        BoardScriptCommands::settle(*std::make_unique<Context>(*backend)); // the results' tally
        EXPECT_FALSE(run({"start", "title"}).failed());
        return moves;
    }

    static engine::HeadlessBackend* backend;
    int powers = 0;
    int rotations = 0;
};

engine::HeadlessBackend* ScreenSoak::backend = nullptr;

TEST_F(ScreenSoak, TwentyWholeGamesLeaveNothingBehind) {
    ASSERT_FALSE(run({"set-setting", "newbee", "bool", "false"}).failed());
    std::optional<Residue> first;
    int moves = 0;
    for (int game = 1; game <= 20 && !HasFailure(); ++game) {
        moves += playOneGame(game);
        const Residue now = residueOnTitle();
        // The first game loads what later ones reuse; from then on the title must look the same.
        if (game == 2) {
            first = now;
        } else if (first) {
            EXPECT_EQ(now, *first) << "after game " << game << ": " << describe(now) << " against "
                                   << describe(*first);
        }
    }
    std::printf("%d moves in 20 games, the power fired %d times, %d rotations\n", moves, powers, rotations);
    EXPECT_GT(powers, 0);
}

} // namespace
