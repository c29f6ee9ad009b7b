// The build a replay was made by: the version name and the binary's GNU build id, which the linker
// derives from the code, so any change that could make the game behave otherwise gives another identity.
#pragma once

#include <string>

namespace replay {

// "1.0.0+<build id in hex>", or "1.0.0+unknown" when the binary carries no build id.
std::string buildIdentity();

} // namespace replay
