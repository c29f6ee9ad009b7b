/*
 * Launching runs a scene with a single layer, whose init draws its textures into the director's
 * cache under fixed names. The sprites, menu items, clock and particles refer to them by those
 * names, so the textures are made first. After that the layer reacts to callbacks: update sets the
 * clock, touches add particle bursts, and the menu changes the background colour and the flag that
 * gates the sparks. Entering the background stops the animation and pauses the music, and
 * returning undoes both.
 */
#include "DemoApp.h"

#include "engine/Engine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace engine;

namespace {

using PixelFn = std::function<Color4B(float u, float v)>;

// A texture of w x h from a function of the pixel centre in [0,1]^2 (v = 0 at the top).
void makeTexture(const std::string& name, int w, int h, const PixelFn& fn) {
    // The name alone decides whether a texture exists: a second call with another size or function
    // under the same name changes nothing.
    auto& cache = Director::instance().textureCache();
    if (cache.find(name))
        return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s)
        return;
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the pitch in bytes, since SDL may pad a row beyond w * 4. RGBA32
        // means the bytes lie in the order r, g, b, a on either endianness.
        auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            Color4B c = fn((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h));
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    cache.add(name, Texture::fromSurface(s, name));
}

// Turns an edge distance into alpha. The clamp comes before the cast because converting an
// out-of-range float to eight bits is undefined; 0.5 gives 127.
std::uint8_t coverage(float d) {
    return std::uint8_t(std::clamp(d, 0.0f, 1.0f) * 255);
}

// Rounded square, white with a soft top highlight (tinted per use).
Color4B tile(float u, float v) {
    float r = 0.18f;
    // Distance is measured from an inner square reaching 0.32 from the centre, and is 0 inside it.
    // Cutting at 0.18 from that square gives straight sides and round corners.
    float dx = std::max(std::fabs(u - 0.5f) - (0.5f - r), 0.0f);
    float dy = std::max(std::fabs(v - 0.5f) - (0.5f - r), 0.0f);
    float dist = std::sqrt(dx * dx + dy * dy);
    auto shade = std::uint8_t(255 - 70 * v);
    // Alpha climbs from 0 to full over 1/60 of the texture, about 1.6 pixels at 96, which smooths
    // the edge.
    return {shade, shade, shade, coverage((r - dist) * 60)};
}

Color4B dot(float u, float v) {
    // Scaled so that d is 0 in the centre and 1 at the middle of each side. The dot is solid up to
    // d = 1/3 and then fades evenly to nothing at 1.
    float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    return {255, 255, 255, coverage((1 - d) * 1.5f)};
}

// Only the alpha of tile is used; its shade gives way to the gradient. The mix runs in float
// because the bottom colour may be the darker one: from 90 to 40, halfway down gives 65.
Color4B button(float u, float v, Color3B top, Color3B bottom) {
    Color4B c = tile(u, v);
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return std::uint8_t(float(a) + (float(b) - float(a)) * v);
    };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), c.a};
}

// Glyph strip "0123456789:;" of 24 x 36 cells rendered from the bundled font.
void makeDigitStrip(const std::string& name) {
    auto& cache = Director::instance().textureCache();
    if (cache.find(name))
        return;
    // The cell size and the first glyph must match what the clock's LabelAtlas is created with
    // (24, 36, '0'); change them together.
    const int cw = 24, ch = 36;
    const std::string glyphs = "0123456789:;";
    SDL_Surface* strip =
        SDL_CreateRGBSurfaceWithFormat(0, cw * int(glyphs.size()), ch, 32, SDL_PIXELFORMAT_RGBA32);
    if (!strip)
        return;
    SDL_FillRect(strip, nullptr, 0);
    if (!TTF_WasInit())
        TTF_Init();
    auto path = LabelTTF::resolveFontFile("Helvetica-Bold", "0");
    // With no usable font the strip is still cached, fully transparent, so the clock shows no
    // digits.
    if (TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), 30)) {
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            char text[2] = {glyphs[i], 0};
            if (SDL_Surface* g = TTF_RenderUTF8_Blended(font, text, {255, 255, 255, 255})) {
                // Copies colour and alpha as they are. Blending onto the transparent strip would
                // darken the soft edges: white at half alpha would turn grey.
                SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_NONE);
                // Centres the glyph in its cell: one 16 wide lands at x = 4 in the first cell and
                // 52 in the third. The blit clips to the strip, not to the cell, so a glyph wider
                // than 24 would reach into its neighbours.
                SDL_Rect dst{int(i) * cw + (cw - g->w) / 2, (ch - g->h) / 2, g->w, g->h};
                SDL_BlitSurface(g, nullptr, strip, &dst);
                SDL_FreeSurface(g);
            }
        }
        TTF_CloseFont(font);
    }
    cache.add(name, Texture::fromSurface(strip, name));
}

ParticleConfig sparkle(bool burst) {
    ParticleConfig c;
    c.texture = "demo_dot";
    c.additive = true;
    c.duration = burst ? 0.15f : -1;
    // The caps fit the rates: a burst emits about 0.15 * 260 = 39 particles, and the fountain, at
    // 30 a second living about 2 seconds, keeps about 60 alive.
    c.maxParticles = burst ? 40 : 60;
    c.emissionRate = burst ? 260 : 30;
    c.life = {burst ? 0.6f : 2.0f, burst ? 0.2f : 0.5f};
    c.angle = {90, burst ? 180.0f : 25.0f};
    c.speed = {burst ? 220.0f : 90.0f, 40};
    c.gravity = {0, burst ? -300.0f : 20.0f};
    c.sourceVar = {burst ? 4.0f : 60.0f, 4};
    c.startSize = {burst ? 22.0f : 30.0f, 8};
    c.endSize = {4, 2};
    c.startColor = {1, 0.85f, 0.35f, 1};
    c.endColor = {1, 0.4f, 0.1f, 0};
    return c;
}

class DemoLayer : public Layer {
public:
    bool init() override {
        setName("demo");
        Size win = Director::instance().getWinSize();
        makeTexture("demo_tile", 96, 96, tile);
        makeTexture("demo_dot", 32, 32, dot);
        makeTexture("demo_button_1", 220, 80, [](float u, float v) {
            return button(u, v, {90, 200, 120}, {40, 140, 70});
        });
        makeTexture("demo_button_2", 220, 80, [](float u, float v) {
            return button(u, v, {40, 140, 70}, {20, 90, 40});
        });
        makeTexture("demo_toggle_on", 220, 80, [](float u, float v) {
            return button(u, v, {90, 160, 230}, {40, 90, 170});
        });
        makeTexture("demo_toggle_off", 220, 80, [](float u, float v) {
            return button(u, v, {150, 150, 160}, {90, 90, 100});
        });
        makeDigitStrip("demo_digits");

        background_ = LayerColor::create({28, 36, 64, 255}, win.width, win.height);
        addChild(background_, -10);

        auto title = LabelTTF::create("Slidemerge engine demo", "Helvetica-Bold", 40);
        title->setPosition(win.width / 2, win.height - 70);
        addChild(title, 5);
        auto hint = LabelTTF::create("Tap anywhere for sparks. Esc quits.", "Helvetica", 22);
        hint->setPosition(win.width / 2, win.height - 115);
        hint->setColor({190, 200, 230});
        addChild(hint, 5);

        // A 6 x 6 board of tiles breathing in a wave.
        const Color3B palette[6] = {{250, 125, 100}, {126, 100, 250}, {100, 250, 125},
                                    {100, 224, 250}, {250, 200, 90},  {250, 100, 224}};
        board_ = Node::create();
        // Six cells of 104 make 624. A 96-pixel tile leaves a gap of 8, and centres run from 52 to
        // 572 on both axes, with row 0 at the highest y.
        board_->setContentSize({624, 624});
        board_->setAnchorPoint({0.5f, 0.5f});
        board_->setPosition(win.width / 2, win.height / 2 + 5);
        board_->setScale(0.92f);
        addChild(board_, 1);
        for (int row = 0; row < 6; ++row) {
            for (int col = 0; col < 6; ++col) {
                auto s = Sprite::create("demo_tile");
                s->setPosition(104.0f * float(col) + 52, 572 - 104.0f * float(row));
                s->setColor(palette[(row + col) % 6]);
                // The delay depends on row + col, as the colour does, so a whole diagonal shares
                // both. It runs from 0 to 0.8 seconds across the board.
                float delay = 0.08f * float(row + col);
                auto breathe =
                    RepeatForever::create(Sequence::create({EaseSineInOut(ScaleTo::create(0.7f, 0.82f)),
                                                            EaseSineInOut(ScaleTo::create(0.7f, 1.0f))}));
                // The wait must happen once while the breathing repeats, so it stays outside the
                // repeated action and a callback starts that action on the tile afterwards.
                s->runAction(
                    Sequence::create({DelayTime::create(delay),
                                      CallFuncN::create([breathe](Node* n) { n->runAction(breathe); })}));
                board_->addChild(s);
            }
        }
        // A tile that keeps bouncing in from the top.
        auto drop = Sprite::create("demo_tile");
        drop->setColor({255, 255, 255});
        drop->setPosition(52 + 104 * 2.5f, 700);
        // The zero-length move and fade put the tile back above the board at full opacity. Without
        // them the second round would begin invisible at the landing point, 312, the middle of the
        // board. One round takes 2.6 seconds.
        drop->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(0, {52 + 104 * 2.5f, 720}), FadeTo::create(0, 255),
                              EaseBounceOut(MoveTo::create(1.2f, {52 + 104 * 2.5f, 312})),
                              DelayTime::create(0.4f), FadeTo::create(0.4f, 0), DelayTime::create(0.6f)})));
        board_->addChild(drop, 2);

        // Clock drawn from the digit strip (':' is the glyph after '9').
        clock_ = LabelAtlas::create("00:00", "demo_digits", 24, 36, '0');
        clock_->setAnchorPoint({0.5f, 0.5f});
        clock_->setPosition(win.width / 2, 150);
        addChild(clock_, 5);

        // Buttons: a plain item that retints the background, a toggle that cycles.
        auto tint = MenuItemImage::create("demo_button_1", "demo_button_2", [this](Node*) { retint(); });
        tint->setPosition(win.width / 2 - 125, 70);
        auto tintText = LabelTTF::create("Colour", "Helvetica-Bold", 30);
        // The centre of the 220 x 80 item, in the item's own coordinates.
        tintText->setPosition(110, 40);
        tint->addChild(tintText, 1);
        auto on = MenuItemImage::create("demo_toggle_on", "demo_toggle_off", nullptr);
        auto off = MenuItemImage::create("demo_toggle_off", "demo_toggle_on", nullptr);
        for (auto& [item, text] : {std::pair{on, "Sparks on"}, std::pair{off, "Sparks off"}}) {
            auto l = LabelTTF::create(text, "Helvetica-Bold", 28);
            l->setPosition(110, 40);
            item->addChild(l, 1);
        }
        // The order of the items matters: index 0 is "Sparks on", which the callback tests for and
        // which agrees with the initial value of sparksOn_.
        auto toggle = MenuItemToggle::create(
            [this](Node* sender) {
                auto* t = static_cast<MenuItemToggle*>(sender);
                sparksOn_ = t->getSelectedIndex() == 0;
                // Creation may have given no particle system, so the pointer is tested. Hiding
                // affects the fountain only; touches check sparksOn_ themselves.
                if (fountain_)
                    fountain_->setVisible(sparksOn_);
            },
            {on, off});
        toggle->setPosition(win.width / 2 + 125, 70);
        auto menu = Menu::create({tint, toggle});
        menu->setPosition(0, 0);
        addChild(menu, 10);

        fountain_ = ParticleSystem::createWithConfig(sparkle(false));
        if (fountain_) {
            fountain_->setPosition(win.width / 2, 200);
            addChild(fountain_, 4);
        }

        setTouchEnabled(true);
        setKeypadEnabled(true);
        scheduleUpdate();
        return true;
    }

    void update(float dt) override {
        elapsed_ += dt;
        int s = int(elapsed_);
        char text[16];
        // Minutes wrap at 100, which keeps the text at five characters: 5999 seconds show as 99:59
        // and 6000 as 00:00.
        std::snprintf(text, sizeof text, "%02d:%02d", (s / 60) % 100, s % 60);
        clock_->setString(text);
    }

    void onTouchesBegan(const TouchSet& touches) override {
        for (Touch* t : touches) {
            if (!sparksOn_)
                continue;
            if (auto burst = ParticleSystem::createWithConfig(sparkle(true))) {
                burst->setPosition(t->getLocation());
                addChild(burst, 20);
            }
        }
    }

    void keyBackClicked() override {
        log("demo: back key");
        Director::instance().end();
    }
    void keyMenuClicked() override { log("demo: menu key"); }

private:
    void retint() {
        static const Color3B colours[] = {{28, 36, 64}, {70, 30, 60}, {20, 60, 50}, {60, 50, 20}};
        // Entry 0 equals the colour the background is created with, so the first press moves on to
        // entry 1. The 4 must stay equal to the length of the table.
        colour_ = (colour_ + 1) % 4;
        background_->runAction(
            TintTo::create(0.4f, colours[colour_].r, colours[colour_].g, colours[colour_].b));
    }

    LayerColor::Ptr background_;
    Node::Ptr board_;
    LabelAtlas::Ptr clock_;
    ParticleSystem::Ptr fountain_;
    float elapsed_ = 0;
    int colour_ = 0;
    bool sparksOn_ = true;
};

} // namespace

Scene::Ptr DemoApp::scene() {
    auto scene = Scene::create();
    scene->setName("demo");
    // If the layer cannot be made, the scene is still returned, just empty.
    if (auto layer = makeNode<DemoLayer>())
        scene->addChild(layer);
    return scene;
}

bool DemoApp::applicationDidFinishLaunching() {
    auto& d = Director::instance();
    d.setDisplayStats(false);
    d.setAnimationInterval(1.0 / 60);
    d.runWithScene(scene());
    return true;
}

void DemoApp::applicationDidEnterBackground() {
    Director::instance().stopAnimation();
    Director::instance().audio().pauseBackgroundMusic();
}

void DemoApp::applicationWillEnterForeground() {
    Director::instance().startAnimation();
    Director::instance().audio().resumeBackgroundMusic();
}
