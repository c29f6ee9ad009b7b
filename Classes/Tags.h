#pragma once

// Node tags one unit sets and others look the node up by; kept together so that they stay distinct.
namespace tags {
inline constexpr int kBoard = 54188;      // the board layer in its scene
inline constexpr int kAlert = 1008;       // an alert on the running scene
inline constexpr int kDialog = 1010;      // a desktop dialog on the running scene
inline constexpr int kTutorial = 44944;   // the tutorial layer on the board layer
inline constexpr int kFeverOverlay = 541; // the full meter's pulsing overlay on the board layer
inline constexpr int kPowerOverlay = 102; // the special power's overlay on the board layer

// Children of the board's own views.
inline constexpr int kItemBase = 1001;   // a robot's rocking base on its item view
inline constexpr int kItemFace = 1002;   // the face on that base
inline constexpr int kToolIconOn = 201;  // a tool button's icon while some are left
inline constexpr int kToolIconOff = 202; // ... when none is left
inline constexpr int kToolBadge = 203;   // the badge holding the tool's count
} // namespace tags
