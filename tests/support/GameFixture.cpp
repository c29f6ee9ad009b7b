/*
 * Restarts the director and headless backend for each test while the fake host, the settings store
 * and the game manager live on for the whole process. Starting builds a new surface, points the
 * file search at the game's resources and cleans the manager; a test then runs a scene, advances
 * frames, sends touches and inspects the node tree or the played effects. Teardown cleans the
 * manager again before the director and backend go.
 */
#include "GameFixture.h"

#include "AppDelegate.h"

#include <cmath>

namespace testsupport {

FakeHost& GameFixture::host() {
    // Built on the first call and kept until the process ends, so replies a test changes and calls
    // it records are still there for the next test unless it resets them.
    static const std::shared_ptr<FakeHost> installed = [] {
        auto h = std::make_shared<FakeHost>();
        h->strings = {{"c2d_get_game_language", "en-us"},
                      {"c2d_get_game_version", "1.0.0"},
                      {"c2d_get_game_code", "1"},
                      {"c2d_get_umeng_channel", "desktop"}};
        host::installHost(h);
        return h;
    }();
    return *installed;
}

VantorUserDefault_android& GameFixture::store() {
    host();
    return *VantorUserDefault_android::sharedUserDefault();
}

GameManager& GameFixture::gm() {
    host();
    return *GameManager::sharedGameManager();
}

void GameFixture::start(const Window& window) {
    auto& d = engine::Director::instance();
    d.reset();
    backend_.reset();
    d.setFrameSize({640, float(window.height)});
    backend_ =
        engine::HeadlessBackend::create(window.surfaceWidth > 0 ? window.surfaceWidth : 640,
                                        window.surfaceHeight > 0 ? window.surfaceHeight : window.height);
    // A failure here leaves only this function: a test that calls start itself goes on with a null
    // backend unless it checks for the fatal failure.
    ASSERT_NE(backend_, nullptr);
    backend_->syncLogicalSize();
    backend_->setDrawEveryFrame(window.drawEveryFrame);
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);
    cleanGameManager();
    // Needs the frame size set above, because the layout flags come from the window.
    gm().detectDevice();
    soundsMark_ = 0;
}

void GameFixture::cleanGameManager() {
    gm().popups.clear();
    // What the launch installs: the alert screen on the running scene, the navigator to the real screens.
    AppDelegate::installScreenServices();
    GameManager::setPlayObserver({});
    GameManager::setAlertObserver({});
}

void GameFixture::TearDown() {
    cleanGameManager();
    engine::Director::instance().reset();
    backend_.reset();
}

engine::RecordingAudio& GameFixture::audio() {
    // The reference cast throws std::bad_cast if the director's audio is another type.
    return dynamic_cast<engine::RecordingAudio&>(engine::Director::instance().audio());
}

void GameFixture::run(engine::Scene::Ptr scene) {
    engine::Director::instance().runWithScene(std::move(scene));
    frames(1);
}

void GameFixture::seconds(float s) {
    // Rounds to the nearest frame instead of truncating: 0.51 s is 30.6 frames and runs 31.
    frames(static_cast<int>(std::lround(s * 60)));
}

void GameFixture::touch(engine::Vec2 p) {
    auto& t = engine::Director::instance().touchDispatcher();
    t.touchBegan(0, p);
    t.touchEnded(0, p);
}

engine::Vec2 GameFixture::centreOf(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

int GameFixture::soundCount(const std::string& file) {
    const auto& played = audio().effectsPlayed();
    int n = 0;
    // With a mark of 3 and five effects played, only indexes 3 and 4 are compared.
    for (std::size_t i = soundsMark_; i < played.size(); ++i) {
        n += played[i] == file ? 1 : 0;
    }
    return n;
}

void GameFixture::markSounds() {
    soundsMark_ = audio().effectsPlayed().size();
}

std::string GameFixture::imageOf(const engine::Node* node) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    return sprite != nullptr && sprite->getTexture() ? sprite->getTexture()->name() : std::string();
}

engine::Sprite* GameFixture::findSprite(engine::Node* root, const std::string& image) {
    if (root == nullptr) {
        return nullptr;
    }
    // The root itself is tested before its children, so the outermost match on a branch wins.
    if (auto* s = dynamic_cast<engine::Sprite*>(root); s != nullptr && imageOf(s) == image) {
        return s;
    }
    for (const auto& c : root->getChildren()) {
        if (auto* found = findSprite(c.get(), image)) {
            return found;
        }
    }
    return nullptr;
}

int GameFixture::countSprites(engine::Node* root, const std::string& image) {
    if (root == nullptr) {
        return 0;
    }
    int n = dynamic_cast<engine::Sprite*>(root) != nullptr && imageOf(root) == image ? 1 : 0;
    for (const auto& c : root->getChildren()) {
        n += countSprites(c.get(), image);
    }
    return n;
}

} // namespace testsupport
