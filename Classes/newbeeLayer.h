#pragma once

#include "PopupInfo.h"
#include "Tags.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

#include <cstdint>
#include <memory>
#include <optional>

// The tutorial over the board during the first game: an introduction box, three guided slides (a highlight,
// an animated hand, a caption), then a closing box whose OK sets "newbee" false and removes the layer.
// Its touch filter lets through to the board only the one cell the current step asks for.
//
// The board creates it in reloadUI when "newbee" is set, sets boardCenter to its board image's position and
// adds it at z-order 10000 with tag kTag. Each spent step advances it: step 3 -> step4(), else 2 -> step3(),
// else 1 -> step2(). It is not a pop-up: it never goes on popups and dims nothing.
class newbeeLayer : public engine::Layer {
public:
    using Ptr = std::shared_ptr<newbeeLayer>;

    static constexpr int kTag = tags::kTutorial;
    static constexpr int kZOrderOnBoard = 10000;
    // tutorialStep values.
    static constexpr std::int32_t kIntroBox = 0;
    static constexpr std::int32_t kClosingBox = 4;
    static constexpr std::int32_t kFinished = 5;

    struct Cell {
        int column = 0;
        int row = 0;
        bool operator==(const Cell&) const = default;
    };

    static Ptr create();

    bool init() override;

    // OK on either box (the closing box's button has tag 1).
    void on_click(engine::Node* sender);
    // Guided step 2, guided step 3, the closing box; each sets tutorialStep first.
    void step2();
    void step3();
    void step4();

    // The touch filter.
    bool onTouchBegan(engine::Touch& touch) override;
    const char* typeName() const override { return "newbeeLayer"; }

    // The board cell under a point of the board screen, or nullopt outside the board. The board's right and
    // top edges lie outside (a point on them would give column 6 or row -1).
    static std::optional<Cell> cellAt(engine::Vec2 location, engine::Vec2 boardCenter, bool hdLayout);
    // The one cell the step lets through (steps 1 to 3), else nullopt.
    static std::optional<Cell> cellLetThrough(std::int32_t step);
    // Whether the filter lets a touch at this point reach the board.
    bool letsThrough(engine::Vec2 location) const;
    // A touch the guided step does not ask for: the highlight gives a short shake and the hand starts its
    // slide again at once, so the player sees where to drag instead of nothing happening.
    void nudge();

    engine::Vec2 boardCenter;
    std::int32_t tutorialStep = kIntroBox;

    std::int32_t getTutorialStep() const { return tutorialStep; }
    void setBoardCenter(engine::Vec2 center) { boardCenter = center; }
    // The OK button of the introduction or closing box, in window points; nullopt during the guided steps.
    std::optional<PopupInfo::WindowPoint> okButtonInWindow() const;
    // The current box (steps 0 and 4) or highlight (steps 1 to 3), and the caption panel (steps 1 to 3).
    engine::Sprite* currentBox() const { return box_.lock().get(); }
    engine::Sprite* captionPanel() const { return caption_.lock().get(); }

private:
    void showBox(const char* textStem, bool closing);
    void showGuidedStep(int step);
    void runHand(engine::Sprite& hand, int step);
    void removeStepViews();

    // Non-owning: the views belong to this layer's node tree.
    std::weak_ptr<engine::Sprite> box_;
    std::weak_ptr<engine::Sprite> caption_;
    std::weak_ptr<engine::Sprite> hand_;
    engine::Vec2 highlightAt_;
    std::weak_ptr<engine::Node> okButton_;
};
