#include "core/shell/toolbar_layout.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ToolbarLayout, WrapsAToolbarThatWouldEndBeyondTheWindow) {
    struct Case {
        std::vector<int> widths;
        int clientWidth;
        std::vector<std::pair<int, int>> expected;
    };
    const Case cases[] = {
        {{200, 300, 150, 120}, 1000, {{0, 0}, {200, 0}, {500, 0}, {650, 0}}},
        // Three toolbars fill the row; the fourth starts a new row.
        {{200, 300, 400, 120}, 950, {{0, 0}, {200, 0}, {500, 0}, {0, 26}}},
        // A wrapped toolbar's followers continue from its right end.
        {{500, 600, 200, 300}, 1000, {{0, 0}, {0, 26}, {600, 26}, {0, 52}}},
        // A hidden toolbar (width 0) never wraps.
        {{900, 0, 50}, 950, {{0, 0}, {900, 0}, {900, 0}}},
        // One toolbar wider than the window stays in the first row.
        {{1200}, 800, {{0, 0}}},
    };
    for (const auto& c : cases) {
        const auto placements = LayoutToolbars(c.widths, c.clientWidth, 26);
        ASSERT_EQ(placements.size(), c.expected.size());
        for (size_t i = 0; i < placements.size(); ++i) {
            EXPECT_EQ(placements[i].left, c.expected[i].first) << "toolbar " << i;
            EXPECT_EQ(placements[i].top, c.expected[i].second) << "toolbar " << i;
        }
    }
}

}  // namespace
}  // namespace tessaro
