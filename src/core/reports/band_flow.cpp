#include "core/reports/band_flow.h"

namespace tessaro::reports {

std::vector<std::size_t> FlowBlocks(const std::vector<int>& heights, int firstPageSpace,
                                    int pageSpace) {
    std::vector<std::size_t> starts{0};
    int room = firstPageSpace;
    bool pageEmpty = true;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const int height = heights[i];
        if (height <= 0) continue;
        if (height > room && !pageEmpty) {
            starts.push_back(i);
            room = pageSpace;
        }
        room -= height;
        pageEmpty = false;
    }
    return starts;
}

}  // namespace tessaro::reports
