// What the engine calls on the game at launch and on background/foreground changes.
#pragma once

namespace engine {

class Application {
public:
    virtual ~Application() = default;
    // Called once after the engine has its view; returns false when the game cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
