#pragma once

#include <vector>

namespace tessaro {

struct ToolbarPlacement {
    int left = 0;
    int top = 0;
};

// Lays the toolbars out left to right in one row; a toolbar that would end beyond the client
// width starts a new row at the left edge, one toolbar height lower, and the following
// toolbars continue from its right end. Hidden toolbars take a width of 0 and no place.
std::vector<ToolbarPlacement> LayoutToolbars(const std::vector<int>& widths, int clientWidth,
                                             int toolbarHeight);

}  // namespace tessaro
