#include <gtest/gtest.h>

#include "core/reports/grid_paste.h"

namespace tessaro::reports {
namespace {

const std::vector<std::vector<std::string>> kTwoByTwo = {{"a", "b"}, {"c", "d"}};

TEST(PlanPaste, SelectionSizesDecideFitAndRepeats) {
    const struct {
        CellRange selection;
        bool fits;
        std::size_t writes;
        CellRange pasted;
    } cases[] = {
        {{3, 3, 3, 3}, true, 4, {3, 3, 4, 4}},      // a single cell takes the whole copy
        {{0, 0, 0, 1}, false, 0, {}},               // narrower than the copy
        {{0, 0, 3, 1}, true, 8, {0, 0, 3, 1}},      // twice across
        {{0, 0, 2, 1}, true, 4, {0, 0, 1, 1}},      // 3 wide: no whole repeat, pasted once
        {{0, 0, 3, 3}, true, 16, {0, 0, 3, 3}},     // twice across and down
        {{18, 0, 19, 1}, true, 4, {18, 0, 19, 1}},  // the last columns
        {{19, 0, 19, 0}, true, 2, {19, 0, 19, 1}},  // beyond the last column is skipped
        {{0, 8, 0, 8}, true, 2, {0, 8, 1, 8}},      // on sheet 2 only 9 rows exist
    };
    for (const auto& c : cases) {
        const PastePlan plan = PlanPaste(kTwoByTwo, c.selection, 20, 9);
        EXPECT_EQ(plan.fits, c.fits) << c.selection.left << "," << c.selection.top;
        EXPECT_EQ(plan.writes.size(), c.writes) << c.selection.left << "," << c.selection.top;
        if (!c.fits) continue;
        EXPECT_EQ(plan.selection.left, c.pasted.left);
        EXPECT_EQ(plan.selection.top, c.pasted.top);
        EXPECT_EQ(plan.selection.right, c.pasted.right);
        EXPECT_EQ(plan.selection.bottom, c.pasted.bottom);
    }
}

TEST(PlanPaste, RepeatsKeepTheCopiedOrder) {
    const PastePlan plan = PlanPaste(kTwoByTwo, {1, 1, 2, 4}, 25, 22);
    ASSERT_TRUE(plan.fits);
    std::vector<std::string> column1(6);
    for (const CellWrite& write : plan.writes)
        if (write.column == 1) column1[static_cast<std::size_t>(write.row - 1)] = write.text;
    EXPECT_EQ(column1, (std::vector<std::string>{"a", "c", "a", "c", "", ""}));
    EXPECT_TRUE(PlanPaste({}, {0, 0, 0, 0}, 25, 22).writes.empty());
}

}  // namespace
}  // namespace tessaro::reports
