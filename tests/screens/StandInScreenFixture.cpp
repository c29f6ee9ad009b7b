/*
 * Supplies the touch-counting layer and the reset that runs before each test. SetUp() starts the
 * game first, then writes the settings, and clears the recorded calls and sounds last, so a test
 * counts only what it causes itself.
 */
#include "StandInScreenFixture.h"

std::shared_ptr<TouchProbe> TouchProbe::create() {
    return engine::makeNode<TouchProbe>();
}

bool TouchProbe::init() {
    if (!engine::Layer::init())
        return false;
    setTouchEnabled(true);
    return true;
}

void TouchProbe::onTouchesBegan(const engine::TouchSet& touches) {
    // Adds the size of the set, so two fingers landing together count as 2.
    began += static_cast<int>(touches.size());
}

void StandInScreenTest::SetUp() {
    start({.drawEveryFrame = false});
    gm().gameMode = 1;
    setEnglish(true);

    auto& s = settings();
    s.setBoolForKey("soundOn", true);
    s.setIntegerForKey("gold", 0);
    s.setIntegerForKey("gameCount", 0);
    s.setBoolForKey("alreadyComment", false);
    s.setIntegerForKey("g1_score", 0);
    s.setIntegerForKey("g1_hiscore", 0);
    s.setIntegerForKey("bigGot", 0);
    s.setIntegerForKey("bigOnes", 0);
    s.setBoolForKey("newbee", true);
    s.flush();
    hostCalls().calls.clear();
    clearSounds();
}

TouchProbe& StandInScreenTest::runBoardScene() {
    auto scene = engine::Scene::create();
    auto probe = TouchProbe::create();
    scene->addChild(probe);
    run(scene);
    // The scene's child list keeps the layer alive, so the reference is good only while that scene
    // exists.
    return *probe;
}

void StandInScreenTest::tap(engine::Vec2 p) {
    touch(p);
    frames(1);
}

void StandInScreenTest::tap(engine::Node* node) {
    // On null this leaves only the helper; the calling test goes on after the failure.
    ASSERT_NE(node, nullptr);
    tap(centreOf(node));
}
