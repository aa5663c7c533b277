/*
 * Clamps a window rectangle into a work area.
 */
#include "core/shell/window_fit.h"

#include <algorithm>

namespace tessaro {

WindowRect FitInside(WindowRect window, const WindowRect& area) {
    window.width = std::min(window.width, area.width);
    window.height = std::min(window.height, area.height);
    // Shrinking first keeps the upper bound at or above the lower one, as std::clamp requires.
    window.x = std::clamp(window.x, area.x, area.x + area.width - window.width);
    window.y = std::clamp(window.y, area.y, area.y + area.height - window.height);
    return window;
}

}  // namespace tessaro
