// The order of work inside one frame, timers, pause, and scene replacement at the next frame.
#include "EngineTest.h"

#include <string>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

using TimingTest = EngineTest;

// Both actions run before any timer, so "action 2", due at 0.9, is logged ahead of the timer due
// at 0.3. Between the actions it is the order of the runAction calls that counts: second is the
// earlier child of the scene, yet its action comes later. The two timers due at 0.7 tie, and the
// one registered first wins, although another node owns the other.
TEST_F(TimingTest, ActionsAdvanceInStartOrderThenTimersRunByDueTime) {
    std::vector<std::string> order;
    auto first = Node::create(), second = Node::create();
    // second joins the scene before first, but first's action starts first.
    scene->addChild(second);
    scene->addChild(first);
    first->scheduleOnce([&] { order.push_back("timer 0.7 a"); }, 0.7f);
    first->runAction(
        Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { order.push_back("action 1"); })}));
    second->scheduleOnce([&] { order.push_back("timer 0.3"); }, 0.3f);
    second->runAction(
        Sequence::create({DelayTime::create(0.9f), CallFunc::create([&] { order.push_back("action 2"); })}));
    second->scheduleOnce([&] { order.push_back("timer 0.7 b"); }, 0.7f);
    first->scheduleOnce([&] { order.push_back("timer 2"); }, 2.0f);

    // One long frame holds all of them but the last timer.
    frame(1.0f);
    EXPECT_EQ(order,
              (std::vector<std::string>{"action 1", "action 2", "timer 0.3", "timer 0.7 a", "timer 0.7 b"}));
    // The clock now stands at exactly 2.0, so a timer fires when its due time is reached, not just
    // when it is passed.
    frame(1.0f);
    EXPECT_EQ(order.back(), "timer 2");
}

TEST_F(TimingTest, TimersFireOnTheFrameTheyFallDueAndCanBeStopped) {
    auto n = Node::create();
    scene->addChild(n);
    int once = 0, ticks = 0, stopped = 0;
    n->scheduleOnce([&] { ++once; }, 0.5f);
    TimerId every = n->schedule([&](float) { ++ticks; }, 0.25f);
    TimerId never = n->scheduleOnce([&] { ++stopped; }, 0.1f);
    n->unschedule(never);
    // A step is a sixtieth of a second, as the 30 frames for half a move in the pause test show.
    // After 29 steps about 0.483 s have gone, just short of 0.5; the 30th step reaches it. The
    // repeating timer has then fired on steps 15 and 30, which gives two ticks.
    frames(29);
    EXPECT_EQ(once, 0);
    frames(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(ticks, 2);
    n->unschedule(every);
    // Another full second would hold four more ticks and would show a one-shot timer that fired
    // again. It also takes the cancelled 0.1 s timer far past its due time.
    frames(60);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(stopped, 0);
}

TEST_F(TimingTest, PerFrameUpdateGetsTheFrameTimeUntilUnscheduled) {
    struct Ticker : Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    auto t = makeNode<Ticker>();
    scene->addChild(t);
    t->scheduleUpdate();
    frame(0.02f);
    frame(0.03f);
    t->unscheduleUpdate();
    frame(0.04f);
    // The 0.04 frame must leave no entry. A wrong size ends the test here, so the index below
    // stays inside the vector.
    ASSERT_EQ(t->dts.size(), 2u);
    EXPECT_FLOAT_EQ(t->dts[1], 0.03f);
}

TEST_F(TimingTest, PauseFreezesTimeButKeepsDrawing) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(1, {60, 0}));
    int fired = 0;
    n->scheduleOnce([&] { ++fired; }, 0.1f);
    director().pause();
    // Half a second passes while paused, well beyond the 0.1 s timer. The frame counter still goes
    // up, which sets pause apart from stopAnimation.
    frames(30);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(director().frameCount(), 30u);
    director().resume();
    frames(30);
    // Half of a one-second move to 60 is 30. Had the paused frames counted as well, the node would
    // already be at 60.
    EXPECT_NEAR(n->getPositionX(), 30, 0.5);
    EXPECT_EQ(fired, 1);
}

struct SceneLog : EngineTest {
    std::vector<std::string> log; // outlives the scenes, which leave in TearDown
};

TEST_F(SceneLog, ReplacingTheSceneFromItsOwnCallBackSwapsAtTheNextFrame) {
    struct Probe : Layer {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void onEnter() override {
            Layer::onEnter();
            log->push_back(name + " enter");
        }
        void onExit() override {
            log->push_back(name + " exit");
            Layer::onExit();
        }
    };
    auto oldLayer = makeNode<Probe>();
    oldLayer->log = &log;
    oldLayer->name = "old";
    scene->addChild(oldLayer);
    auto next = Scene::create();
    auto newLayer = makeNode<Probe>();
    newLayer->log = &log;
    newLayer->name = "new";
    next->addChild(newLayer);
    // A weak pointer watches the old scene without keeping it alive, so the test can tell when the
    // last owner lets go.
    std::weak_ptr<Scene> oldScene = scene;

    Scene::Ptr seenLater;
    oldLayer->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([this, next] {
                                              director().replaceScene(next);
                                              // Still the old one for the rest of this frame.
                                              log.push_back(
                                                  director().getRunningScene() == scene ? "still old" : "?");
                                          })}));
    // Timers run after actions within a frame, so this one looks at the running scene after
    // replaceScene was called in the same frame.
    oldLayer->scheduleOnce([&] { seenLater = director().getRunningScene(); }, 0.1f);
    // The test gives up its own references here, so that the lifetime of both scenes depends on
    // the scene tree, the director and the pending callback.
    oldLayer.reset();
    next.reset();
    newLayer.reset();

    // Six steps make 0.1 s, the frame in which both the delay and the timer fall due.
    frames(6);
    EXPECT_EQ(seenLater, scene);
    seenLater.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"old enter", "still old"}));
    // The fixture's reference goes last, because the callback and the check above still compare
    // against it. If it or seenLater were kept, the old scene could not expire.
    scene.reset();
    frames(1);
    // The old layer leaves before the new one enters, so the two are not active together.
    EXPECT_EQ(log, (std::vector<std::string>{"old enter", "still old", "old exit", "new enter"}));
    EXPECT_TRUE(oldScene.expired());
    ASSERT_TRUE(director().getRunningScene());
    EXPECT_EQ(director().getRunningScene()->getChildrenCount(), 1u);
}

TEST_F(TimingTest, StoppedAnimationRunsNoFrames) {
    auto n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, {60, 0}));
    director().stopAnimation();
    frames(30);
    // Unlike pause, a stopped animation does not even count frames. The move then starts from zero
    // and covers 30 of its 60 units.
    EXPECT_EQ(director().frameCount(), 0u);
    EXPECT_EQ(n->getPositionX(), 0);
    director().startAnimation();
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30, 0.5);
}

} // namespace
