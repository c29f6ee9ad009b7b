#include "AppDelegate.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "AlertLayer.h"
#include "GameManager.h"
#include "GameOver.h"
#include "HelloWorldScene.h"
#include "HostInbox.h"
#include "Immortal.h"
#include "ModeSelect.h"
#include "SceneNavigator.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "rules/Profile.h"
#include "rules/Random.h"

namespace {

AppDelegate::SceneFactory& titleFactory() {
    static Immortal<AppDelegate::SceneFactory> factory;
    return factory.get();
}

// Every results panel under `node` (one on the board; one alone in a scene of its own).
void completeResults(engine::Node& node) {
    if (auto* results = dynamic_cast<GameOver*>(&node))
        results->completeNow(false);
    // A copy: completing may hand the counts over, which must not disturb the walk.
    const std::vector<engine::Node::Ptr> children = node.getChildren();
    for (const auto& child : children)
        completeResults(*child);
}

} // namespace

AppDelegate::AppDelegate(std::optional<std::uint32_t> seed) {
    services::setLogSink([](std::string_view line) { engine::Log::write(line); });
    rules::Random::shared().setRunSeed(seed);
}

std::vector<std::string> AppDelegate::resourceSearchPaths(const std::string& resourcesOption,
                                                          const std::string& binaryDir) {
    std::vector<std::string> dirs{resourcesOption, SLIDEMERGE_RESOURCES_DIR};
    if (!binaryDir.empty())
        dirs.push_back(binaryDir + (binaryDir.back() == '/' ? "" : "/") + "../share/slidemerge/Resources");
    return dirs;
}

void AppDelegate::setTitleSceneFactory(SceneFactory factory) {
    titleFactory() = std::move(factory);
}

void AppDelegate::installScreenServices() {
    auto* gm = GameManager::sharedGameManager();
    gm->setAlertPresenter(&AlertLayer::present);
    gm->setNavigator(std::make_shared<SceneNavigator>());
}

void AppDelegate::initProfile() {
    rules::writeFirstStartProfile(*VantorUserDefault_android::sharedUserDefault());
}

void AppDelegate::addHostScriptCommand() {
    // "host comment" and "host redeemcoin N": the answers of the host's rating prompt and redeem screen, as
    // the host would send them (they arrive at the next frame).
    engine::Director::instance().scriptHooks().addCommand(
        "host", [](const engine::ScriptArgs& args, engine::ScriptContext&) -> engine::ScriptReply {
            if (args.size() == 1 && args[0] == "comment") {
                HostInbox::shared().postComment();
                return engine::ScriptReply::ok(engine::Json::object().set("ok", true));
            }
            if (args.size() == 2 && args[0] == "redeemcoin") {
                char* end = nullptr;
                errno = 0;
                const long amount = std::strtol(args[1].c_str(), &end, 10);
                if (end != args[1].c_str() && *end == '\0' && errno == 0 && amount >= INT_MIN &&
                    amount <= INT_MAX) {
                    HostInbox::shared().postRedeemCoin(static_cast<int>(amount));
                    return engine::ScriptReply::ok(engine::Json::object().set("ok", true));
                }
            }
            return engine::ScriptReply::fail("usage: host comment | host redeemcoin N");
        });
}

void AppDelegate::deliverHostCalls() {
    if (HostInbox::shared().deliver(*VantorUserDefault_android::sharedUserDefault()) == 0) {
        return;
    }
    // Granted gold shows at once on a running board instead of at its next refresh.
    if (HelloWorld* board = HelloWorld::running()) {
        board->updateGoldLabel();
    }
}

bool AppDelegate::applicationDidFinishLaunching() {
    initProfile();

    auto& director = engine::Director::instance();
    director.enableRetinaDisplay(true);
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60);
    // The host's incoming calls reach the game here, on its own thread, once per frame.
    director.scheduler().scheduleUpdate(
        &HostInbox::shared(), [](float) { deliverHostCalls(); }, false);
    addHostScriptCommand();

    const SceneFactory& factory = titleFactory();
    engine::Scene::Ptr title = factory ? factory() : ModeSelect::scene();
    GameManager::sharedGameManager()->detectDevice();
    // The manager exists now (the title made it): the screens' services go in before anything can ask.
    installScreenServices();
    if (!title) {
        engine::log("the title scene could not be built");
        return false;
    }
    director.runWithScene(title);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto& director = engine::Director::instance();
    director.stopAnimation();
    // Pausing music that is off does nothing, so it stays off on return.
    director.audio().pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    auto& director = engine::Director::instance();
    director.startAnimation();
    director.audio().resumeBackgroundMusic();
}

void AppDelegate::applicationWillTerminate() {
    if (auto scene = engine::Director::instance().getRunningScene())
        completeResults(*scene);
}
