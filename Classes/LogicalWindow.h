#pragma once

// The logical window every screen lays itself out in: 640 points wide, 960 to 1136 high, chosen from the
// drawing surface's size in pixels.
struct LogicalWindow {
    static constexpr int kWidth = 640;
    static constexpr int kMinHeight = 960;
    static constexpr int kMaxHeight = 1136;

    float scale = 1.0f; // device pixels per point
    int height = kMinHeight;
};

// A surface with no width (never seen on a device) gets scale 1 rather than a division by zero.
LogicalWindow computeLogicalWindow(int widthPixels, int heightPixels);
