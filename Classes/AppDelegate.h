#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Layer.h"

// What the engine calls at launch and when the host goes to the background and comes back.
class AppDelegate : public engine::Application {
public:
    // Routes the services' log lines (store, bridge, host) to the engine's log. A seed makes every board
    // this run deals the same (scripted or reproduced games); without one boards are dealt from the time.
    explicit AppDelegate(std::optional<std::uint32_t> seed = std::nullopt);

    // Where the game's assets are looked for, in order: the directory the player named (if any), the
    // build tree's, then the one installed beside the binary or library
    // (<dir>/../share/slidemerge/Resources).
    static std::vector<std::string> resourceSearchPaths(const std::string& resourcesOption,
                                                        const std::string& binaryDir);

    // First-start defaults, display set-up at 60 frames per second, then the title scene.
    bool applicationDidFinishLaunching() override;
    // Frame loop stopped and music paused; nothing is saved here (the game flushes as it goes).
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // The process is about to end in order (window closed, quit answered, SIGTERM): a results tally still
    // running makes its owed stores now, so the award is paid and the game counted before the last flush.
    // Every host's shutdown calls this while the scene still stands.
    static void applicationWillTerminate();

    // Writes the first-start defaults unless "versionNumber" says they were written.
    static void initProfile();

    // Installs on the game manager what the screens ask for from above: the alert screen as the alert
    // presenter and the navigator that knows the screens. The launch does it once the manager exists.
    static void installScreenServices();

    // Builds the first scene: by default the title screen (ModeSelect); tests may build another. An empty
    // factory restores the default.
    using SceneFactory = std::function<engine::Scene::Ptr()>;
    static void setTitleSceneFactory(SceneFactory factory);

    // The headless runner's "host comment" / "host redeemcoin N" commands.
    static void addHostScriptCommand();

    // Applies the host's incoming calls that arrived since the last frame (runs every frame).
    static void deliverHostCalls();
};
