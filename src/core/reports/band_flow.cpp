/*
 * Walks the blocks once, with `room` holding the dots left on the current page, and opens a new
 * page before any block whose needed height exceeds it.
 */
#include "core/reports/band_flow.h"

namespace tessaro::reports {

std::vector<std::size_t> FlowBlocks(const std::vector<int>& heights, int firstPageSpace,
                                    int pageSpace, const std::vector<bool>& keepWithNext) {
    std::vector<std::size_t> starts{0};
    int room = firstPageSpace;
    bool pageEmpty = true;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const int height = heights[i];
        if (height <= 0) continue;
        int needed = height;
        if (i < keepWithNext.size() && keepWithNext[i]) {
            for (std::size_t next = i + 1; next < heights.size(); ++next) {
                if (heights[next] > 0) {
                    needed += heights[next];
                    break;
                }
            }
        }
        // An empty page takes any block, so a block that is too tall stands alone. Example: with
        // 100 first-page dots and heights {60, 50}, 50 is more than the 40 left, so the starts are
        // {0, 1}.
        if (needed > room && !pageEmpty) {
            starts.push_back(i);
            room = pageSpace;
        }
        room -= height;
        pageEmpty = false;
    }
    return starts;
}

}  // namespace tessaro::reports
