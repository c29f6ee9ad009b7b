/*
 * Keeps the state shared by all screens and routes sounds, alerts, popups and scene changes.
 * Building the instance asks the host for the language and preloads most effects. Whether an
 * effect sounds is read from the settings store at each call, so a changed switch counts at once.
 * Alerts and scene changes go to replaceable handlers and are only logged when none is installed.
 * Observers are kept outside the instance and hear of a sound or alert before it is acted on.
 */
#include "GameManager.h"

#include "Immortal.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace {

engine::Audio& audio() {
    return engine::Director::instance().audio();
}

struct CallObservers {
    GameManager::CallObserver play;
    GameManager::CallObserver alert;
};

CallObservers& callObservers() {
    // Built on first use, so an observer can be set even while other static objects are still
    // being initialised.
    static Immortal<CallObservers> observers;
    return observers.get();
}

} // namespace

// Turns the plain pointer into a shared reference through the weak one the node keeps of itself.
// For a layer that no shared pointer owns, the lock gives null and the push is logged and dropped.
void PopupStack::push_back(engine::Layer* layer) {
    if (layer == nullptr) {
        return;
    }
    std::shared_ptr<engine::Node> shared = layer->weak_from_this().lock();
    if (!shared) {
        engine::log("popups: a layer without an owner cannot be pushed");
        return;
    }
    layers_.push_back(std::static_pointer_cast<engine::Layer>(shared));
}

// Both overloads skip null, so a null from back() can only mean an empty stack.
void PopupStack::push_back(const engine::Layer::Ptr& layer) {
    if (layer) {
        layers_.push_back(layer);
    }
}

engine::Layer* PopupStack::back() const {
    return layers_.empty() ? nullptr : layers_.back().get();
}

void PopupStack::pop_back() {
    if (!layers_.empty()) {
        layers_.pop_back();
    }
}

GameManager* GameManager::sharedGameManager() {
    static Immortal<GameManager> manager;
    return &manager.get();
}

// The bridge is made in the initialiser list because the body already asks it for the language.
GameManager::GameManager() : hostBridge(std::make_unique<Vantor_android>()) {
    hdLayout = false;
    tallLayout = false;
    isEnglish = true;

    const std::string language = hostBridge->c2d_get_game_language();
    engine::log("android lang : %s", language.c_str());
    if (isChineseLanguage(language)) {
        isEnglish = false;
    }

    // The bounds repeat the range in effectFile, so a new effect number has to be added in both
    // places.
    for (int t = 1; t <= 18; ++t) {
        // 16 and 17 load when first played.
        if (t != 16 && t != 17) {
            audio().preloadEffect(effectFile(t));
        }
    }
}

GameManager::~GameManager() = default;

// The match is exact and case-sensitive: "zh" or "ZH-CN" leaves the display in English.
bool GameManager::isChineseLanguage(const std::string& language) {
    return language == "zh-cn" || language == "zh-hk" || language == "zh-tw";
}

// 0 shares the file of effect 1, 5 gives "5_sound.mp3", and -1 or 19 gives an empty name, which
// play() takes as nothing to play.
std::string GameManager::effectFile(int t) {
    if (t == 0) {
        t = 1;
    }
    if (t < 1 || t > 18) {
        return {};
    }
    return std::to_string(t) + "_sound.mp3";
}

void GameManager::detectDevice() {
    hdLayout = true;
    tallLayout = true;
}

void GameManager::play(int t) {
    // Told before the switch is read, so an observer also sees effects that stay silent. A missing
    // "soundOn" counts as off.
    if (const auto& observer = callObservers().play) {
        observer(t);
    }
    if (!VantorUserDefault_android::sharedUserDefault()->getBoolForKey("soundOn", false)) {
        engine::log("sound off!");
        return;
    }
    audio().setEffectsVolume(0.7f);
    const std::string file = effectFile(t);
    if (!file.empty()) {
        audio().playEffect(file);
    }
}

// With no presenter installed the answers are discarded, so neither the OK nor the cancel action
// runs.
void GameManager::alert(int kind, AlertAnswers answers) {
    if (const auto& observer = callObservers().alert) {
        observer(kind);
    }
    if (alertPresenter_) {
        alertPresenter_(kind, std::move(answers));
    } else {
        engine::log("alert %d: nothing presents it", kind);
    }
}

// Passing an empty function ends the observing, since play() tests the observer before calling it.
void GameManager::setPlayObserver(CallObserver observer) {
    callObservers().play = std::move(observer);
}

void GameManager::setAlertObserver(CallObserver observer) {
    callObservers().alert = std::move(observer);
}

void GameManager::setAlertPresenter(AlertPresenter presenter) {
    alertPresenter_ = std::move(presenter);
}

namespace {

// Stands in until the app installs the real navigator.
class UnsetNavigator : public Navigator {
public:
    void toTitle() override { engine::log("no navigator: the title is not shown"); }
    void toBoard() override { engine::log("no navigator: the board is not shown"); }
};

} // namespace

void GameManager::setNavigator(std::shared_ptr<Navigator> navigator) {
    navigator_ = std::move(navigator);
}

Navigator& GameManager::navigator() {
    if (!navigator_)
        navigator_ = std::make_shared<UnsetNavigator>();
    return *navigator_;
}

// The stored flag decides the direction, not the state of the player. A missing flag counts as
// off, so the first call starts the music.
void GameManager::musicSwitch() {
    auto* settings = VantorUserDefault_android::sharedUserDefault();
    if (settings->getBoolForKey("musicOn", false)) {
        audio().stopBackgroundMusic();
        settings->setBoolForKey("musicOn", false);
    } else {
        audio().setBackgroundMusicVolume(0.3f);
        audio().playBackgroundMusic("bgm.mp3", true);
        settings->setBoolForKey("musicOn", true);
    }
    settings->flush();
}

void GameManager::soundSwitch() {
    auto* settings = VantorUserDefault_android::sharedUserDefault();
    if (settings->getBoolForKey("soundOn", false)) {
        settings->setBoolForKey("soundOn", false);
    } else {
        // Stored before the click is played, because play() reads this same key and would
        // otherwise stay silent. Switching off makes no sound.
        settings->setBoolForKey("soundOn", true);
        play(SoundClick);
    }
    settings->flush();
}

bool GameManager::closeTopPopup() {
    // This test has to come first: back() gives null for an empty stack, and the code below
    // dereferences it.
    if (popups.empty()) {
        return false;
    }
    // Keep the layer alive through its removal; popping drops the stack's reference.
    engine::Layer::Ptr top = std::static_pointer_cast<engine::Layer>(popups.back()->sharedPtr());
    top->removeFromParent();
    popups.pop_back();
    return true;
}
