/*
 * Derives the point scale from the surface's width and the logical height from its pixel height,
 * holding the height between the two limits.
 */
#include "LogicalWindow.h"

#include <cmath>

LogicalWindow computeLogicalWindow(int widthPixels, int heightPixels) {
    LogicalWindow window;
    window.scale =
        widthPixels > 0 ? static_cast<float>(static_cast<double>(widthPixels) / LogicalWindow::kWidth) : 1.0f;
    // 1080 by 1920 pixels give scale 1.6875 and about 1137.8 points, which the limit brings down
    // to 1136.
    const float points = static_cast<float>(heightPixels) / window.scale;
    // Limit before truncating, so an absurd surface cannot overflow the conversion.
    if (std::isnan(points) || points >= static_cast<float>(LogicalWindow::kMaxHeight + 1)) {
        window.height = LogicalWindow::kMaxHeight;
    } else if (points < static_cast<float>(LogicalWindow::kMinHeight)) {
        window.height = LogicalWindow::kMinHeight;
    } else {
        window.height = static_cast<int>(points);
    }
    return window;
}
