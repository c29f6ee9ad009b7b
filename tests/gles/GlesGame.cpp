/*
 * Plays the game on a chosen renderer and turns the result into pictures and state text that can
 * be compared. Environment::SetUp builds both backends, and use picks the one that advance and
 * draw then work with, through the shared variable active. A test calls freshGame first and then
 * one of the scene functions, which steer the board through script commands and real touches. Time
 * and drawing are kept apart: advance runs frames without painting, and draw renders the scene as
 * it stands.
 */
#include "GlesGame.h"
#include "AppDelegate.h"

#include <GLES2/gl2.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "BoardScriptCommands.h"
#include "DesktopHost.h"
#include "GameManager.h"
#include "HelloWorldScene.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/gles/HeadlessGlesBackend.h"
#include "engine/headless/HeadlessBackend.h"

namespace glestest {

namespace {

std::unique_ptr<engine::HeadlessBackend> sdlBackend;
std::unique_ptr<engine::HeadlessGlesBackend> glesBackend;
std::filesystem::path dataDir;
// The choice last made through use. It outlives a director reset, so freshGame can put the same
// renderer back.
Which active = Which::Sdl;

// Writes a fixed value under each key, so that nothing an earlier game stored can make two runs
// differ.
void setUpSettings() {
    auto* store = VantorUserDefault_android::sharedUserDefault();
    store->setBoolForKey("newbee", false);
    store->setBoolForKey("soundOn", true);
    store->setBoolForKey("musicOn", false);
    for (const char* flag : {"firstBall", "firstAlienMerge", "firstLarge", "first100", "firstDazhao",
                             "firstBuyDazhao", "alreadyHaveRobot"})
        store->setBoolForKey(flag, true);
    store->setBoolForKey("g1_ingame", false);
    store->setIntegerForKey("g1_hiscore", 1000);
    store->setIntegerForKey("bigOnes", 5);
    store->setIntegerForKey("bigGot", 0);
    store->setIntegerForKey("gold", 200);
    store->setIntegerForKey("gameCount", 1);
    store->flush();
}

// No three equal items touch: a row steps by one, a column by two, modulo five.
std::string restingCells() {
    const int items[5] = {0, 1, 2, 3, 9};
    std::string text;
    for (int i = 0; i < 36; ++i) {
        const int row = i / 6, col = i % 6;
        // Cell 7 is row 1, column 1: (1 + 2) % 5 is 3, which picks item 3. Its right neighbour has
        // index 4 and the cell in the next row index 0, so both differ from it. The last cell gets
        // -1 in place of an item.
        const int item = i == 35 ? -1 : items[(col + 2 * row) % 5];
        text += (i ? "," : "") + std::to_string(item);
    }
    return text;
}

engine::Vec2 cellCentre(int col, int row) {
    // Needs a running board, so "start board" has to come first.
    return HelloWorld::running()->inspect().cellCentreInWindow(col, row);
}

// Press, move and release follow each other with no frame in between, and the release is at the
// point of the last move.
void slide(Context& ctx, int col, int row, engine::Vec2 by) {
    const engine::Vec2 from = cellCentre(col, row);
    ctx.touchDown(from);
    ctx.touchMove(from + by);
    ctx.touchUp(from + by);
}

void startBoard(Context& ctx) {
    setUpSettings();
    command(ctx, "start board");
    // The seed is set after the board exists, because building it fills the cells from the clock.
    // The random numbers from here on repeat, but the first cells do not, so the scenes below set
    // their own.
    command(ctx, "reseed 4242");
}

} // namespace

const char* nameOf(Which w) {
    return w == Which::Sdl ? "sdl" : "gles";
}

bool Picture::save(const std::string& path) const {
    return surface && IMG_SavePNG(surface.get(), path.c_str()) == 0;
}

Difference compare(const Picture& a, const Picture& b, int tolerance) {
    Difference d;
    if (!a.surface || !b.surface || a.surface->w != b.surface->w || a.surface->h != b.surface->h) {
        // Pictures that are missing or differ in size count as one pixel that differs, so
        // fraction() is 1.0 and no sensible limit lets them pass.
        d.pixels = 1;
        d.differing = 1;
        d.largest = 255;
        return d;
    }
    for (int y = 0; y < a.surface->h; ++y)
        for (int x = 0; x < a.surface->w; ++x) {
            const std::uint8_t* p = a.at(x, y);
            const std::uint8_t* q = b.at(x, y);
            // The worst of the four channels decides for the pixel. With a tolerance of 8,
            // differences of 3, 9, 0 and 0 give 9 and count; a worst value of exactly 8 does not.
            // largest is raised even by pixels within the tolerance.
            int far = 0;
            for (int c = 0; c < 4; ++c)
                far = std::max(far, std::abs(int(p[c]) - int(q[c])));
            d.largest = std::max(d.largest, far);
            d.differing += far > tolerance;
            ++d.pixels;
        }
    return d;
}

void Environment::SetUp() {
    // The process id keeps test programs that run at the same time out of each other's directory.
    dataDir = std::filesystem::temp_directory_path() / ("gles_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    host::installHost(std::make_shared<desktop::DesktopHost>(dataDir, "en"));
    auto& director = engine::Director::instance();
    director.files().setSearchPaths(AppDelegate::resourceSearchPaths("", ""));
    IMG_Init(IMG_INIT_PNG);
    director.setFrameSize({float(kWidth), float(kHeight)});
    sdlBackend = engine::HeadlessBackend::create(kWidth, kHeight);
    ASSERT_NE(sdlBackend, nullptr) << "no SDL software renderer";
    sdlBackend->setDrawEveryFrame(false);
    // The bootstrap installs Mesa: no context here is a fault, not a reason to skip.
    std::string error;
    glesBackend = engine::HeadlessGlesBackend::create(kWidth, kHeight, &error);
    ASSERT_NE(glesBackend, nullptr) << "no GL ES context from EGL: " << error;
    glesBackend->setDrawEveryFrame(false);
    GameManager::sharedGameManager()->detectDevice();
    BoardScriptCommands::install(director.scriptHooks());
    // Comes last, because use requires both backends to exist.
    use(Which::Sdl);
}

void Environment::TearDown() {
    GameManager::sharedGameManager()->popups.clear();
    // The director holds a pointer to the renderer inside a backend, so it is reset before the
    // backends are destroyed.
    engine::Director::instance().reset();
    glesBackend.reset();
    sdlBackend.reset();
    IMG_Quit();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void use(Which w) {
    ASSERT_TRUE(sdlBackend && glesBackend);
    active = w;
    if (w == Which::Gles)
        glesBackend->install();
    else
        engine::Director::instance().setRenderer(&sdlBackend->renderer());
}

Which current() {
    return active;
}

void advance(int frames) {
    if (active == Which::Gles)
        glesBackend->advance(frames);
    else
        sdlBackend->advance(frames);
}

Picture draw() {
    Picture p;
    engine::Director::instance().render();
    if (active == Which::Gles) {
        p.surface.reset(glesBackend->readFrame());
        // GL answers a wrong call by ignoring it: the only trace is its error flag.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "GL error while drawing";
    } else {
        // SDL collects drawing calls in batches. Without the flush, the surface could be copied
        // before the last of them reached it.
        SDL_RenderFlush(sdlBackend->renderer().sdl());
        // The picture gets a copy of its own, because the backend goes on drawing into the same
        // surface.
        p.surface.reset(SDL_DuplicateSurface(sdlBackend->surface()));
    }
    return p;
}

bool loseGlesContext(LossReport report, std::string* error) {
    return glesBackend->loseContext(report == LossReport::Before ? engine::HeadlessGlesBackend::Report::Before
                                                                 : engine::HeadlessGlesBackend::Report::After,
                                    error);
}

std::uint64_t glesUploads() {
    return glesBackend->renderer().uploads();
}

void Context::touchDown(engine::Vec2 p, int id) {
    engine::Director::instance().touchDispatcher().touchBegan(id, p);
}
void Context::touchMove(engine::Vec2 p, int id) {
    engine::Director::instance().touchDispatcher().touchMoved(id, p);
}
void Context::touchUp(engine::Vec2 p, int id) {
    engine::Director::instance().touchDispatcher().touchEnded(id, p);
}
void Context::key(engine::Key k) {
    engine::Director::instance().keypadDispatcher().dispatch(k);
}

// Splits the line at white space, so a list such as the one for set-cells must be written without
// spaces. The first word, the command name, is passed on too. A refusal is recorded as a test
// failure, but the caller still runs on with the reply.
engine::Json command(Context& ctx, const std::string& line) {
    std::istringstream in(line);
    engine::ScriptArgs words;
    for (std::string w; in >> w;)
        words.push_back(w);
    engine::ScriptReply reply = BoardScriptCommands::run(words, ctx);
    EXPECT_FALSE(reply.failed()) << line << ": " << reply.error;
    return reply.json;
}

std::string stateText() {
    engine::Json state = BoardScriptCommands::stateObject();
    // The sounds since the last look are events, not state: each look empties them. The saved board is
    // the one the screen filled from the clock when it was built until a turn ends (the cells are
    // compared anyway).
    state.set("sounds", engine::Json());
    if (state.has("settings"))
        state["settings"].set("g1_board", engine::Json());
    return state.dump();
}

void freshGame() {
    GameManager::sharedGameManager()->popups.clear();
    auto& d = engine::Director::instance();
    d.reset();
    // The reset clears the hooks and the renderer, so both are set again before anything is run or
    // drawn.
    BoardScriptCommands::install(d.scriptHooks());
    use(active);
    // The result is thrown away: the call is made because reading the state empties the list of
    // sounds.
    BoardScriptCommands::stateObject(); // the sounds of the last game
    setUpSettings();
}

void titleScene(Context& ctx) {
    command(ctx, "start title");
    advance(30);
}

void boardAtRest(Context& ctx) {
    startBoard(ctx);
    command(ctx, "set-cells " + restingCells());
    advance(30);
}

void powerRunning(Context& ctx) {
    boardAtRest(ctx);
    // The field is raised to 100 and given ten frames before the button is pressed. The 30 frames
    // after the press leave the scene with the power under way.
    command(ctx, "set-field dazhaoPercent 100");
    advance(10);
    command(ctx, "button power");
    advance(30);
}

// The last move of a game, as the results panel's screenshots have it: its tally has run to the end.
void resultsPanel(Context& ctx) {
    startBoard(ctx);
    command(ctx,
            "set-cells 3,3,30,4,31,3,32,4,33,5,34,6,30,7,31,7,32,33,34,30,31,32,33,34,30,31,32,33,34,30,31,"
            "32,33,34,30,-1");
    command(ctx, "set-field score 1234");
    command(ctx, "set-field stepLeft 1");
    // Must follow startBoard, which writes 0 to this key.
    VantorUserDefault_android::sharedUserDefault()->setIntegerForKey("bigGot", 1);
    // stepLeft is 1, so this slide uses up the last move. It starts at column 5, row 4, and the
    // 300 frames after it give the panel time to finish.
    slide(ctx, 5, 4, {0, -60});
    advance(300);
}

void startCascade(Context& ctx) {
    startBoard(ctx);
    command(ctx, "set-cells 12,12,12,1,9,10,21,21,21,10,1,9,3,3,3,9,10,1,14,14,14,1,9,10,0,1,9,10,0,1,9,10,0,"
                 "1,9,-1");
    // Just two frames pass between setting the cells and the slide. No frames are run after it, so
    // the caller decides how far into the cascade to look.
    advance(2);
    slide(ctx, 4, 5, {60, 0});
}

} // namespace glestest
