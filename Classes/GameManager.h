#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AlertTypes.h"
#include "Immortal.h"
#include "Navigator.h"
#include "Vantor_android.h"
#include "engine/Layer.h"
#include "engine/Types.h"
#include "rules/Settings.h"
#include "rules/Sounds.h"

// The sound effects play() takes; their home is with the rules, which ask for most of them.
using rules::SoundEffectTypes;
using enum rules::SoundEffectTypes;

// The stack of open pop-up layers the back key works on; the last element is the top. Used like a vector
// of layer pointers (push_back, back, pop_back, clear, empty, size). Entries keep their layer alive until
// they are popped or cleared, so a stale entry can never point at a freed layer; the scene graph still
// decides what is shown.
class PopupStack {
public:
    // A layer that is not held by shared ownership cannot be tracked and is ignored.
    void push_back(engine::Layer* layer);
    void push_back(const engine::Layer::Ptr& layer);
    // Null when empty.
    engine::Layer* back() const;
    // Popping an empty stack does nothing.
    void pop_back();
    void clear() { layers_.clear(); }
    bool empty() const { return layers_.empty(); }
    std::size_t size() const { return layers_.size(); }
    engine::Layer* operator[](std::size_t i) const { return layers_[i].get(); }

private:
    std::vector<engine::Layer::Ptr> layers_;
};

// The process-wide state that outlives a screen, and the sound, alert and switch services.
class GameManager {
public:
    // Creates it on the first call: the bridge, the language from the host, the preloaded effects.
    static GameManager* sharedGameManager();

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;
    ~GameManager();

    // Both layout flags on: every screen uses its double-size, tall variant.
    void detectDevice();

    // Plays effect t once when sound effects are on ("soundOn"); otherwise logs "sound off!".
    void play(int t);
    // Opens the modal message of this kind through the installed presenter; `answers` are what OK and cancel
    // do besides closing it.
    void alert(int kind, AlertAnswers answers = {});
    // Toggle background music / sound effects, store the new state and flush.
    void musicSwitch();
    void soundSwitch();

    // Screens write positions in half-size units; both double them.
    engine::Vec2 cePoint(float x, float y) const { return {2 * x, 2 * y}; }
    engine::Vec2 cdPoint(float x, float y) const { return {2 * x, 2 * y}; }

    // Pop-up protocol helper for the back key: removes the top pop-up from its parent and pops it;
    // false when none is open.
    bool closeTopPopup();

    // How alert() shows a message. The app installs the alert screen (AlertLayer::present); tests and tools
    // may install their own. With none installed a message is only logged.
    using AlertPresenter = std::function<void(int kind, AlertAnswers answers)>;
    void setAlertPresenter(AlertPresenter presenter);

    // Where scene changes go. The app installs the one that knows the screens; tests may install a recording
    // one. With none installed a scene change is only logged.
    void setNavigator(std::shared_ptr<Navigator> navigator);
    Navigator& navigator();

    // Sees every play(t) and alert(kind) call, before it acts (the headless runner records them). Kept
    // apart from the manager, so that watching from before the launch does not create it early.
    using CallObserver = std::function<void(int value)>;
    static void setPlayObserver(CallObserver observer);
    static void setAlertObserver(CallObserver observer);

    // Exactly "zh-cn", "zh-hk" or "zh-tw" select Chinese.
    static bool isChineseLanguage(const std::string& language);
    // The file effect t plays, or empty for a value without one.
    static std::string effectFile(int t);
    // The "en_" or "cn_" image of an image that carries text, by the display language.
    std::string localizedImage(std::string_view name) const {
        return (isEnglish ? "en_" : "cn_") + std::string(name);
    }

    // The in-game settings key `name` under the prefix of the current game mode ("g1_ingame").
    std::string inGameKey(std::string_view name) const { return rules::gameKey(gameMode, name); }

    std::unique_ptr<Vantor_android> hostBridge;
    int gameMode = 0; // set to 1 by the title screen when a game starts
    PopupStack popups;
    bool hdLayout = false;
    bool tallLayout = false;
    bool isEnglish = true;

private:
    friend class Immortal<GameManager>;
    GameManager();

    AlertPresenter alertPresenter_;
    std::shared_ptr<Navigator> navigator_;
};
