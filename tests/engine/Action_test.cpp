// Actions: values at sample times, easing curves, composition, tags and frame animation.
#include "EngineTest.h"

#include <cmath>
#include <vector>

using namespace engine;
using enginetest::EngineTest;

namespace {

// Runs actions on nodes of a headless scene and checks positions, colours, opacity, textures and
// call-backs after exact amounts of simulated time. Time moves only when a test calls frames(n),
// in steps of 1/60 s, or frame(dt), with a step of its own, so expected values can be worked out
// by hand. A test starts an action with runAction, advances the clock, then reads the node back.
// Tests that watch an action end also check numberOfRunningActions, since a finished action must
// leave its node.
class ActionTest : public EngineTest {
protected:
    // The node goes into the scene at once because actions make no progress on a node outside it,
    // as ActionsWaitWhileTheNodeIsOffTheScene shows.
    Node::Ptr node() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
};

// One table row: prepare sets the starting state, make builds the action, and read picks the one
// number that is compared.
struct Sample {
    const char* name;
    std::function<Action::Ptr()> make;
    std::function<void(Node&)> prepare;
    std::function<float(Node&)> read;
    // Frame numbers count from the start of the action, not from the previous entry, and must
    // ascend because the loop advances by their differences.
    std::vector<std::pair<int, float>> framesToValue; // frames of 1/60 s since start -> value
};

TEST_F(ActionTest, IntervalActionsReachTheirValuesAtSampleTimes) {
    const std::vector<Sample> samples = {
        {"MoveTo x",
         [] {
             return MoveTo::create(1, {100, 50});
         },
         [](Node& n) { n.setPosition(0, 0); },
         [](Node& n) { return n.getPositionX(); },
         {{0, 0}, {15, 25}, {30, 50}, {60, 100}, {90, 100}}},
        {"MoveTo y",
         [] {
             return MoveTo::create(1, {100, 50});
         },
         [](Node& n) { n.setPosition(0, 0); },
         [](Node& n) { return n.getPositionY(); },
         {{30, 25}, {60, 50}}},
        {"MoveBy",
         [] {
             // A relative move: from x = 10, 15 of its 30 frames give 10 - 20 = -10 and the full
             // run gives -30. The sample at frame 45 checks that it does not run on past its end.
             return MoveBy::create(0.5f, {-40, 0});
         },
         [](Node& n) { n.setPosition(10, 0); },
         [](Node& n) { return n.getPositionX(); },
         {{15, -10}, {30, -30}, {45, -30}}},
        {"ScaleTo",
         [] { return ScaleTo::create(0.5f, 3); },
         [](Node& n) { n.setScale(1); },
         [](Node& n) { return n.getScaleY(); },
         {{15, 2}, {30, 3}}},
        {"RotateBy clockwise",
         [] { return RotateBy::create(1, 90); },
         [](Node& n) { n.setRotation(-10); },
         [](Node& n) { return n.getRotation(); },
         {{30, 35}, {60, 80}, {61, 80}}},
        {"FadeTo",
         [] { return FadeTo::create(1, 0); },
         [](Node& n) { n.setOpacity(255); },
         [](Node& n) { return float(n.getOpacity()); },
         {{30, 128}, {60, 0}}},
        {"TintTo green",
         [] { return TintTo::create(0.5f, 255, 0, 0); },
         [](Node& n) { n.setColor(colors::white); },
         [](Node& n) { return float(n.getColor().g); },
         {{15, 128}, {30, 0}}},
        {"TintTo red stays",
         [] { return TintTo::create(0.5f, 255, 0, 0); },
         [](Node& n) { n.setColor(colors::white); },
         [](Node& n) { return float(n.getColor().r); },
         {{15, 255}}},
        {"DelayTime changes nothing",
         [] { return DelayTime::create(0.5f); },
         [](Node& n) { n.setPosition(7, 7); },
         [](Node& n) { return n.getPositionX(); },
         {{30, 7}}},
        {"EaseSineInOut half way",
         [] {
             // A quarter of the way through, the curve gives (1 - cos(pi/4)) / 2, so x is about
             // 14.6 where a linear move would be at 25.
             return EaseSineInOut(MoveTo::create(1, {100, 0}));
         },
         [](Node& n) { n.setPosition(0, 0); },
         [](Node& n) { return n.getPositionX(); },
         {{15, 100 * (1 - std::cos(float(M_PI) / 4)) / 2}, {30, 50}, {60, 100}}},
        {"EaseBounceOut",
         [] {
             return EaseBounceOut(MoveTo::create(1, {100, 0}));
         },
         [](Node& n) { n.setPosition(0, 0); },
         [](Node& n) { return n.getPositionX(); },
         {{30, 76.5625f}, {60, 100}}},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.name);
        auto n = node();
        s.prepare(*n);
        n->runAction(s.make());
        int done = 0;
        // Samples at 15, 30 and 60 advance 15, 15 and 30 frames. An entry at 0 advances none and
        // reads the state right after runAction.
        for (auto [at, expected] : s.framesToValue) {
            frames(at - done);
            done = at;
            // The tolerance of just over 1 leaves room for byte channels: a fade from 255 to 0 is
            // at 127.5 half way, and either 127 or 128 passes.
            EXPECT_NEAR(s.read(*n), expected, 1.01f) << "after " << at << " frames";
        }
        n->removeFromParent();
    }
}

TEST(Easing, CurvesMeetTheirEndpoints) {
    for (auto curve : {ease::bounceOut, ease::sineInOut, ease::sineIn, ease::sineOut}) {
        EXPECT_NEAR(curve(0), 0, 1e-6);
        EXPECT_NEAR(curve(1), 1, 1e-6);
    }
    EXPECT_NEAR(ease::sineInOut(0.5f), 0.5f, 1e-6);
    // The bounce touches 1 at the end of each arc.
    EXPECT_NEAR(ease::bounceOut(1 / 2.75f), 1, 1e-5);
    // The second arc ends here: 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75 = 1.
    EXPECT_NEAR(ease::bounceOut(2 / 2.75f), 1, 1e-5);
    // 0.5 lies in the second arc, between the touches at about 0.364 and 0.727. This is the value
    // behind the 76.5625 expected of EaseBounceOut above.
    EXPECT_NEAR(ease::bounceOut(0.5f), 0.765625f, 1e-5);
}

TEST_F(ActionTest, SequenceRunsInOrderAndCarriesLeftOverTime) {
    auto n = node();
    std::vector<std::string> calls;
    n->runAction(Sequence::create(
        {MoveTo::create(0.5f, {100, 0}), CallFunc::create([&] { calls.push_back("a"); }),
         MoveTo::create(0.5f, {0, 0}),
         CallFuncN::create([&](Node* who) { calls.push_back(who == n.get() ? "n" : "?"); })}));
    // 0.3 s of a 0.5 s move to 100 gives 60.
    frame(0.3f);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
    EXPECT_TRUE(calls.empty());
    // 0.6 s: the first move is done, the call-back ran, and 0.1 s went to the second move.
    frame(0.3f);
    // The second move has used 0.1 s of its 0.5 s on the way from 100 to 0, hence 80. Had the
    // left-over time been lost, x would still be 100.
    EXPECT_NEAR(n->getPositionX(), 80, 1e-3);
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    frame(0.4f);
    EXPECT_NEAR(n->getPositionX(), 0, 1e-3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "n"}));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ZeroDelayCallBackRunsOnTheNextFrame) {
    auto n = node();
    int called = 0;
    n->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([&] { ++called; })}));
    // runAction must not run the call-back itself, even though the delay before it is zero.
    EXPECT_EQ(called, 0);
    frames(1);
    EXPECT_EQ(called, 1);
    frames(5);
    // Later frames must not fire it again once the sequence is over.
    EXPECT_EQ(called, 1);
}

TEST_F(ActionTest, SpawnRunsTogetherAndLastsAsLongAsTheLongest) {
    auto n = node();
    n->setOpacity(255);
    n->runAction(Spawn::create({MoveTo::create(1, {100, 0}), FadeTo::create(0.5f, 0)}));
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 50, 0.5);
    EXPECT_EQ(n->getOpacity(), 0);
    // The fade is over after its 30 frames, but the spawn counts as one action and stays until the
    // longer move ends.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatCountsAndRepeatForeverWraps) {
    auto a = node();
    a->runAction(Repeat::create(MoveBy::create(0.5f, {10, 0}), 3));
    // One and a half rounds of 10 points each: 10 + 5 = 15.
    frame(0.75f);
    EXPECT_NEAR(a->getPositionX(), 15, 1e-3);
    // This single step runs from 0.75 s to 1.75 s, over the end of the second round at 1.0 s and
    // of the third at 1.5 s. Both must count in full, and the 0.25 s beyond the end must add
    // nothing.
    frame(1.0f);
    EXPECT_NEAR(a->getPositionX(), 30, 1e-3);
    EXPECT_EQ(a->numberOfRunningActions(), 0u);

    auto b = node();
    b->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(0.25f, {10, 0}), MoveBy::create(0.25f, {-10, 0})})));
    // A cycle lasts 30 frames, so 607 frames are 20 cycles and 7 frames. Any time lost at a wrap
    // would add up over the 20 and show here.
    frames(60 * 10 + 7); // 10 s and 7/60 s: 7/15 of the way out
    EXPECT_NEAR(b->getPositionX(), 10 * 7.0f / 15, 0.05);
    // 607 + 23 = 630 frames, exactly 21 cycles.
    frames(23); // back at the start of a cycle
    EXPECT_NEAR(b->getPositionX(), 0, 0.05);
    EXPECT_EQ(b->numberOfRunningActions(), 1u);
}

TEST_F(ActionTest, TagsStopOneActionAndStopAllStopsTheRest) {
    auto n = node();
    auto blink = RepeatForever::create(
        Sequence::create({TintTo::create(0.5f, 255, 0, 0), TintTo::create(0.5f, 255, 255, 255)}));
    blink->setTag(7);
    n->runAction(blink);
    n->runAction(MoveTo::create(1, {100, 0}));
    frames(10);
    // An assertion, so that the null check after stopActionByTag cannot pass merely because the
    // tag was never found.
    ASSERT_NE(n->getActionByTag(7), nullptr);
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    // Ten frames are a third of the first tint, so a tint still running would change the colour in
    // the next ten.
    Color3B frozen = n->getColor();
    frames(10);
    EXPECT_EQ(n->getColor(), frozen);
    n->stopAllActions();
    // The move has had 20 of its 60 frames. Once stopped, nothing writes the position, so exact
    // equality is right.
    float x = n->getPositionX();
    frames(10);
    EXPECT_EQ(n->getPositionX(), x);
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsOffTheScene) {
    auto n = Node::create();
    n->runAction(MoveTo::create(1, {60, 0}));
    frames(30);
    EXPECT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    // 30 frames are half of the one-second move, so x is 30. Had the frames spent off the scene
    // counted, the move would be at 60 by now.
    frames(30);
    EXPECT_NEAR(n->getPositionX(), 30, 0.5);
}

TEST_F(ActionTest, CallBackMayRemoveItsOwnNode) {
    auto parent = node();
    // Watches the child without keeping it alive; the inner block drops the test's own pointer, so
    // expiry shows that the engine let go as well.
    std::weak_ptr<Node> watch;
    {
        auto child = Node::create();
        watch = child;
        parent->addChild(child);
        // The MoveBy after RemoveSelf means the node goes while its sequence still has an action
        // to run. The delay is 6 frames, well within the 10 that follow.
        child->runAction(
            Sequence::create({DelayTime::create(0.1f), RemoveSelf::create(), MoveBy::create(1, {5, 5})}));
    }
    frames(10);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ActionTest, FrameAnimationShowsEachFrameAndRestoresTheFirst) {
    auto& cache = director().textureCache();
    // The textures look alike on purpose: the test tells them apart by name.
    for (const char* name : {"f0", "f1", "f2", "base"})
        cache.add(name, enginetest::makeTexture(
                            4, 4,
                            [](int, int) {
                                return Color4B{9, 9, 9, 255};
                            },
                            name));
    auto s = Sprite::create("base");
    scene->addChild(s);
    s->runAction(Animate::create(Animation::create({"f0", "f1", "f2"}, 0.1f, true)));
    std::vector<std::string> shown;
    // Starting at 0.05 s puts the samples at 0.05, 0.15, 0.25 and 0.35 s: the middle of each 0.1 s
    // frame, away from rounding at the boundaries, then past the end at 0.3 s, where the sprite
    // has its own texture back.
    frame(0.05f);
    shown.push_back(s->getTexture()->name());
    for (int i = 0; i < 3; ++i) {
        frame(0.1f);
        shown.push_back(s->getTexture()->name());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"f0", "f1", "f2", "base"}));
}

} // namespace
