/*
 * Replaces the running scene with a new title or board; the title route empties the pop-up stack
 * first.
 */
#include "SceneNavigator.h"

#include "GameManager.h"
#include "HelloWorldScene.h"
#include "ModeSelect.h"
#include "engine/Director.h"

void SceneNavigator::toTitle() {
    GameManager::sharedGameManager()->popups.clear();
    engine::Director::instance().replaceScene(ModeSelect::scene());
}

void SceneNavigator::toBoard() {
    engine::Director::instance().replaceScene(HelloWorld::scene());
}
