/*
 * Puts a modal question on the running scene and runs the caller's answer once a button is
 * pressed. A static entry point refuses kinds that have no message, creates the layer, gives it
 * its kind and answers, and only then builds the text and buttons, which depend on the kind.
 * Creation also adds the layer to the game manager's pop-up list, and closing normally takes the
 * last entry off again. The button handlers close the alert first and call the answer afterwards.
 */
#include "AlertLayer.h"

#include "GameManager.h"
#include "Localized.h"
#include "engine/Director.h"
#include "engine/Log.h"

#include <utility>

using engine::Director;
using engine::Menu;
using engine::MenuItemImage;
using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

// The bounding box is in the parent's coordinates, so the parent does the conversion to world
// space. A box at (70, 20) of size 44 x 36 has its centre at (92, 38) before converting. A null
// item, such as the cancel button of an OK-only kind, gives no point.
std::optional<PopupInfo::WindowPoint> centreInWindow(Node* item) {
    if (item == nullptr || item->getParent() == nullptr) {
        return std::nullopt;
    }
    const engine::Rect box = item->boundingBox();
    const Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    const Vec2 p = item->getParent()->convertToWorldSpace(centre);
    return PopupInfo::WindowPoint{p.x, p.y};
}

// A button of two images with its caption above it, so the caption is pressed with it.
engine::MenuItemSprite::Ptr captionedButton(const char* normal, const char* pressed,
                                            const std::string& caption, engine::MenuItem::Callback callback) {
    auto item = MenuItemImage::create(normal, pressed, std::move(callback));
    if (item == nullptr) {
        return nullptr;
    }
    auto label = Sprite::create(caption);
    label->setPosition(ce(44, 22));
    item->addChild(label, 1);
    return item;
}

} // namespace

AlertLayer::Ptr AlertLayer::create() {
    return engine::makeNode<AlertLayer>();
}

void AlertLayer::present(int kind, AlertAnswers answers) {
    if (!hasMessage(kind)) {
        // No caller asks for these; an empty box would only be in the way.
        engine::log("alert %d has no message", kind);
        return;
    }
    // Checked before create(), because init() already adds the alert to the pop-up list and
    // returning after that would leave an entry for an alert nobody sees.
    auto scene = Director::instance().getRunningScene();
    if (scene == nullptr) {
        engine::log("alert %d: no running scene", kind);
        return;
    }
    auto alert = create();
    if (alert == nullptr) {
        return;
    }
    // Both must be set before setup(), which picks the image and the buttons from the kind; until
    // here it holds its default.
    alert->kind = kind;
    alert->answers = std::move(answers);
    alert->setup();
    scene->addChild(alert, kZOrder, kTag);
}

bool AlertLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    const engine::Size win = Director::instance().getWinSize();

    auto veil = Sprite::create("black.png");
    veil->setPosition(win.width / 2, win.height / 2);
    veil->setOpacity(128);
    // Scaled far beyond its own size so that the half-transparent black covers the window whatever
    // the image measures.
    veil->setScale(1000);
    addChild(veil);

    auto panel = Sprite::create("alert_bg.png");
    panel->setPosition(win.width / 2, win.height / 2);
    addChild(panel);
    background = panel.get();

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(engine::kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    GameManager::sharedGameManager()->popups.push_back(this);
    return true;
}

// The null default is what hasMessage() tests, so a new kind stays refused by present() until it
// has a case here.
const char* AlertLayer::messageImage(int kind) {
    switch (kind) {
    case AlertNoGold:
        return "alerttext_nogold.png";
    case AlertEndGame:
        return "alerttext_endgame.png";
    case AlertSoldOut:
        return "alerttext_soldout.png";
    case AlertNoEnergy:
        return "alerttext_noenerge.png";
    case AlertRobot:
        return "alerttext_robot.png";
    case AlertFirstDazhao:
        return "alerttext_1dazhao.png";
    case AlertBall:
        return "alerttext_ball.png";
    case AlertAlien:
        return "alerttext_alien.png";
    case AlertLarge:
        return "alerttext_large.png";
    case Alert100:
        return "alerttext_100.png";
    case AlertBuyDazhao:
        return "alerttext_1buydazhao.png";
    case AlertNoTwo:
        return "alerttext_notwo.png";
    case AlertReset:
        return "alerttext_reset.png";
    case AlertQuit:
        return "alerttext_quit.png";
    default:
        return nullptr;
    }
}

// Kinds not listed get a single OK button, and setup() then centres it.
bool AlertLayer::hasCancel(int kind) {
    switch (kind) {
    case AlertNoGold:
    case AlertEndGame:
    case AlertNoEnergy:
    case AlertReset:
    case AlertQuit:
        return true;
    default:
        return false;
    }
}

void AlertLayer::setup() {
    if (background == nullptr) {
        return;
    }
    if (const char* image = messageImage(kind)) {
        auto text = Sprite::create(localized(image));
        text->setPosition(ce(136, 106));
        background->addChild(text);
        message = text.get();
    } else {
        // Only reachable by building one by hand: an OK that closes keeps it dismissible.
        engine::log("alert %d has no message", kind);
    }

    auto buttons = Menu::create();
    buttons->setPosition(0, 0);
    background->addChild(buttons);
    menu = buttons.get();

    // With two buttons OK moves left to x 92 and cancel takes 180, evenly spaced about 136, where
    // a lone OK stands.
    const bool withCancel = hasCancel(kind);
    auto ok = captionedButton("alert_ok_1.png", "alert_ok_2.png", localized("alert_ok.png"),
                              [this](Node* sender) { on_click_ok(sender); });
    ok->setPosition(withCancel ? ce(92, 38) : ce(136, 38));
    buttons->addChild(ok);
    okItem = ok.get();

    if (withCancel) {
        auto cancel =
            captionedButton("alert_cancel_1.png", "alert_cancel_2.png", localized("alert_cancel.png"),
                            [this](Node* sender) { on_click_cancel(sender); });
        cancel->setPosition(ce(180, 38));
        buttons->addChild(cancel);
        cancelItem = cancel.get();
    }
}

// Expects this alert to be the last pop-up entry when `pop` is true, since the last one is removed
// without a comparison.
void AlertLayer::close(bool pop) {
    auto* gm = GameManager::sharedGameManager();
    gm->play(SoundClick);
    if (pop)
        gm->popups.pop_back();
    removeFromParent(true);
}

void AlertLayer::on_click_ok(Node* /*sender*/) {
    // Removing the alert may drop the last reference to it; keep it alive until the handler returns.
    const auto self = sharedPtr();
    // Taken out of the member first, so a second click finds nothing to run. It is called only
    // after close(), so an answer that opens another alert adds its entry once this one's is gone.
    auto ok = std::exchange(answers.ok, nullptr);
    // The quit question's entry stays: the application ends.
    close(kind != AlertQuit);
    if (ok)
        ok();
}

void AlertLayer::on_click_cancel(Node* /*sender*/) {
    // Same order as for OK, but the pop-up entry is removed for the quit question too, as the game
    // goes on.
    const auto self = sharedPtr();
    auto cancel = std::exchange(answers.cancel, nullptr);
    close(true);
    if (cancel)
        cancel();
}

bool AlertLayer::onTouchBegan(engine::Touch& /*touch*/) {
    // Together with the swallowing set in init(), this keeps touches beside the buttons from
    // reaching the screen underneath.
    return true;
}

std::string AlertLayer::popupName() const {
    return "alert:" + std::to_string(kind);
}

std::optional<PopupInfo::WindowPoint> AlertLayer::primaryButtonInWindow() const {
    return centreInWindow(okItem);
}

std::optional<PopupInfo::WindowPoint> AlertLayer::cancelButtonInWindow() const {
    return centreInWindow(cancelItem);
}
