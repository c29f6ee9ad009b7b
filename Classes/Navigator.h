#pragma once

// The one way between screens: a screen that leaves for another asks the navigator, never the other
// screen's class. The app installs the implementation that knows the screens (SceneNavigator); tests
// install one that records.
class Navigator {
public:
    virtual ~Navigator() = default;
    // A new title scene replaces the running scene.
    virtual void toTitle() = 0;
    // A new board scene replaces the running scene; it resumes the game in progress.
    virtual void toBoard() = 0;
};
