/*
 * Lets a text script play and arrange the puzzle game: a command's words are looked up in one
 * table and run as a function. Touch commands work out window points from the running board or
 * pop-up and send touches through the script context, then let frames pass until the board is at
 * rest. Fixture commands write settings, board fields or the random seed directly and answer
 * without letting frames pass. Most replies are a JSON state object built by fillState, which also
 * hands over and clears the sounds and alerts gathered since the last one. The hooks must
 * therefore be installed before play for those two lists to fill.
 */
#include "BoardScriptCommands.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GalleryLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "HelloWorldScene.h"
#include "ModeSelect.h"
#include "PopupInfo.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "newbeeLayer.h"
#include "rules/Catalogue.h"
#include "rules/Random.h"

using engine::Json;
using engine::ScriptArgs;
using engine::ScriptContext;
using engine::ScriptReply;
using engine::Vec2;

namespace {

// What GameManager::play and alert were given since the previous state object.
struct Recorded {
    std::vector<int> sounds;
    std::vector<int> alerts;
};

// The one shared instance, created at first use. The observers set in install append to it and
// fillState empties it.
Recorded& recorded() {
    static Recorded calls;
    return calls;
}

// Holds the callback that fillState runs partway through building a state object. It is empty
// until setStateReadObserver is called, so it is tested before the call.
std::function<void()>& stateReadObserver() {
    static std::function<void()> observer;
    return observer;
}

// The most frames settle lets pass: 120 * 60 = 7200.
constexpr int kSettleFrames = 120 * 60;
// How far slide drags, in window units. Only the direction is chosen from the board; the length is
// the same for each cell.
constexpr float kSlideDrag = 60;
// The drag distance that stands for one cell of shift in rotate, so a shift of 3 drags 3 * 104 =
// 312.
constexpr float kPitch = 104;

// The whole text must be one decimal int: from_chars skips no blanks and takes no plus sign, so
// "", " 5", "+5" and "5x" give nullopt, as does a number too large for int.
std::optional<int> parseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// "1,2,3" or "1, 2, 3" spread over several words.
std::optional<std::vector<int>> parseList(const ScriptArgs& args, std::size_t from) {
    // Each word gets a comma after it, so the last number is closed inside the loop like the
    // others. The words "1," and "2" become "1,,2,", and the empty piece between the two commas is
    // skipped.
    std::string joined;
    for (std::size_t i = from; i < args.size(); ++i)
        joined += args[i] + ",";
    std::vector<int> values;
    std::string piece;
    for (char c : joined) {
        if (c == ',' || c == ' ') {
            if (!piece.empty()) {
                // One bad piece rejects the whole list, so a caller never works with part of what
                // was typed.
                auto v = parseInt(piece);
                if (!v)
                    return std::nullopt;
                values.push_back(*v);
                piece.clear();
            }
        } else {
            piece += c;
        }
    }
    // Without words this is an empty list, not nullopt; the callers check the size themselves.
    return values;
}

Vec2 popupPoint(const PopupInfo::WindowPoint& p) {
    return {p.x, p.y};
}

// Down and up at the same point with no move between, which sets a tap apart from the drags of
// slide and rotate.
void tap(ScriptContext& ctx, Vec2 p) {
    ctx.touchDown(p);
    ctx.touchUp(p);
}

// The running scene's main layer content, for "screen".
const char* screenName() {
    auto scene = engine::Director::instance().getRunningScene();
    if (!scene)
        return "other";
    // The board is asked for first; only without one are the scene's direct children searched for
    // the title's layer.
    if (HelloWorld::running())
        return "board";
    for (const auto& child : scene->getChildren())
        if (dynamic_cast<ModeSelect*>(child.get()))
            return "title";
    return "other";
}

// The settings document's elements in order, as stored text.
// The settings in document order, read from the store's document itself: parsing its text again for every
// reply cost more than the rest of the state object.
Json settingsObject() {
    // Values stay the text the store holds, so a stored number 5 appears as "5" and not as a JSON
    // number.
    Json object = Json::object();
    VantorUserDefault_android::sharedUserDefault()->forEachSetting(
        [&object](const char* key, const char* value) { object.set(key, std::string(value)); });
    return object;
}

Json intArray(const std::vector<int>& values) {
    Json::Array array;
    array.reserve(values.size());
    for (int v : values)
        array.emplace_back(v);
    return Json(std::move(array));
}

// Touch commands settle first, so that the reply shows what the move led to. Fixtures pass false:
// their reply shows the state as just set, before another frame can change it. The result of
// settle is not part of the reply.
ScriptReply stateReply(ScriptContext& ctx, bool settleFirst = true) {
    if (settleFirst)
        BoardScriptCommands::settle(ctx);
    return ScriptReply::ok(BoardScriptCommands::stateObject());
}

ScriptReply okReply() {
    Json j = Json::object();
    j.set("ok", true);
    return ScriptReply::ok(j);
}

// Returns null and fills error when no board runs; otherwise error is left alone. The pointer is
// used within one command only, since a later frame may replace the scene.
HelloWorld* requireBoard(std::string& error) {
    HelloWorld* board = HelloWorld::running();
    if (!board)
        error = "no board is running";
    return board;
}

// --- touch commands ----------------------------------------------------------------------------------------

ScriptReply slideCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    if (args.size() != 2)
        return ScriptReply::fail("usage: slide C R");
    auto c = parseInt(args[0]);
    auto r = parseInt(args[1]);
    if (!c || !r || *c < 0 || *c > 5 || *r < 0 || *r > 5)
        return ScriptReply::fail("slide: C and R must be 0..5");
    // A copy taken before the touches, because the slide itself can move the empty cell.
    const rules::GridPoint empty = board->inspect().board().emptyGrid;
    const float col = static_cast<float>(*c), row = static_cast<float>(*r);
    // A cell that is not in line with the empty one, or is the empty one, is still dragged, to the
    // right. The game then answers the input as it would a player's.
    Vec2 drag{kSlideDrag, 0};
    const bool isEmpty = col == empty.column && row == empty.row;
    // The drag points from the cell towards the empty one. Rows count downwards while y grows
    // upwards: with the empty cell at column 2, row 3, "slide 2 5" drags by (0, 60), up, and
    // "slide 4 3" by (-60, 0), left.
    if (!isEmpty && col == empty.column)
        drag = row > empty.row ? Vec2{0, kSlideDrag} : Vec2{0, -kSlideDrag};
    else if (!isEmpty && row == empty.row)
        drag = col > empty.column ? Vec2{-kSlideDrag, 0} : Vec2{kSlideDrag, 0};
    const Vec2 p = board->inspect().cellCentreInWindow(*c, *r);
    ctx.touchDown(p);
    ctx.touchMove(p + drag);
    ctx.touchUp(p + drag);
    return stateReply(ctx);
}

ScriptReply rotateCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    if (args.size() != 3 || (args[0] != "row" && args[0] != "col"))
        return ScriptReply::fail("usage: rotate row|col I S");
    auto line = parseInt(args[1]);
    auto shift = parseInt(args[2]);
    if (!line || *line < 0 || *line > 5)
        return ScriptReply::fail("rotate: I must be 0..5");
    if (!shift || *shift < -6 || *shift > 6)
        return ScriptReply::fail("rotate: S must be -6..6");
    // Outside rotation mode the same drag would be taken by the game as some other input, so the
    // command refuses before it touches anything.
    if (board->inspect().board().moveMode != rules::MOVE_ROTATION)
        return ScriptReply::fail("rotate: the special power is not running");
    const bool row = args[0] == "row";
    // The finger starts on the third cell of the line (index 2). Any cell of the line would name
    // it; what counts is the distance dragged from there.
    const Vec2 p =
        row ? board->inspect().cellCentreInWindow(2, *line) : board->inspect().cellCentreInWindow(*line, 2);
    // A row moves right for S > 0, a column down (-y).
    const Vec2 unit = row ? Vec2{kPitch, 0} : Vec2{0, -kPitch};
    ctx.touchDown(p);
    // A shift of 0 goes one cell out and back, so the game sees a real drag that ends where it
    // began. Lifting at once would be a plain tap.
    if (*shift == 0) {
        ctx.touchMove(p + unit);
        ctx.touchMove(p);
        ctx.touchUp(p);
    } else {
        // The whole shift is one move: S = -2 on a row ends 208 to the left, S = 3 on a column
        // ends 312 further down.
        const Vec2 end = p + unit * static_cast<float>(*shift);
        ctx.touchMove(end);
        ctx.touchUp(end);
    }
    return stateReply(ctx);
}

ScriptReply cellCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    if (args.size() != 2)
        return ScriptReply::fail("usage: cell C R");
    auto c = parseInt(args[0]);
    auto r = parseInt(args[1]);
    if (!c || !r)
        return ScriptReply::fail("cell: C and R must be numbers");
    tap(ctx, board->inspect().cellCentreInWindow(*c, *r));
    return stateReply(ctx);
}

ScriptReply buttonCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    if (args.size() != 1)
        return ScriptReply::fail("usage: button shuffle|two|bomb|power|pause");
    // The board resolves the name, so the names accepted are those it knows; the usage text only
    // lists them for the reader.
    auto centre = board->inspect().buttonCentreInWindow(args[0]);
    if (!centre)
        return ScriptReply::fail("button: no button named " + args[0]);
    tap(ctx, *centre);
    return stateReply(ctx);
}

// The top pop-up as PopupInfo, or null.
PopupInfo* topPopup() {
    // The back of the list is the top pop-up. Null means either an empty list or a top pop-up of
    // another class, so closePopupCommand tests for an empty list first to tell the two apart.
    auto& popups = GameManager::sharedGameManager()->popups;
    if (popups.empty())
        return nullptr;
    return dynamic_cast<PopupInfo*>(popups.back());
}

// Taps the button that leads on from whatever is in front, tried in this order: the top pop-up,
// the tutorial's ok, the collection inside the results panel, the results panel itself. Only one
// is tapped per call, so a chain of panels takes one call for each.
ScriptReply closePopupCommand(const ScriptArgs& args, ScriptContext& ctx) {
    if (!args.empty())
        return ScriptReply::fail("usage: close-popup");
    // With a pop-up on the stack nothing behind it is tried: if it offers no button the command
    // fails instead of going on to the tutorial or the results.
    if (!GameManager::sharedGameManager()->popups.empty()) {
        PopupInfo* top = topPopup();
        if (!top)
            return ScriptReply::fail("close-popup: the top pop-up names no button");
        auto button = top->primaryButtonInWindow();
        if (!button)
            return ScriptReply::fail("close-popup: " + top->popupName() + " has no primary button now");
        tap(ctx, popupPoint(*button));
        return stateReply(ctx);
    }
    HelloWorld* board = HelloWorld::running();
    if (board) {
        if (auto tutorial =
                std::dynamic_pointer_cast<newbeeLayer>(board->getChildByTag(HelloWorld::kTutorialTag))) {
            // The tutorial may show no ok button at its present step; then the search goes on to
            // the results panel.
            if (auto ok = tutorial->okButtonInWindow()) {
                tap(ctx, popupPoint(*ok));
                return stateReply(ctx);
            }
        }
        // After the game: the results panel's continue, then the collection it opened.
        if (engine::Node* results = board->inspect().view().resultsPanel()) {
            // The collection is a child of the results panel, so it is looked for before the
            // panel's own button. In the other order, continue would be tapped again while the
            // collection is open.
            for (const auto& child : results->getChildren()) {
                if (auto* gallery = dynamic_cast<GalleryLayer*>(child.get())) {
                    if (auto back = gallery->primaryButtonInWindow()) {
                        tap(ctx, popupPoint(*back));
                        return stateReply(ctx);
                    }
                }
            }
            if (auto* panel = dynamic_cast<PopupInfo*>(results)) {
                if (auto cont = panel->primaryButtonInWindow()) {
                    tap(ctx, popupPoint(*cont));
                    return stateReply(ctx);
                }
            }
        }
    }
    return ScriptReply::fail("close-popup: no pop-up is open");
}

// Works on the stack's top pop-up only; the tutorial and the results panel are not tried here.
ScriptReply cancelPopupCommand(const ScriptArgs& args, ScriptContext& ctx) {
    if (!args.empty())
        return ScriptReply::fail("usage: cancel-popup");
    PopupInfo* top = topPopup();
    if (!top)
        return ScriptReply::fail("cancel-popup: no pop-up is open");
    auto button = top->cancelButtonInWindow();
    if (!button)
        return ScriptReply::fail("cancel-popup: " + top->popupName() + " has no cancel button");
    tap(ctx, popupPoint(*button));
    return stateReply(ctx);
}

// --- fixtures ----------------------------------------------------------------------------------------------

ScriptReply setSettingCommand(const ScriptArgs& args, ScriptContext& ctx) {
    if (args.size() < 3)
        return ScriptReply::fail("usage: set-setting KEY bool|int|string VALUE");
    const std::string& key = args[0];
    const std::string& type = args[1];
    // Key and value are checked before the store is touched, so a refused command leaves the
    // settings as they were.
    if (!VantorUserDefault_android::isValidKey(key))
        return ScriptReply::fail("set-setting: not a usable key: " + key);
    auto* store = VantorUserDefault_android::sharedUserDefault();
    if (type == "bool") {
        if (args.size() != 3)
            return ScriptReply::fail("set-setting: one bool value");
        if (args[2] == "true" || args[2] == "1")
            store->setBoolForKey(key, true);
        else if (args[2] == "false" || args[2] == "0")
            store->setBoolForKey(key, false);
        else
            return ScriptReply::fail("set-setting: bool value must be true or false");
    } else if (type == "int") {
        auto v = args.size() == 3 ? parseInt(args[2]) : std::nullopt;
        if (!v)
            return ScriptReply::fail("set-setting: int value must be a number");
        store->setIntegerForKey(key, *v);
    } else if (type == "string") {
        // The script splits its line into words, so a text value is put together again with one
        // space between them: "set-setting K string a b" stores "a b".
        std::string value = args[2];
        for (std::size_t i = 3; i < args.size(); ++i)
            value += " " + args[i];
        if (!VantorUserDefault_android::isValidValue(value))
            return ScriptReply::fail("set-setting: not a storable text");
        store->setStringForKey(key, value);
    } else {
        return ScriptReply::fail("set-setting: type must be bool, int or string");
    }
    store->flush();
    // The empty change leaves the board's data alone and asks only for the HUD to be drawn again,
    // so that it can pick up the new setting. Without a board the setting is stored all the same.
    if (HelloWorld* board = HelloWorld::running())
        board->changeModel({}, HelloWorld::Redraw::Hud);
    return stateReply(ctx, false);
}

// Checks the whole list and the board's condition before changing a cell, so a refused command
// leaves the board untouched.
ScriptReply setCellsCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    auto values = parseList(args, 0);
    if (!values || values->size() != rules::CELL_COUNT)
        return ScriptReply::fail("set-cells: 36 comma-separated numbers");
    int empties = 0;
    for (int v : *values) {
        if (!rules::isStorableCellValue(v))
            return ScriptReply::fail("set-cells: " + std::to_string(v) + " is not a cell value");
        // The comparison adds 1 or 0. The count must end at exactly one, because a slide moves a
        // tile into the single empty cell.
        empties += v == rules::ITEM_EMPTY;
    }
    if (empties != 1)
        return ScriptReply::fail("set-cells: exactly one cell must be -1");
    // A running turn still has steps to carry out on the old cells, so the cells are replaced only
    // when none is pending and the board takes touches.
    if (board->inspect().turns().pending() != 0 || !board->inspect().view().isTouchOn())
        return ScriptReply::fail("set-cells: a turn is running");
    // The rebuild takes the board's own pop-ups off the screen; they must not stay on the stack.
    if (!GameManager::sharedGameManager()->popups.empty())
        return ScriptReply::fail("set-cells: close the pop-ups first");
    board->changeModel(
        [&](rules::Board& b) {
            // The list is in the order of Board::cells, which is also the order of "cells" in the
            // state object, so a reported board can be set again as it was.
            for (std::size_t i = 0; i < values->size(); ++i)
                b.cells[i] = (*values)[i];
        },
        HelloWorld::Redraw::Screen);
    return stateReply(ctx, false);
}

ScriptReply setFieldCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    if (args.size() != 2)
        return ScriptReply::fail("usage: set-field NAME VALUE");
    auto v = parseInt(args[1]);
    if (!v)
        return ScriptReply::fail("set-field: VALUE must be a number");
    const std::string& name = args[0];
    // Maps a script name to the Board member it sets. These take any int; fields with a limited
    // set of values have their own branches below.
    static const std::map<std::string, int rules::Board::*> ints{
        {"score", &rules::Board::score},
        {"stepLeft", &rules::Board::stepLeft},
        {"stepSpend", &rules::Board::stepSpend},
        {"lastRobot", &rules::Board::lastRobot},
        {"dazhaoPercent", &rules::Board::dazhaoPercent},
        {"dazhaoLeft", &rules::Board::dazhaoLeft}};
    std::function<void(rules::Board&)> change;
    if (auto it = ints.find(name); it != ints.end()) {
        // The member pointer and the value are copied into the closure, so it does not depend on
        // the map iterator or on v.
        change = [field = it->second, value = *v](rules::Board& b) { b.*field = value; };
    } else if (name == "dazhaoying") {
        if (*v != 0 && *v != 1)
            return ScriptReply::fail("set-field: dazhaoying is 0 or 1");
        change = [on = *v == 1](rules::Board& b) { b.dazhaoying = on; };
    } else if (name == "moveMode") {
        // Only the two modes are let through. Setting the rotation mode here also satisfies the
        // check that rotate makes.
        if (*v != rules::MOVE_SLIDE && *v != rules::MOVE_ROTATION)
            return ScriptReply::fail("set-field: moveMode is 1 or 4");
        change = [mode = *v](rules::Board& b) { b.moveMode = mode; };
    } else {
        return ScriptReply::fail("set-field: unknown field " + name);
    }
    board->changeModel(change, HelloWorld::Redraw::Hud);
    return stateReply(ctx, false);
}

ScriptReply setPoolCommand(const ScriptArgs& args, ScriptContext& ctx) {
    std::string error;
    HelloWorld* board = requireBoard(error);
    if (!board)
        return ScriptReply::fail(error);
    auto values = parseList(args, 0);
    if (!values || values->size() < 2)
        return ScriptReply::fail("set-pool: at least two comma-separated item ids");
    // Each id must lie in 0..TOP_ROBOT, which keeps out the empty cell's -1.
    for (int v : *values)
        if (v < 0 || v > rules::TOP_ROBOT)
            return ScriptReply::fail("set-pool: " + std::to_string(v) + " is not a droppable item");
    // Replaces the whole pool. An id given twice stays in it twice, and no redraw is asked for
    // since no cell changes.
    board->changeModel([&](rules::Board& b) { b.spawnPool.assign(values->begin(), values->end()); },
                       HelloWorld::Redraw::None);
    return stateReply(ctx, false);
}

ScriptReply reseedCommand(const ScriptArgs& args, ScriptContext& ctx) {
    if (args.size() != 1)
        return ScriptReply::fail("usage: reseed N");
    // Parsed as long long and not with parseInt, so that seeds beyond the range of int are
    // accepted, for example 3000000000.
    long long n = 0;
    const char* end = args[0].data() + args[0].size();
    auto [ptr, ec] = std::from_chars(args[0].data(), end, n);
    if (ec != std::errc() || ptr != end)
        return ScriptReply::fail("reseed: N must be a number");
    rules::Random::shared().seed(n);
    return stateReply(ctx, false);
}

ScriptReply startCommand(const ScriptArgs& args, ScriptContext& ctx) {
    if (args.size() != 1 || (args[0] != "board" && args[0] != "title"))
        return ScriptReply::fail("usage: start board|title");
    auto& director = engine::Director::instance();
    if (args[0] == "board") {
        // Set before the scene is built, so that the new board is created with this mode already
        // in place.
        GameManager::sharedGameManager()->gameMode = 1;
        director.replaceScene(HelloWorld::scene());
    } else {
        director.replaceScene(ModeSelect::scene());
    }
    // Runs one frame on the new scene's behalf before answering. The reply is a bare ok; a script
    // that wants the state asks with dump-state.
    ctx.advanceFrames(1);
    return okReply();
}

// Lets no frame pass, but it is not a pure read: like other state replies it takes the gathered
// sounds and alerts with it.
ScriptReply dumpStateCommand(const ScriptArgs&, ScriptContext&) {
    return ScriptReply::ok(BoardScriptCommands::stateObject());
}

// Built once and shared by install and run, so a command added here is reachable both from the
// script hooks and by a direct call.
const std::map<std::string, engine::ScriptCommand>& commandTable() {
    static const std::map<std::string, engine::ScriptCommand> table{
        {"slide", slideCommand},
        {"rotate", rotateCommand},
        {"cell", cellCommand},
        {"button", buttonCommand},
        {"close-popup", closePopupCommand},
        {"cancel-popup", cancelPopupCommand},
        {"set-setting", setSettingCommand},
        {"set-cells", setCellsCommand},
        {"set-field", setFieldCommand},
        {"set-pool", setPoolCommand},
        {"reseed", reseedCommand},
        {"start", startCommand},
        {"dump-state", dumpStateCommand},
    };
    return table;
}

} // namespace

void BoardScriptCommands::install(engine::ScriptHooks& hooks) {
    for (const auto& [name, fn] : commandTable())
        hooks.addCommand(name, fn);
    hooks.addStateProvider([](Json& state) { fillState(state); });
    // Nothing of the game exists yet when the desktop registers these: the launch creates it in its order.
    GameManager::setPlayObserver([](int effect) { recorded().sounds.push_back(effect); });
    // Both lists grow until a state object is built, whether the play comes from a script or not.
    GameManager::setAlertObserver([](int kind) { recorded().alerts.push_back(kind); });
}

ScriptReply BoardScriptCommands::run(const ScriptArgs& words, ScriptContext& ctx) {
    if (words.empty())
        return ScriptReply::fail("empty command");
    auto it = commandTable().find(words.front());
    if (it == commandTable().end())
        return ScriptReply::fail("unknown command " + words.front());
    // The first word is dropped: "slide 2 3" reaches slideCommand as the two arguments "2" and
    // "3".
    return it->second(ScriptArgs(words.begin() + 1, words.end()), ctx);
}

// Returns true once the board is at rest or gone, false when the frame limit runs out first.
bool BoardScriptCommands::settle(ScriptContext& ctx) {
    // One frame passes before the first test. A board that has not yet acted on the touch could
    // still look idle, and settle would return too early.
    ctx.advanceFrames(1);
    for (int frame = 1; frame < kSettleFrames; ++frame) {
        // Fetched again for each frame, because a frame may end the board's scene and leave an
        // earlier pointer dangling.
        HelloWorld* board = HelloWorld::running();
        if (!board)
            return true;
        // Both must hold: an idle board can still have a turn waiting to go on.
        if (board->inspect().isIdle() && board->inspect().turns().pending() == 0)
            return true;
        ctx.advanceFrames(1);
    }
    return false;
}

// Replaces the previous observer; an empty function turns the call off.
void BoardScriptCommands::setStateReadObserver(std::function<void()> observer) {
    stateReadObserver() = std::move(observer);
}

Json BoardScriptCommands::stateObject() {
    Json state = Json::object();
    fillState(state);
    return state;
}

// Adds the game's fields to the given object. Reading has side effects: the observer is called and
// the sounds and alerts are cleared, so two calls in a row can differ.
void BoardScriptCommands::fillState(Json& state) {
    GameManager* gm = GameManager::sharedGameManager();
    HelloWorld* board = HelloWorld::running();
    state.set("screen", screenName());
    if (board) {
        const rules::Board& b = board->inspect().board();
        state.set("cells", intArray(std::vector<int>(b.cells.begin(), b.cells.end())));
        Json empty = Json::array();
        empty.push(static_cast<int>(b.emptyGrid.column));
        empty.push(static_cast<int>(b.emptyGrid.row));
        state.set("emptyGrid", empty);
        state.set("bubbleMarks", intArray(std::vector<int>(b.bubbleMarks.begin(), b.bubbleMarks.end())));
        state.set("score", b.score);
        state.set("stepLeft", b.stepLeft);
        state.set("stepSpend", b.stepSpend);
        state.set("lastRobot", b.lastRobot);
        state.set("dazhaoPercent", b.dazhaoPercent);
        state.set("dazhaoying", b.dazhaoying);
        state.set("dazhaoLeft", b.dazhaoLeft);
        state.set("moveMode", b.moveMode);
        state.set("spawnPool", intArray(std::vector<int>(b.spawnPool.begin(), b.spawnPool.end())));
        state.set("touchEnabled", board->inspect().view().isTouchOn());
        state.set("gameOver", board->inspect().rules().gameEnded());
        state.set("bombTargeting", board->inspect().arming().isArmed(rules::Tool::Bomb));
        state.set("twoTargeting", board->inspect().arming().isArmed(rules::Tool::Two));
    } else {
        // Without a board the same keys are present as null, so a reader finds one set of keys on
        // each screen. A field added to the branch above belongs in this list too.
        for (const char* key : {"cells", "emptyGrid", "bubbleMarks", "score", "stepLeft", "stepSpend",
                                "lastRobot", "dazhaoPercent", "dazhaoying", "dazhaoLeft", "moveMode",
                                "spawnPool", "touchEnabled", "gameOver", "bombTargeting", "twoTargeting"})
            state.set(key, Json());
    }
    state.set("draws", static_cast<unsigned long long>(rules::Random::shared().draws()));
    // Called after the board and the draw count are read and before the sounds and alerts are
    // taken. The observer must not build a state object itself, since that would call it again
    // without end.
    if (stateReadObserver())
        stateReadObserver()();
    // The exchange hands over the list and leaves an empty one, so each sound is told once: if
    // slide answered [3, 5], a dump-state right after it answers [].
    state.set("sounds", intArray(std::exchange(recorded().sounds, {})));
    state.set("alerts", intArray(std::exchange(recorded().alerts, {})));
    Json popups = Json::array();
    // From bottom to top: the last name is the pop-up that close-popup and cancel-popup act on.
    for (std::size_t i = 0; i < gm->popups.size(); ++i) {
        if (auto* info = dynamic_cast<PopupInfo*>(gm->popups[i]))
            popups.push(info->popupName());
        else
            popups.push("other");
    }
    state.set("popups", popups);
    // Stays null unless a board runs and its tutorial is open.
    Json step;
    if (board) {
        if (auto tutorial =
                std::dynamic_pointer_cast<newbeeLayer>(board->getChildByTag(HelloWorld::kTutorialTag)))
            step = Json(tutorial->getTutorialStep());
    }
    state.set("tutorialStep", step);
    state.set("settings", settingsObject());
    // Only when there is something to tell: the stored settings could not be read.
    if (const std::string& notice = VantorUserDefault_android::sharedUserDefault()->notice(); !notice.empty())
        state.set("storeNotice", notice);
}
