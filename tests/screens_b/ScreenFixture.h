#pragma once

#include "HostCalls.h"
#include "VantorUserDefault_android.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A host that keeps the settings text in memory and records the calls the screens make.
class MemoryHost : public host::HostCalls {
public:
    std::optional<std::string> stored;
    std::vector<std::string> calls;

    std::optional<std::string> callString(const char* method, host::Charset) override;
    bool callVoid(const char* method) override;
    bool callVoidString(const char* method, const std::string& argument) override;
    bool callVoidStringString(const char* method, const std::string& a, const std::string& b) override;
    std::optional<int> callInt(const char* method) override;

    // Arguments of the calls to one method, in order.
    std::vector<std::string> argumentsOf(const std::string& method) const;
};

// Stands in for the board screen: a layer-wide touch handler that counts the touches reaching it.
class TouchProbe : public engine::Layer {
public:
    static std::shared_ptr<TouchProbe> create();
    bool init() override;
    void onTouchesBegan(const engine::TouchSet& touches) override;
    int began = 0;
};

// One process-wide host and store; every test starts from a fresh engine, a 640 x 1136 window, an empty
// pop-up stack, sound on and the keys these screens read set to known values.
class ScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static MemoryHost& hostCalls();
    static VantorUserDefault_android& settings();

    // A running scene whose only child is a board stand-in; returns the stand-in.
    TouchProbe& runBoardScene();
    // Frames of 1/60 s.
    void frames(int n);
    void seconds(float s);
    void tap(engine::Vec2 windowPoint);
    void tap(engine::Node* node); // its centre
    static engine::Vec2 centreOf(engine::Node* node);

    // Effects played since the test began, by file name ("18_sound.mp3").
    int soundCount(const std::string& file) const;
    void clearSounds();
    void setEnglish(bool english);

    // A sprite whose image is the file, searched depth first under root; null when none.
    static engine::Sprite* findSprite(engine::Node* root, const std::string& image);
    static int countSprites(engine::Node* root, const std::string& image);

private:
    std::size_t soundsBase_ = 0;
};
