/*
 * Joins the SDL window, the host's screens and the keyboard to the game. The constructor sets up
 * callbacks and script commands, started() begins the per-frame upkeep, attachWindow() is added in
 * window runs, and shutdown() must run while the window still exists. Input comes through an SDL
 * event watch into handle(), which passes keys to KeyboardPlay and typed text to the redeem
 * dialog; timed work runs from the Director's scheduler, keyed by addresses that must stay valid
 * until it is unscheduled. The fullscreen code and the event handler share windowSize_,
 * fullscreen_, toggling_ and covering_, so that the size kept is the one the window has out of
 * fullscreen.
 */
#include "DesktopProduct.h"

#include "AppDelegate.h"
#include "DesktopAudio.h"
#include "DesktopDialogs.h"
#include "DesktopHost.h"
#include "GameHistory.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "HelloWorldScene_state.h"
#include "InfoOverlay.h"
#include "KeyboardPlay.h"
#include "LanguageSwitch.h"
#include "StatsOverlay.h"
#include "VantorUserDefault_android.h"
#include "WindowGeometry.h"
#include "dialogs/RedeemCodes.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "rules/Profile.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

namespace desktop {

namespace {

// The "ok" member says that the command ran, not that a code was accepted; the dialog's message
// has to tell that. The dialog must not be null.
engine::ScriptReply dialogReply(DesktopDialog* dialog) {
    return engine::ScriptReply::ok(
        engine::Json::object().set("ok", true).set("code", dialog->code()).set("message", dialog->message()));
}

// Sets error only when it returns null, so callers test the pointer and then pass the text on as
// the failure.
DesktopDialog* redeemDialog(std::string& error) {
    DesktopDialog* dialog = DesktopDialog::shown();
    if (!dialog || !dialog->isRedeem()) {
        error = "the redeem screen is not shown";
        return nullptr;
    }
    return dialog;
}

} // namespace

DesktopProduct::DesktopProduct(std::shared_ptr<DesktopHost> host)
    : host_(std::move(host)), keys_(std::make_unique<KeyboardPlay>()) {
    auto& hooks = engine::Director::instance().scriptHooks();
    keys_->install(hooks);
    // Without a host there is no data directory: no rating or redeem screens, no stored window and
    // no stored volumes. Keyboard play and the script commands are still installed.
    if (host_) {
        // The game's prompt names a phone's store; the desktop has none, so it asks in its own words and
        // says what the rating paid.
        host_->onRatingPrompt = [](const std::string&) {
            // The language is read when the prompt opens and captured by value, so the thanks come
            // in the same language as the question.
            const bool english = GameManager::sharedGameManager()->isEnglish;
            const std::string reward = std::to_string(rules::RATING_REWARD);
            DesktopDialog::showRating(english ? "Do you like this game? Rate it and get " + reward + " coins!"
                                              : "喜欢这个游戏吗？给它评分，即可获得" + reward + "金币！",
                                      [english, reward] {
                                          DesktopHost::answerRating();
                                          showToast(english ? "Thanks for rating! +" + reward + " coins"
                                                            : "感谢评分！金币 +" + reward);
                                      });
        };
        const std::filesystem::path dir = host_->dataDir();
        // The directory is copied and the host captured as a plain pointer, which stays valid
        // because host_ shares its ownership for as long as this object lives.
        redeemCode = [dir, host = host_.get()](const std::string& code) -> std::optional<int> {
            // A code is struck off only where its gold can be stored; else it stays for a later run.
            if (!host->savesSettings() || !VantorUserDefault_android::sharedUserDefault()->hasDocument()) {
                engine::log("redeem: the settings cannot be stored in this run, so no code is used up");
                return std::nullopt;
            }
            return RedeemCodes(dir).redeem(code);
        };
        host_->onRedeemScreen = [this] {
            // The dialog goes through the redeemCode member at the time a code is entered. A
            // replacement assigned after construction, as a replay does, is therefore used without
            // wiring the screen again.
            DesktopDialog::showRedeem([this](const std::string& code) { return redeemCode(code); },
                                      [](int amount) { DesktopHost::answerRedeem(amount); });
        };
        // Read once, here. attachWindow() takes the place and the fullscreen state from stored_,
        // but replaces windowSize_ with the size it is given.
        stored_ = WindowState(host_->dataDir()).load();
        if (stored_)
            windowSize_ = stored_->size;
        // The stored volumes reach only a DesktopAudio that the Director already has at this
        // point; with another kind of audio they are not loaded.
        if (auto* audio = dynamic_cast<DesktopAudio*>(&engine::Director::instance().audio()))
            audio->setVolumes(Volumes::load(host_->dataDir()));
    }
    keys_->onVolume = [this](bool music, int direction) { changeVolume(music, direction); };
    keys_->onStats = [this] { showStats(); };
    keys_->onReplays = [this] { showReplays(); };
    // "music" and "effects" are the player's percentages, while the two levels are what the inner
    // audio holds after scaling, so a script can compare the setting with its result.
    hooks.addCommand("dump-audio", [](const engine::ScriptArgs& args, engine::ScriptContext&) {
        if (!args.empty())
            return engine::ScriptReply::fail("dump-audio takes no arguments");
        auto* audio = dynamic_cast<DesktopAudio*>(&engine::Director::instance().audio());
        if (!audio)
            return engine::ScriptReply::fail("dump-audio: the desktop's audio is not installed");
        return engine::ScriptReply::ok(engine::Json::object()
                                           .set("music", audio->volumes().music)
                                           .set("effects", audio->volumes().effects)
                                           .set("musicLevel", audio->appliedMusicVolume())
                                           .set("effectsLevel", audio->appliedEffectsVolume())
                                           .set("musicPlaying", audio->isBackgroundMusicPlaying()));
    });
    // The arguments are typed in order with nothing between them: AB and CD go in as AB followed
    // directly by CD. One frame then passes before the reply is read, so that it shows the dialog
    // after that frame.
    hooks.addCommand("type", [](const engine::ScriptArgs& args, engine::ScriptContext& ctx) {
        std::string error;
        DesktopDialog* dialog = redeemDialog(error);
        if (!dialog)
            return engine::ScriptReply::fail(error);
        for (std::size_t i = 0; i < args.size(); ++i)
            dialog->typeText(args[i]);
        ctx.advanceFrames(1);
        return dialogReply(dialog);
    });
    hooks.addCommand("backspace", [](const engine::ScriptArgs&, engine::ScriptContext& ctx) {
        std::string error;
        DesktopDialog* dialog = redeemDialog(error);
        if (!dialog)
            return engine::ScriptReply::fail(error);
        // Takes one backspace per command; arguments are ignored.
        dialog->backspace();
        ctx.advanceFrames(1);
        return dialogReply(dialog);
    });
}

// shutdown() does nothing the second time, so an earlier call does no harm. The Director may
// already be gone, hence aliveInstance(). The upkeep has to be unscheduled before the members are
// destroyed, because its callback captures this and its key is the address of language_.
DesktopProduct::~DesktopProduct() {
    shutdown();
    if (auto* d = engine::Director::aliveInstance(); d && language_)
        d->scheduler().unscheduleUpdate(language_.get());
}

void DesktopProduct::started() {
    // The application's launch registered its own commands; ours stay (distinct names).
    keys_->install(engine::Director::instance().scriptHooks());
    // The test of language_ keeps a second call from scheduling the upkeep twice. The object's
    // address serves as the scheduler's key, and the destructor unschedules by the same address.
    if (host_ && !language_) {
        language_ = std::make_unique<LanguageSwitch>(host_->dataDir());
        engine::Director::instance().scheduler().scheduleUpdate(
            language_.get(), [this](float) { upkeep(); }, false);
    }
}

// Scheduled only by started(), and only with a host, so neither host_ nor language_ is tested
// here.
void DesktopProduct::upkeep() {
    language_->sync();
    HelloWorld* board = HelloWorld::running();
    // gameEnded() can stay true for many frames, so the board is compared with the one already
    // recorded. endedBoard_ is only compared, not dereferenced, so it may outlive its board.
    if (!board || !board->inspect().rules().gameEnded() || board == endedBoard_)
        return;
    // The moment the moves ran out: the game's figures into the desktop's history.
    endedBoard_ = board;
    const rules::Board& b = board->inspect().board();
    // endedBoard_ is set before this write, so a failure is logged once and not tried again on
    // every frame.
    if (!GameHistory(host_->dataDir()).append({std::int64_t(std::time(nullptr)), b.score, b.stepSpend}))
        engine::log("desktop: cannot add the game to %s in %s", GameHistory::kFile, host_->dataDir().c_str());
}

void DesktopProduct::showStats() {
    if (!host_)
        return;
    // The history file holds a limited number of games, so the count and the best score also come
    // from the game's own settings; figuresOf() puts the two together.
    auto* store = VantorUserDefault_android::sharedUserDefault();
    StatsOverlay::toggle(figuresOf(GameHistory(host_->dataDir()).load(),
                                   store->getIntegerForKey("gameCount", 0),
                                   store->getIntegerForKey("g1_hiscore", 0)));
}

void DesktopProduct::showReplays() {
    if (!host_)
        return;
    // watchReplay is looked up when a replay is chosen, not when the list opens, so it may be set
    // at any time before the choice.
    ReplayList::toggle(ReplayList::newest(host_->dataDir() / "replays", recording),
                       [this](const std::filesystem::path& file) {
                           if (watchReplay)
                               watchReplay(file);
                           else
                               engine::log("desktop: a replay chose %s to watch", file.c_str());
                       });
    // Opened by its key: the ring on the newest replay, so Enter plays it.
    if (InfoOverlay* list = InfoOverlay::shown(ReplayList::kTag);
        list && list->buttons().getChildren().size() > 1)
        keys_->key(PlayKey::Tab, false);
}

// This is what the constructor loaded; later moves and resizes do not change it. Empty without a
// host or a stored window.
std::optional<WindowLayout> DesktopProduct::rememberedWindow() const {
    return stored_;
}

void DesktopProduct::changeVolume(bool music, int direction) {
    auto* audio = dynamic_cast<DesktopAudio*>(&engine::Director::instance().audio());
    if (!audio)
        return;
    // Works on a copy, so the other volume and the language go back unchanged into the audio and
    // the file. level refers into that copy: stepping it changes v, and the note below shows the
    // new value.
    Volumes v = audio->volumes();
    int& level = music ? v.music : v.effects;
    level = Volumes::stepped(level, direction);
    audio->setVolumes(v);
    // The new level is already in use here; a failed write only means that it is not kept for the
    // next run.
    if (host_ && !v.save(host_->dataDir()))
        engine::log("desktop: cannot store the volumes in %s", host_->dataDir().c_str());
    const bool english = GameManager::sharedGameManager()->isEnglish;
    const std::string what = music ? (english ? "Music" : "音乐") : (english ? "Effects" : "音效");
    // A level changed while its switch is off is not heard: the note says so.
    auto* store = VantorUserDefault_android::sharedUserDefault();
    std::string detail;
    if (music && !store->getBoolForKey("musicOn", false))
        detail = english ? "music is off" : "音乐已关闭";
    else if (!music && !store->getBoolForKey("soundOn", false))
        detail = english ? "sound is off" : "音效已关闭";
    showVolumeNote(what + " " + std::to_string(level) + "%", detail);
    // An effect at the new level, so the player hears what was chosen.
    if (!music)
        GameManager::sharedGameManager()->play(1);
}

// Fullscreen has two forms: SDL's own, and a borderless window that covers the screen, marked by
// covering_. Going on always tries SDL's first, and checkFullscreen() falls back to the second.
// Going off has to undo whichever is in use.
void DesktopProduct::toggleFullscreen() {
    if (!window_)
        return;
    const bool on = !fullscreen_;
    if (on) {
        // The way back: the size and place the window has now.
        SDL_GetWindowPosition(window_, &windowedAt_.x, &windowedAt_.y);
        // The size measured from the window system is preferred; where there is none, windowSize_
        // keeps the last size reported out of fullscreen.
        if (auto real = realWindowSize(window_))
            windowSize_ = *real;
    }
    // SDL already regards a covering window as an ordinary one, so leaving its fullscreen mode
    // would not bring back the frame, size or place.
    if (!on && covering_) {
        // Fullscreen made by hand: the window's own frame, size and place again.
        SDL_SetWindowBordered(window_, SDL_TRUE);
        if (windowSize_)
            SDL_SetWindowSize(window_, windowSize_->width, windowSize_->height);
        SDL_SetWindowPosition(window_, windowedAt_.x, windowedAt_.y);
        // Both flags are cleared after the size and place are set. While fullscreen_ is still
        // true, handle() ignores size reports, so none sent from within those calls can replace
        // windowSize_.
        covering_ = false;
        fullscreen_ = false;
        engine::log("desktop: fullscreen off");
        return;
    }
    // The sizes SDL reports from within the call are the screen's, or its guess of the way back; the size
    // kept is the last one the window had out of fullscreen, or what the window manager reports later.
    toggling_ = true;
    // The desktop kind of fullscreen takes the screen's present size and does not switch the video
    // mode. On failure fullscreen_ keeps its old value, and toggling_ is already cleared, so later
    // size reports are not lost.
    const int failed = SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    toggling_ = false;
    if (failed != 0) {
        engine::log("desktop: cannot change fullscreen: %s", SDL_GetError());
        return;
    }
    fullscreen_ = on;
    if (!on && windowSize_)
        SDL_SetWindowSize(window_, windowSize_->width, windowSize_->height);
    engine::log("desktop: fullscreen %s", on ? "on" : "off");
    // The window system may act on the request only after the call has returned, so the result is
    // checked 400 ms later from the frame update.
    if (on)
        checkFullscreenAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
}

// Called every frame, but acts only once a deadline has passed. If SDL says 1920x1080 while the
// window is really 800x600, the first check makes the window cover the screen and sets a new
// deadline; if the sizes still differ at the second, fullscreen is given up.
void DesktopProduct::checkFullscreen() {
    if (!window_ || !checkFullscreenAt_ || std::chrono::steady_clock::now() < *checkFullscreenAt_)
        return;
    // Cleared first, so each deadline gives one check; only the covering branch below sets
    // another.
    checkFullscreenAt_.reset();
    const auto real = realWindowSize(window_);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Nothing is left to do when the player has already gone back, when the real size cannot be
    // told, or when both sizes agree.
    if (!fullscreen_ || !real || (real->width == w && real->height == h))
        return;
    SDL_Rect screen;
    // covering_ allows one attempt at covering. When that was made already, or the display's
    // bounds cannot be had, the code goes on to give up fullscreen.
    if (!covering_ && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
        // No window manager made it fullscreen, though SDL draws as if one had: SDL is told the window is a
        // window again, and the window covers the screen by itself.
        engine::log("desktop: the window system kept the window at %dx%d, not fullscreen: it covers the "
                    "screen itself",
                    real->width, real->height);
        toggling_ = true;
        SDL_SetWindowFullscreen(window_, 0);
        toggling_ = false;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        // fullscreen_ stays true all through this, so the covering window's size does not replace
        // windowSize_, which is needed for the way back.
        covering_ = true;
        checkFullscreenAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        return;
    }
    // Refused that too: a window again, at the size SDL knows it has.
    engine::log("desktop: the window system refused fullscreen; the window stays %dx%d", real->width,
                real->height);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, real->width, real->height);
    covering_ = false;
    fullscreen_ = false;
}

// window_ and windowSize_ have to be set before the rest, since toggleFullscreen() returns at once
// without a window. windowed_ lets shutdown() store the layout.
void DesktopProduct::attachWindow(WindowSize initial, SDL_Window* window, bool restoreFullscreen) {
    windowSize_ = initial;
    window_ = window;
    windowed_ = true;
    // The place the player left the window, if it is still on a screen.
    if (stored_ && stored_->at) {
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect screen;
            // A point 40 right of and below the stored corner must lie on some display, so that
            // part of the window can be seen. With a single 1920x1080 screen, a corner at 1900,100
            // gives 1940,140, which is outside, and the window stays where it was created.
            const SDL_Point p{stored_->at->x + 40, stored_->at->y + 40};
            if (SDL_GetDisplayBounds(i, &screen) == 0 && SDL_PointInRect(&p, &screen)) {
                SDL_SetWindowPosition(window_, stored_->at->x, stored_->at->y);
                windowedAt_ = *stored_->at;
                break;
            }
        }
    }
    // Comes after the place is restored, because toggleFullscreen() reads the window's present
    // position as the way back.
    if (restoreFullscreen && stored_ && stored_->fullscreen)
        toggleFullscreen();
    if (!watching_) {
        SDL_AddEventWatch(&DesktopProduct::onEvent, this);
        watching_ = true;
    }
    engine::Director::instance().scheduler().scheduleUpdate(
        &checkFullscreenAt_, [this](float) { checkFullscreen(); }, false);
    // A line the window test (and a puzzled player) can look for.
    static constexpr int kLogAfterFrames = 3;
    // The counter's address is the scheduler's key, and the callback's own copy of the pointer
    // keeps it alive until the third frame, when it unschedules itself.
    auto frames = std::make_shared<int>(0);
    engine::Director::instance().scheduler().scheduleUpdate(
        frames.get(),
        [frames](float) {
            if (++*frames == kLogAfterFrames) {
                engine::log("desktop: drawing frames in the window");
                engine::Director::instance().scheduler().unscheduleUpdate(frames.get());
            }
        },
        false);
}

bool DesktopProduct::comeForward() {
    if (!window_)
        return false;
    // Read once before anything changes, so the log line names the state in which the window was
    // found.
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window_);
    if (flags & SDL_WINDOW_HIDDEN)
        SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    engine::log(
        "desktop: another copy was started on this data directory; the window was brought to the front "
        "(it was %s)",
        flags & SDL_WINDOW_MINIMIZED ? "minimised"
        : flags & SDL_WINDOW_HIDDEN  ? "hidden"
                                     : "shown");
    return true;
}

// SDL ignores what an event watch returns, so the event still reaches the queue. shutdown() must
// pass the same function and pointer to remove the watch.
int DesktopProduct::onEvent(void* self, SDL_Event* event) {
    static_cast<DesktopProduct*>(self)->handle(*event);
    return 0;
}

void DesktopProduct::handle(const SDL_Event& e) {
    // Events pumped with the one that made the game ask to end find nobody (its pop-ups may be gone).
    if (engine::Director::instance().isEndRequested())
        return;
    switch (e.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
        // A real mouse (not one SDL made up from a finger) or a finger: the keyboard marks step aside.
        if (e.type != SDL_MOUSEMOTION || e.motion.which != SDL_TOUCH_MOUSEID)
            keys_->mouseUsed();
        break;
    case SDL_TEXTINPUT:
        if (DesktopDialog* dialog = DesktopDialog::shown(); dialog && dialog->isRedeem())
            dialog->typeText(e.text.text);
        break;
    case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        // Stands before the test for repeats, so a held Backspace goes on deleting. Other keys
        // fall through to the handling below.
        if (DesktopDialog* dialog = DesktopDialog::shown(); dialog && dialog->isRedeem()) {
            if (k == SDLK_BACKSPACE) {
                dialog->backspace();
                break;
            }
        }
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        // Tested before the switch, so Alt+Enter does not also act as Enter in the game. Repeats
        // are refused, or holding F11 would switch back and forth.
        if (!e.key.repeat && (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER)))) {
            toggleFullscreen();
            break;
        }
        const bool arrow = k == SDLK_LEFT || k == SDLK_RIGHT || k == SDLK_UP || k == SDLK_DOWN;
        // Held arrows walk the cursor; other keys act once per press.
        if (e.key.repeat && !arrow)
            break;
        // These are key codes of the player's layout, not places on the keyboard, so the letters
        // and signs follow what the keys produce.
        switch (k) {
        case SDLK_LEFT:
            keys_->key(PlayKey::Left, shift);
            break;
        case SDLK_RIGHT:
            keys_->key(PlayKey::Right, shift);
            break;
        case SDLK_UP:
            keys_->key(PlayKey::Up, shift);
            break;
        case SDLK_DOWN:
            keys_->key(PlayKey::Down, shift);
            break;
        case SDLK_SPACE:
            keys_->key(PlayKey::Confirm, shift);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            keys_->key(PlayKey::Enter, shift);
            break;
        case SDLK_TAB:
            keys_->key(PlayKey::Tab, shift);
            break;
        case SDLK_h:
            keys_->key(PlayKey::Hint, shift);
            break;
        case SDLK_s:
            keys_->key(PlayKey::Stats, shift);
            break;
        case SDLK_r:
            keys_->key(PlayKey::Replays, shift);
            break;
        case SDLK_F1:
        case SDLK_QUESTION:
            keys_->key(PlayKey::Keys, shift);
            break;
        case SDLK_SLASH:
            // ? on the keyboards that put it over /.
            if (shift)
                keys_->key(PlayKey::Keys, shift);
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            keys_->key(PlayKey::MusicDown, shift);
            break;
        case SDLK_EQUALS: // + is Shift+= on most keyboards; = alone is the same key
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
            keys_->key(PlayKey::MusicUp, shift);
            break;
        case SDLK_LEFTBRACKET:
            keys_->key(PlayKey::EffectsDown, shift);
            break;
        case SDLK_RIGHTBRACKET:
            keys_->key(PlayKey::EffectsUp, shift);
            break;
        default:
            break;
        }
        break;
    }
    case SDL_WINDOWEVENT:
        // fullscreen_ also covers the borderless form, which has no SDL flag. toggling_ covers
        // reports sent from within the switching call, before fullscreen_ is updated.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // The screen's size while fullscreen is not the window's.
            if (!fullscreen_ && !toggling_ &&
                !(SDL_GetWindowFlags(SDL_GetWindowFromID(e.window.windowID)) & SDL_WINDOW_FULLSCREEN))
                windowSize_ = WindowSize{e.window.data1, e.window.data2};
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            // The switch is read at each focus change, so music turned off in the meantime is not
            // brought back.
            if (auto* audio = dynamic_cast<DesktopAudio*>(&engine::Director::instance().audio()))
                audio->windowFocus(
                    e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED,
                    VantorUserDefault_android::sharedUserDefault()->getBoolForKey("musicOn", false));
        }
        // The engine pauses the game and its music on these; the lines say when the window reported them.
        else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            engine::log("desktop: window minimised");
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
            engine::log("desktop: window restored");
        break;
    default:
        break;
    }
}

// The order matters: the event watch goes first, so no more input arrives; then the game's own
// termination runs, and the flush after it also writes what that changed. The window's place is
// read last, while the window still exists.
void DesktopProduct::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    if (watching_) {
        SDL_DelEventWatch(&DesktopProduct::onEvent, this);
        watching_ = false;
    }
    if (auto* d = engine::Director::aliveInstance(); d && windowed_)
        d->scheduler().unscheduleUpdate(&checkFullscreenAt_);
    if (host_) {
        AppDelegate::applicationWillTerminate();
        VantorUserDefault_android::sharedUserDefault()->flush();
        // In fullscreen the window's position is the screen's, so the place saved before going
        // fullscreen is kept instead.
        WindowPoint at = windowedAt_;
        if (window_ && !fullscreen_)
            SDL_GetWindowPosition(window_, &at.x, &at.y);
        // What is no regular file was said at the start and is left alone.
        const WindowState state(host_->dataDir());
        // The size out of fullscreen is stored beside the fullscreen flag, so the next run can
        // restore both. Runs without a window store nothing.
        if (windowed_ && windowSize_ && !state.leftAlone() &&
            !state.save(WindowLayout{*windowSize_, fullscreen_, at}))
            engine::log("desktop: cannot store the window size in %s", host_->dataDir().c_str());
        window_ = nullptr;
    }
}

} // namespace desktop
