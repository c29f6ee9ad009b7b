/*
 * Drives the screens frame by frame with no device behind them. Platform calls land in one
 * in-memory host, which logs them and keeps the last settings text written. SetUp brings the
 * engine, the pop-up stack and a set of keys to known values, then starts the call and sound
 * records afresh. A test builds a scene, sends touches through the dispatcher, advances time and
 * reads the node tree, the call log or the recorded effects.
 */
#include "ScreenFixture.h"

#include "GameManager.h"

#include "engine/Audio.h"
#include "engine/Sprite.h"

#include <cmath>

std::optional<std::string> MemoryHost::callString(const char* method, host::Charset) {
    calls.emplace_back(method);
    const std::string m = method;
    if (m == "c2d_read_preferences")
        return stored.value_or("none");
    if (m == "c2d_get_only_id")
        return std::string("screens-b-device");
    if (m == "c2d_get_game_language")
        return std::string("en-us");
    // An unlisted method still gets a value, the empty string, rather than nullopt.
    return std::string();
}

bool MemoryHost::callVoid(const char* method) {
    calls.emplace_back(method);
    return true;
}

bool MemoryHost::callVoidString(const char* method, const std::string& argument) {
    calls.push_back(std::string(method) + "(" + argument + ")");
    if (std::string(method) == "c2d_write_preferences")
        stored = argument;
    return true;
}

bool MemoryHost::callVoidStringString(const char* method, const std::string& a, const std::string& b) {
    calls.push_back(std::string(method) + "(" + a + "," + b + ")");
    return true;
}

std::optional<int> MemoryHost::callInt(const char* method) {
    calls.emplace_back(method);
    return 0;
}

std::vector<std::string> MemoryHost::argumentsOf(const std::string& method) const {
    std::vector<std::string> out;
    // The bracket in the prefix keeps a name from matching a longer one and passes over calls
    // logged without arguments. For "f(ab)" the prefix has 2 characters and the entry 5, so
    // substr(2, 2) gives "ab". Two arguments come back as one string, "a,b".
    const std::string head = method + "(";
    for (const auto& c : calls)
        if (c.rfind(head, 0) == 0 && c.back() == ')')
            out.push_back(c.substr(head.size(), c.size() - head.size() - 1));
    return out;
}

std::shared_ptr<TouchProbe> TouchProbe::create() {
    return engine::makeNode<TouchProbe>();
}

bool TouchProbe::init() {
    if (!engine::Layer::init())
        return false;
    setTouchEnabled(true);
    return true;
}

void TouchProbe::onTouchesBegan(const engine::TouchSet& touches) {
    began += static_cast<int>(touches.size());
}

namespace {
std::shared_ptr<MemoryHost>& sharedHost() {
    static std::shared_ptr<MemoryHost> h = std::make_shared<MemoryHost>();
    return h;
}
} // namespace

void ScreenTest::SetUpTestSuite() {
    host::installHost(sharedHost());
    (void)VantorUserDefault_android::sharedUserDefault();
}

MemoryHost& ScreenTest::hostCalls() {
    return *sharedHost();
}
VantorUserDefault_android& ScreenTest::settings() {
    return *VantorUserDefault_android::sharedUserDefault();
}

void ScreenTest::SetUp() {
    auto& d = engine::Director::instance();
    d.reset();
    d.setFrameSize({640, 1136});
    d.files().clearSearchPaths();
    d.files().addSearchPath(SLIDEMERGE_RESOURCES_DIR);

    auto* gm = GameManager::sharedGameManager();
    gm->detectDevice();
    gm->gameMode = 1;
    gm->popups.clear();
    setEnglish(true);

    // The store lives on from test to test, so a key not set here keeps what an earlier test left
    // in it.
    auto& s = settings();
    s.setBoolForKey("soundOn", true);
    s.setIntegerForKey("gold", 0);
    s.setIntegerForKey("gameCount", 0);
    s.setBoolForKey("alreadyComment", false);
    s.setIntegerForKey("g1_score", 0);
    s.setIntegerForKey("g1_hiscore", 0);
    s.setIntegerForKey("bigGot", 0);
    s.setIntegerForKey("bigOnes", 0);
    s.setBoolForKey("newbee", true);
    s.flush();
    // Comes after the flush, so that the writes of this setup stay out of the record a test
    // examines.
    hostCalls().calls.clear();
    clearSounds();
}

void ScreenTest::TearDown() {
    GameManager::sharedGameManager()->popups.clear();
    engine::Director::instance().reset();
}

TouchProbe& ScreenTest::runBoardScene() {
    auto scene = engine::Scene::create();
    auto probe = TouchProbe::create();
    scene->addChild(probe);
    engine::Director::instance().runWithScene(scene);
    frames(1);
    // Once the local pointers go, the running scene keeps the probe alive, so the reference must
    // not be used after that scene is replaced.
    return *probe;
}

// No drawing target is installed, so frames only advance time: the tests look at the node tree, the
// screenshot tool at pixels.
void ScreenTest::frames(int n) {
    for (int i = 0; i < n; ++i)
        engine::Director::instance().drawFrame(1.0f / 60);
}

void ScreenTest::seconds(float s) {
    // Rounds to whole frames: 0.11 s is 6.6 frames, so 7 run, while less than half a frame runs
    // none.
    frames(static_cast<int>(std::lround(s * 60)));
}

void ScreenTest::tap(engine::Vec2 p) {
    auto& td = engine::Director::instance().touchDispatcher();
    td.touchBegan(0, p);
    td.touchEnded(0, p);
    frames(1);
}

engine::Vec2 ScreenTest::centreOf(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

void ScreenTest::tap(engine::Node* node) {
    // A null node marks the test as failed but returns only from this helper; the test body
    // carries on.
    ASSERT_NE(node, nullptr);
    tap(centreOf(node));
}

int ScreenTest::soundCount(const std::string& file) const {
    auto* rec = dynamic_cast<engine::RecordingAudio*>(&engine::Director::instance().audio());
    // Not a possible count, so a test expecting 0 effects fails when no recorder is in place.
    if (!rec)
        return -1;
    const auto& played = rec->effectsPlayed();
    int n = 0;
    for (std::size_t i = soundsBase_; i < played.size(); ++i)
        if (played[i] == file)
            ++n;
    return n;
}

void ScreenTest::clearSounds() {
    // Moves the starting index instead of erasing the record: with 3 effects played so far,
    // soundCount begins at entry 3, the fourth.
    if (auto* rec = dynamic_cast<engine::RecordingAudio*>(&engine::Director::instance().audio()))
        soundsBase_ = rec->effectsPlayed().size();
}

void ScreenTest::setEnglish(bool english) {
    GameManager::sharedGameManager()->isEnglish = english;
}

engine::Sprite* ScreenTest::findSprite(engine::Node* root, const std::string& image) {
    if (!root)
        return nullptr;
    if (auto* s = dynamic_cast<engine::Sprite*>(root);
        s && s->getTexture() && s->getTexture()->name() == image)
        return s;
    for (const auto& c : root->getChildren())
        if (auto* found = findSprite(c.get(), image))
            return found;
    return nullptr;
}

int ScreenTest::countSprites(engine::Node* root, const std::string& image) {
    if (!root)
        return 0;
    int n = 0;
    if (auto* s = dynamic_cast<engine::Sprite*>(root);
        s && s->getTexture() && s->getTexture()->name() == image)
        ++n;
    // Searches below a match too, unlike findSprite, so a matching sprite nested in another is
    // counted as well. Neither looks at visibility.
    for (const auto& c : root->getChildren())
        n += countSprites(c.get(), image);
    return n;
}
