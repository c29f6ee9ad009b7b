/*
 * Turns key presses, from the keyboard or from a script, into moves on the board, steps of the
 * focus ring or calls to the host. key() is the centre: arrows and confirm go to the board cursor
 * while nothing lies over the board, and otherwise to the focus ring. Enter and Space also pass a
 * gate, which closes after a press that took effect and is armed again once a frame. install()
 * sets up that frame update, which also keeps cursor, hint and ring in step with the screen, and
 * adds the script commands that drive the same key() path.
 */
#include "KeyboardPlay.h"

#include "BoardScriptCommands.h"
#include "DesktopDialogs.h"
#include "HelloWorldScene.h"
#include "KeysOverlay.h"
#include "engine/Director.h"

#include <cstdlib>

using engine::Json;
using engine::ScriptArgs;
using engine::ScriptContext;
using engine::ScriptReply;

namespace {

// The board takes keys when nothing lies over it.
bool boardTakesInput(HelloWorld* board) {
    // modalRoot hands back the scene itself when it finds no pop-up, so equality means the board
    // is uncovered. A null board gives false.
    auto scene = engine::Director::instance().getRunningScene();
    return board && scene && modalRoot(*scene) == scene.get();
}

// Deepest-last node of a type name, drawn last among its kind.
void findLast(engine::Node& node, const std::string& type, engine::Node*& found) {
    if (!node.isVisible())
        return;
    // Later matches overwrite earlier ones, so of two shown nodes of the type the one drawn on top
    // is kept, and a nested one beats its owner.
    if (type == node.typeName())
        found = &node;
    for (const auto& child : node.childrenInDrawOrder())
        findLast(*child, type, found);
}

// Depth-first search for the first visible item with the tag. Disabled items are found too;
// whether a tap on one does anything is left to the touch routing.
engine::MenuItem* findItem(engine::Node& node, int tag) {
    for (const auto& child : node.getChildren()) {
        if (!child->isVisible())
            continue;
        if (auto* item = dynamic_cast<engine::MenuItem*>(child.get()); item && item->getTag() == tag)
            return item;
        if (auto* item = findItem(*child, tag))
            return item;
    }
    return nullptr;
}

} // namespace

// The frame callback captures this, so it has to be unscheduled before the object goes. At
// shutdown the director may be gone already, and then there is nothing to undo.
KeyboardPlay::~KeyboardPlay() {
    if (auto* d = engine::Director::aliveInstance(); d && installed_)
        d->scheduler().unscheduleUpdate(this);
}

std::optional<std::pair<PlayKey, bool>> KeyboardPlay::parseKey(const std::string& name) {
    bool shift = false;
    std::string k = name;
    // Tests for the prefix at position 0 only. "shift+left" becomes Left with shift, and "shift++"
    // becomes "+" with shift; a bare "shift+" leaves an empty name, which matches no key.
    if (k.rfind("shift+", 0) == 0) {
        shift = true;
        k = k.substr(6);
    }
    if (k == "left")
        return std::pair{PlayKey::Left, shift};
    if (k == "right")
        return std::pair{PlayKey::Right, shift};
    if (k == "up")
        return std::pair{PlayKey::Up, shift};
    if (k == "down")
        return std::pair{PlayKey::Down, shift};
    if (k == "enter")
        return std::pair{PlayKey::Enter, shift};
    if (k == "space")
        return std::pair{PlayKey::Confirm, shift};
    if (k == "tab")
        return std::pair{PlayKey::Tab, shift};
    static const std::pair<const char*, PlayKey> plain[] = {
        {"h", PlayKey::Hint},    {"s", PlayKey::Stats},       {"r", PlayKey::Replays},
        {"f1", PlayKey::Keys},   {"?", PlayKey::Keys},        {"-", PlayKey::MusicDown},
        {"+", PlayKey::MusicUp}, {"[", PlayKey::EffectsDown}, {"]", PlayKey::EffectsUp},
    };
    for (const auto& [text, key] : plain)
        if (k == text)
            return std::pair{key, shift};
    return std::nullopt;
}

// Returns whether the key did something. Confirm and Enter are refused while the gate is closed,
// so a second press cannot act on a screen that has not had its frame yet.
bool KeyboardPlay::key(PlayKey key, bool shift) {
    // A key the game presses while handling one (the replay list's ring) is part of that press.
    const bool presses = (key == PlayKey::Confirm || key == PlayKey::Enter) && keyDepth_ == 0;
    if (presses && !gate_.open()) {
        sync();
        return false;
    }
    // Counts nested calls and is undone on every return path. presses was worked out before the
    // count rises, so the outermost call sees 0 and a call made from within a callback sees 1 or
    // more and skips the gate.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } depth(keyDepth_);
    HelloWorld* board = HelloWorld::running();
    const bool onBoard = boardTakesInput(board);
    // The check below goes by the order of the enum: Hint and the values after it are taken as
    // commands, so where a new key is declared matters.
    bool done = false;
    // The redeem screen's field takes letters and '-': none of them is a command there.
    if (key >= PlayKey::Hint)
        if (DesktopDialog* dialog = DesktopDialog::shown(); dialog && dialog->isRedeem())
            return false;
    switch (key) {
    case PlayKey::Hint:
        done = onBoard && hint_.show(*board);
        // The cursor stands on the hinted cell, so Space or Enter plays the hint.
        if (done) {
            // Confirm asks the ring before the cursor; a ring left up would take the press meant
            // for the hinted cell.
            focus_.hide();
            cursor_.placeAt(*board, static_cast<int>(hint_.cell()->column),
                            static_cast<int>(hint_.cell()->row));
        }
        break;
    case PlayKey::Keys:
        KeysOverlay::toggle();
        done = true;
        break;
    case PlayKey::Stats:
    case PlayKey::Replays:
        // An unset callback leaves done false, so the key is reported as not handled.
        if (const auto& show = key == PlayKey::Stats ? onStats : onReplays) {
            show();
            done = true;
        }
        break;
    case PlayKey::MusicDown:
    case PlayKey::MusicUp:
    case PlayKey::EffectsDown:
    case PlayKey::EffectsUp:
        if (onVolume) {
            const bool music = key == PlayKey::MusicDown || key == PlayKey::MusicUp;
            onVolume(music, key == PlayKey::MusicUp || key == PlayKey::EffectsUp ? 1 : -1);
            done = true;
        }
        break;
    case PlayKey::Tab:
        focus_.step(shift ? -1 : 1);
        // With no button to go to, step hides the ring; the key then did nothing and the cursor
        // stays.
        done = focus_.isShown();
        // One thing marked at a time: the ring's button, not also the cursor's cell.
        if (done)
            cursor_.hide();
        break;
    case PlayKey::Enter:
        // On the redeem screen Enter confirms the code even if the ring marks another button.
        // Space does not take this path and presses the ringed button.
        if (DesktopDialog* dialog = DesktopDialog::shown(); dialog && dialog->isRedeem()) {
            dialog->confirm();
            done = true;
            break;
        }
        [[fallthrough]];
    case PlayKey::Confirm:
        // A shown ring takes the press whether or not its button still answers; the board is not
        // tried in its place.
        if (focus_.isShown())
            done = focus_.press();
        else if (onBoard)
            done = cursor_.slide(*board);
        break;
    default: {
        // For an arrow one of the two is non-zero: Up gives dc 0, dr -1. Away from the board their
        // sum is the direction, so Left and Up step back, Right and Down forward.
        const int dc = key == PlayKey::Left ? -1 : key == PlayKey::Right ? 1 : 0;
        const int dr = key == PlayKey::Up ? -1 : key == PlayKey::Down ? 1 : 0;
        if (onBoard) {
            focus_.hide();
            if (shift)
                done = cursor_.rotate(*board, dc, dr);
            else {
                // A plain arrow counts as handled even if the cursor did not move.
                cursor_.move(*board, dc, dr);
                done = true;
            }
        } else {
            // Over a pop-up or on a screen without a board, the arrows walk the buttons.
            focus_.step(dc + dr < 0 ? -1 : 1);
            done = focus_.isShown();
        }
        break;
    }
    }
    // A press without effect leaves the gate open, so the next one need not wait for a frame.
    if (done && presses)
        gate_.close();
    // Brings the markers up to date at once, so state read straight after the key already matches.
    sync();
    return done;
}

void KeyboardPlay::mouseUsed() {
    cursor_.hide();
    focus_.hide();
}

void KeyboardPlay::sync() {
    HelloWorld* board = HelloWorld::running();
    // The walk over the scene for pop-ups runs every frame: only a shown cursor or hint needs its answer.
    const bool takesInput = (cursor_.isShown() || hint_.cell()) && boardTakesInput(board);
    // False also stands for "not asked", when neither cursor nor hint is up.
    cursor_.sync(board, takesInput);
    hint_.sync(board, takesInput);
    focus_.sync();
}

Json KeyboardPlay::stateWithKeyboard() const {
    Json s = BoardScriptCommands::stateObject();
    s.set("keyboard", state());
    return s;
}

// "cursor" and "focus" are set on every call, with an empty value when nothing is marked, so a
// script can read them without testing for the field.
Json KeyboardPlay::state() const {
    Json j = Json::object();
    HelloWorld* board = HelloWorld::running();
    // sync may not have run since a pop-up opened, so the cover is tested here as well.
    if (cursor_.isShown() && boardTakesInput(board)) {
        Json cell = Json::array();
        cell.push(cursor_.column());
        cell.push(cursor_.row());
        j.set("cursor", cell);
    } else {
        j.set("cursor", Json());
    }
    if (auto target = focus_.focused()) {
        Json f = Json::object();
        f.set("tag", target->item->getTag());
        // Cut to whole points: a centre at 120.7 is reported as 120.
        f.set("x", static_cast<int>(target->centre().x));
        f.set("y", static_cast<int>(target->centre().y));
        j.set("focus", f);
    } else {
        j.set("focus", Json());
    }
    // Only while shown: the field is new, and runs without a hint read as they always did.
    if (auto cell = hint_.cell()) {
        Json c = Json::array();
        c.push(static_cast<int>(cell->column));
        c.push(static_cast<int>(cell->row));
        j.set("hint", c);
    }
    return j;
}

void KeyboardPlay::install(engine::ScriptHooks& hooks) {
    auto& d = engine::Director::instance();
    // A repeated install adds its commands to the given hooks but must not schedule the frame
    // update twice.
    if (!installed_) {
        d.scheduler().scheduleUpdate(
            this,
            [this](float) {
                // Dialogs that lost their scene leave the stack first, then the markers are
                // matched to the screen, and last the gate is armed for the next press.
                DesktopDialog::forgetDetached();
                sync();
                gate_.arm();
            },
            false);
        installed_ = true;
    }
    hooks.addCommand("press", [this](const ScriptArgs& args, ScriptContext& ctx) {
        if (args.empty())
            return ScriptReply::fail("usage: press KEY... (left, right, up, down, shift+ARROW, enter, space, "
                                     "tab, shift+tab, h, s, r, f1, ?, -, +, [, ], mouse)");
        // A script's line comes after the player saw what the line before left; its keys are a frame apart.
        gate_.arm();
        // Keys take effect one by one: "press left foo" moves left and then fails on foo, with the
        // move left standing.
        for (const auto& name : args) {
            if (name == "mouse") {
                mouseUsed();
                continue;
            }
            auto parsed = parseKey(name);
            if (!parsed)
                return ScriptReply::fail("press: unknown key " + name);
            key(parsed->first, parsed->second);
            // The frame lets the scheduled update run and arm the gate, so "press space space" can
            // act twice.
            ctx.advanceFrames(1);
            BoardScriptCommands::settle(ctx);
        }
        return ScriptReply::ok(stateWithKeyboard());
    });
    hooks.addCommand("tap-item", [this](const ScriptArgs& args, ScriptContext& ctx) {
        if (args.size() != 2)
            return ScriptReply::fail("usage: tap-item TYPE TAG");
        auto scene = engine::Director::instance().getRunningScene();
        engine::Node* owner = nullptr;
        if (scene)
            findLast(*scene, args[0], owner);
        if (!owner)
            return ScriptReply::fail("tap-item: no " + args[0] + " is shown");
        char* end = nullptr;
        const long tag = std::strtol(args[1].c_str(), &end, 10);
        // Trailing characters make the tag invalid: "12x" stops at the x and is reported as a
        // missing button.
        engine::MenuItem* item = *end == '\0' ? findItem(*owner, static_cast<int>(tag)) : nullptr;
        if (!item)
            return ScriptReply::fail("tap-item: " + args[0] + " has no button with tag " + args[1]);
        // rect() is in the parent's space, so the parent converts it. The parent is there because
        // findItem reached the item as a child.
        const engine::Rect r = item->rect();
        const engine::Vec2 centre = item->getParent()->convertToWorldSpace(
            {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
        ctx.touchDown(centre);
        ctx.touchUp(centre);
        ctx.advanceFrames(1);
        BoardScriptCommands::settle(ctx);
        return ScriptReply::ok(stateWithKeyboard());
    });
    // The parameter hides the method of the same name, hence this->state().
    hooks.addStateProvider([this](Json& state) { state.set("keyboard", this->state()); });
}
