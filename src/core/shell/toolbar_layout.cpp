/*
 * Computes toolbar positions in one pass, wrapping to a new row as space runs out.
 */
#include "core/shell/toolbar_layout.h"

namespace tessaro {

std::vector<ToolbarPlacement> LayoutToolbars(const std::vector<int>& widths, int clientWidth,
                                             int toolbarHeight) {
    std::vector<ToolbarPlacement> placements;
    placements.reserve(widths.size());
    int left = 0;
    int top = 0;
    for (const int width : widths) {
        // Widths 300, 250, 200 in 600 give (0,0), (300,0), (0,height); the first toolbar of a row
        // never wraps.
        if (width > 0 && left > 0 && left + width > clientWidth) {
            left = 0;
            top += toolbarHeight;
        }
        placements.push_back({left, top});
        left += width;
    }
    return placements;
}

}  // namespace tessaro
