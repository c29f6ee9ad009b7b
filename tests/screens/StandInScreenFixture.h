#pragma once

#include "GameFixture.h"

#include "engine/Layer.h"

#include <memory>
#include <string>

// Stands in for the board screen: a layer-wide touch handler that counts the touches reaching it.
class TouchProbe : public engine::Layer {
public:
    static std::shared_ptr<TouchProbe> create();
    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    int began = 0;
};

// The results, collection and tutorial tests: the shared headless game (frames only update, nothing is
// drawn), sound on and the keys these screens read set to known values; the host's calls start empty. Adds
// the board stand-in above, and a tap that steps one frame.
class StandInScreenTest : public testsupport::GameFixture {
protected:
    void SetUp() override;

    static testsupport::FakeHost& hostCalls() { return host(); }
    static VantorUserDefault_android& settings() { return store(); }

    // A running scene whose only child is a board stand-in; returns the stand-in.
    TouchProbe& runBoardScene();
    // A touch at the point (or the node's centre), then one frame.
    void tap(engine::Vec2 windowPoint);
    void tap(engine::Node* node);

    void clearSounds() { markSounds(); }
    void setEnglish(bool english) { gm().isEnglish = english; }
};
