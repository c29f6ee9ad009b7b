#pragma once

// The rule model's version: what a recorded game's playback depends on besides the replay file's format.
// A replay made under another version may play otherwise, so it is refused; one made by another build of
// the same version plays. tests/sim/rules_version_test.py fails when the rules' output on the simulator's
// fixed games changes while this stays the same: raise it there and note the new output's digest.

#include <cstdint>

namespace rules {

inline constexpr std::uint32_t kRulesVersion = 1;

} // namespace rules
