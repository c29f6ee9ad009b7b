// The engine demo shown until the game's own application is wired into main: sprites with actions,
// labels, a menu with a toggle, particles and touch feedback, all from textures made in code.
#pragma once

#include "engine/Application.h"
#include "engine/Layer.h"

class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The demo scene (named "demo"); textures it needs are made on first use.
    static engine::Scene::Ptr scene();
};
