/*
 * Shows the results of a finished game and settles its rewards. The score is judged while the
 * panel is built; the tally then waits for one count per row and starts with zeros in the gaps if
 * they do not come in time. From there timed steps reveal the rows, pay the award and offer the
 * continue button, then count the game and mark a record. All store changes go through one ledger,
 * and a panel that leaves early has the open ones carried out on exit, so payment does not depend
 * on the animation finishing.
 */
#include "GameOver.h"

#include "GalleryLayer.h"
#include "GameManager.h"
#include "Localized.h"
#include "VantorUserDefault_android.h"
#include "Vantor_android.h"
#include "rules/Profile.h"
#include "rules/Results.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Particles.h"

#include <algorithm>
#include <cstdio>

namespace {

// Counted from init, with the step delays added on top. When the counts arrive in time, the first
// row appears at 1.0 + 1.3 = 2.3 s, the gold at 4.1 s and the record at 4.5 s.
constexpr float kTallyStartDelay = 1.0f;
// A hand-over that has not come by then is taken as six zeros (a panel shown on its own).
constexpr float kHandOverGrace = 1.0f;

// Entry i serves row i + 1 and pairs with the same index in iconPositions_, platePositions_,
// counts_ and rowGold_, so a new order has to be applied to all of them.
struct RowStep {
    float delay;
    const char* icon;
};
// Delays from the tally start; the gold step follows at 3.1 s and the record step at 3.5 s.
constexpr RowStep kRowSteps[GameOver::kRows] = {
    {1.3f, "a4.png"}, {1.6f, "a5.png"}, {1.9f, "a6.png"}, {2.2f, "a7.png"}, {2.5f, "a8.png"}, {2.8f, "x.png"},
};
constexpr float kGoldDelay = 3.1f;
constexpr float kRecordDelay = 3.5f;
// The particle bursts of the rows, the gold and the record, over everything else of the panel.
constexpr int kSparkleZOrder = 1000;

// The amount comes from the rules constant, so both language versions follow a change of it.
std::string ratingPrompt(bool english) {
    const std::string reward = std::to_string(rules::RATING_REWARD);
    return english ? "Do you like this game? Rate it on Google Play, you will get " + reward + " coins!"
                   : "喜欢这个游戏吗？去Google Play给它评分，即可获得" + reward + "金币！";
}

GameManager& manager() {
    return *GameManager::sharedGameManager();
}
VantorUserDefault_android& store() {
    return *VantorUserDefault_android::sharedUserDefault();
}

std::string decimal(long long value) {
    char text[20];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

// Character-map number label, anchored at its left middle.
engine::LabelAtlas::Ptr numberLabel(long long value, const char* strip, int w, int h, int smallW,
                                    int smallH) {
    // The sizes are those of one digit cell on the strip image, the first pair for the double-size
    // layout and the second for the small one. They must match the image, or the digits are cut at
    // the wrong places. '0' names the character in the first cell.
    const bool hd = manager().hdLayout;
    auto label = engine::LabelAtlas::create(decimal(value), strip, hd ? w : smallW, hd ? h : smallH, '0');
    if (label)
        label->setAnchorPoint({0, 0.5f});
    return label;
}

} // namespace

GameOver::Ptr GameOver::create() {
    return engine::makeNode<GameOver>();
}

engine::Scene::Ptr GameOver::scene() {
    auto scene = engine::Scene::create();
    if (auto layer = create())
        scene->addChild(layer);
    return scene;
}

bool GameOver::init() {
    if (!engine::Layer::init())
        return false;

    const engine::Size win = engine::Director::instance().getWinSize();
    const float w = win.width;
    const float h = win.height;
    // The board scales the panel in from 0: grow from the middle of the window.
    setContentSize(win);
    setAnchorPoint({0.5f, 0.5f});

    // Two columns filled left to right, then downwards: rows 1 and 2 share the top line, rows 5
    // and 6 the bottom one. Each plate sits to the right of its icon.
    iconPositions_ = {ce(64, 312),     ce(185, 313.5f), ce(64.5f, 244),
                      ce(185, 243.5f), ce(65.5f, 174),  ce(185, 174)};
    platePositions_ = {ce(103, 309), ce(223, 309), ce(103, 239), ce(223, 239), ce(103, 169), ce(223, 169)};

    panel_ = engine::Sprite::create("shop_bg.png");
    panel_->setPosition(w / 2, h / 2);
    addChild(panel_);

    auto title = engine::Sprite::create(localized("congr.png"));
    title->setPosition(ce(152, 428));
    panel_->addChild(title);

    auto frame = engine::Sprite::create(localized("detail_bg.png"));
    frame->setPosition(ce(152, 244));
    panel_->addChild(frame);

    // Kept for the life of the panel, because the award and the game count later go through this
    // same ledger. The results are copied out here; newRecord_ is not used until bounceHiscore.
    ledger_ = std::make_unique<rules::ResultsLedger>(store(), manager().gameMode);
    const rules::HighScore& high = ledger_->judgeScore();
    score_ = ledger_->score();
    highScore_ = high.value;
    newRecord_ = high.newRecord;

    if (auto label = numberLabel(highScore_, "number_cb.png", 20, 28, 10, 14)) {
        label->setPosition(ce(138, 362));
        panel_->addChild(label);
    }
    if (auto label = numberLabel(score_, "number_score.png", 36, 48, 18, 24)) {
        label->setPosition(ce(138, 384));
        panel_->addChild(label);
    }

    scheduleOnce([this] { update1(kTallyStartDelay); }, kTallyStartDelay);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(engine::kMenuTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

// Counts come one at a time in row order, and the position decides the row. Once six are there,
// whether handed over or filled in with zeros, further ones are ignored.
void GameOver::appendCount(int count) {
    if (counts_.size() >= kRows)
        return;
    counts_.push_back(count);
    // The tally start fell due before the hand-over in the same frame: start it now.
    if (update1Due_ && counts_.size() == kRows)
        startTally();
}

void GameOver::update1(float /*dt*/) {
    if (tallyStarted_)
        return;
    // Too few counts so far: the flag lets appendCount start the tally on the sixth one, and the
    // timer covers the case that it never comes.
    if (counts_.size() < kRows) {
        update1Due_ = true;
        scheduleOnce(
            [this] {
                // The timer still fires when the counts arrived during the wait. Without this
                // check every row would be scheduled twice.
                if (tallyStarted_)
                    return;
                // Keeps what has arrived and fills the rest: with four counts, rows 5 and 6 become
                // 0.
                counts_.resize(kRows, 0);
                startTally();
            },
            kHandOverGrace);
        return;
    }
    startTally();
}

// Copies the counts into the fixed-size array the rules take; rows without a count stay 0. It has
// to run before a row is shown or the award is paid, as both read rowGold_.
void GameOver::computeRowGold() {
    rules::ResultRows counts{};
    std::copy_n(counts_.begin(), std::min<size_t>(counts_.size(), kRows), counts.begin());
    rowGold_ = rules::rowGold(counts);
}

// Schedules all the steps at once, each delay running from this moment and not from the step
// before. The flag is set first so that a late timer or a second update1 call finds the tally
// already started.
void GameOver::startTally() {
    tallyStarted_ = true;
    update1Due_ = false;
    computeRowGold();
    for (int i = 0; i < kRows; ++i)
        scheduleOnce([this, i] { bounceBoard(i + 1); }, kRowSteps[i].delay);
    scheduleOnce([this] { bounceGold(); }, kGoldDelay);
    scheduleOnce([this] { bounceHiscore(); }, kRecordDelay);
}

void GameOver::bounceBoard1() {
    bounceBoard(1);
}
void GameOver::bounceBoard2() {
    bounceBoard(2);
}
void GameOver::bounceBoard3() {
    bounceBoard(3);
}
void GameOver::bounceBoard4() {
    bounceBoard(4);
}
void GameOver::bounceBoard5() {
    bounceBoard(5);
}
void GameOver::bounceBoard6() {
    bounceBoard(6);
}

// row runs from 1 to 6 and is not checked. A count that is missing shows as 0.
void GameOver::bounceBoard(int row) {
    const int i = row - 1;
    const int count = i < static_cast<int>(counts_.size()) ? counts_[i] : 0;

    auto icon = engine::Sprite::create(kRowSteps[i].icon);
    icon->setPosition(iconPositions_[i]);
    panel_->addChild(icon);

    auto plate = engine::Sprite::create("over_add.png");
    plate->setPosition(platePositions_[i]);
    panel_->addChild(plate);

    if (auto label = numberLabel(count, "number_cw.png", 28, 40, 14, 20)) {
        label->setPosition(ce(19, 36));
        plate->addChild(label);
    }
    if (auto label = numberLabel(rowGold_[i], "number_coinb.png", 14, 28, 7, 14)) {
        label->setPosition(ce(28, 6));
        plate->addChild(label);
    }

    manager().play(SoundResultsBounce);
    addSparkle(iconPositions_[i]);
}

// Takes a point in panel coordinates, the same as the icons use. A finished burst removes itself,
// since nothing here keeps a pointer to it; without that, each one would stay on the panel. If the
// effect cannot be created, the step simply goes on without it.
void GameOver::addSparkle(engine::Vec2 at) {
    auto sparkle = engine::ParticleSystem::create("js.plist");
    if (!sparkle)
        return;
    sparkle->setPosition(at);
    if (manager().hdLayout)
        sparkle->setScale(2);
    sparkle->setAutoRemoveOnFinish(true);
    panel_->addChild(sparkle, kSparkleZOrder);
}

// Needs rowGold_ to be computed already. It is reached from bounceGold in the normal course, or
// from completeNow when the panel leaves first, which asks the ledger beforehand whether the award
// was paid.
void GameOver::payAward() {
    award_ = ledger_->payAward(rowGold_);
}

void GameOver::bounceGold() {
    // Paying comes first because it sets award_, which the label below shows, and because the hook
    // has to find the new amount in place.
    payAward();
    // The board's gold display above the panel shows the new amount at once.
    if (hooks_.goldChanged)
        hooks_.goldChanged();

    if (auto label = numberLabel(award_, "number_score.png", 36, 48, 18, 24)) {
        label->setPosition(ce(175, 105));
        panel_->addChild(label);
    }
    manager().play(SoundResultsBounce);
    addSparkle(ce(190, 105));

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    panel_->addChild(menu, 2);

    auto badge = engine::Sprite::create(localized("dcoin2.png"));
    badge->setPosition(ce(210, 125));
    panel_->addChild(badge);

    auto button = engine::MenuItemImage::create("over_continue1.png", "over_continue2.png",
                                                [this](engine::Node* sender) { menuBackCallback(sender); });
    button->setPosition(ce(152, 52));
    auto caption = engine::Sprite::create(localized("text_continue.png"));
    caption->setPosition(ce(96, 22));
    button->addChild(caption, 1);
    menu->addItem(button);
    // Set only here, after the payment, so continue cannot be pressed before the award is paid.
    continueButton_ = button.get();
}

// When the ledger returns nothing, there is neither a log line nor a prompt. The rating prompt
// needs both the caller's consent and the ledger's; with offerPrompt false the game is still
// counted.
void GameOver::countFinishedGame(bool offerPrompt) {
    const auto counted = ledger_->countGame();
    if (!counted)
        return;
    engine::log("game Count : %i", counted->finishedGames);
    if (offerPrompt && counted->offerPrompt)
        manager().hostBridge->c2d_comment(ratingPrompt(manager().isEnglish));
}

// Runs for every finished tally, record or not, because it also counts the game. Setting finished_
// at the end tells onExit that nothing is left to do.
void GameOver::bounceHiscore() {
    countFinishedGame(true);
    if (newRecord_) {
        auto record = engine::Sprite::create(localized("nrecord.png"));
        record->setPosition(ce(254, 374));
        // Above the sparkles, its own included: they burst behind the mark, not over its text.
        panel_->addChild(record, kSparkleZOrder + 1);
        manager().play(SoundResultsBounce);
        addSparkle(ce(254, 374));
    }
    finished_ = true;
}

void GameOver::menuBackCallback(engine::Node* /*sender*/) {
    manager().play(SoundClick);
    auto gallery = GalleryLayer::create();
    if (!gallery)
        return;
    // Not pushed on popups: its back button leaves for the title screen.
    addChild(gallery, 0);
    // Setting this after adding is early enough: the collection reads it in its back handler, not
    // while it is being built.
    gallery->setAfterGame(true);
}

bool GameOver::onTouchBegan(engine::Touch& /*touch*/) {
    return true;
}

// Does the store work that the timed steps have not reached. A panel left at 3 s, before the gold
// step at 4.1 s, is paid and counted here; one left at 4.3 s has been paid already and is only
// counted.
void GameOver::completeNow(bool offerPrompt) {
    if (!ledger_ || areStoresComplete())
        return;
    if (!ledger_->awardPaid()) {
        if (counts_.size() < kRows) {
            // The board hands over (and resets "bigGot") as its own pending step would.
            if (hooks_.handOverNow)
                hooks_.handOverNow();
            // Fills whatever the hand-over left open with zeros, also when no hook is set, and
            // changes nothing if all six counts came.
            counts_.resize(kRows, 0);
        }
        // Computed again here because the counts may have arrived only a moment ago, with no tally
        // started.
        computeRowGold();
        payAward();
    }
    countFinishedGame(offerPrompt);
}

// finished_ is still false when the panel is removed before bounceHiscore, and that is the case in
// which the remaining store work is done here.
void GameOver::onExit() {
    if (!finished_)
        completeNow(true);
    engine::Layer::onExit();
}

// Empty until bounceGold has built the continue button, so a caller may have to ask again later.
std::optional<PopupInfo::WindowPoint> GameOver::primaryButtonInWindow() const {
    if (!continueButton_)
        return std::nullopt;
    const engine::Size s = continueButton_->getContentSize();
    const engine::Vec2 p = continueButton_->convertToWorldSpace({s.width / 2, s.height / 2});
    return WindowPoint{p.x, p.y};
}
