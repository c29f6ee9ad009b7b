#pragma once

#include "Navigator.h"

// The navigator the app installs: the only unit that knows the screens it leads to.
class SceneNavigator : public Navigator {
public:
    // Leaving for the title empties the pop-up stack first: the layers go with the old scene.
    void toTitle() override;
    void toBoard() override;
};
