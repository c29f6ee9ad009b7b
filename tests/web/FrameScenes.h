// The frames the browser tests draw twice, natively and as wasm32, to compare them picture to picture: the
// title, or a board at rest dealt from a fixed seed, each after two seconds of play.
#pragma once

#include "AlertLayer.h"
#include "GameFixture.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "ModeSelect.h"
#include "rules/Random.h"

#include <cstring>

namespace webframes {

constexpr int kWidth = 640, kHeight = 1136;
constexpr int kBoardSeed = 4242;

enum class Scene { Title, Board };

// "title" or "board"; false for anything else.
inline bool sceneNamed(const char* name, Scene& scene) {
    if (std::strcmp(name, "title") != 0 && std::strcmp(name, "board") != 0)
        return false;
    scene = std::strcmp(name, "board") == 0 ? Scene::Board : Scene::Title;
    return true;
}

// The director's renderer must be set, the frame of kWidth x kHeight. The settings are a returning
// player's (no tutorial, no first-time hints); the scene is entered and played for two seconds (the
// title's entrance and the board's deal have ended) by `frames(n)`, which runs n frames of 1/60 s.
template <class Frames> void play(Scene scene, bool english, Frames&& frames) {
    testsupport::GameFixture::host();
    auto* store = VantorUserDefault_android::sharedUserDefault();
    store->setBoolForKey("newbee", false);
    for (const char* flag : {"firstBall", "firstAlienMerge", "firstLarge", "first100", "firstDazhao",
                             "firstBuyDazhao", "alreadyHaveRobot"})
        store->setBoolForKey(flag, true);
    store->setBoolForKey("g1_ingame", false);
    store->flush();
    auto& d = engine::Director::instance();
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    auto* gm = GameManager::sharedGameManager();
    gm->popups.clear();
    gm->gameMode = 1;
    gm->setAlertPresenter(&AlertLayer::present);
    gm->isEnglish = english;
    gm->detectDevice();
    rules::Random::shared().setRunSeed(kBoardSeed);
    d.runWithScene(scene == Scene::Board ? HelloWorld::scene() : ModeSelect::scene());
    frames(121);
}

} // namespace webframes
