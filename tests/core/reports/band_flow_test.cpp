/*
 * Table tests for FlowBlocks. It takes block heights, the room on page 1, the room on every later
 * page, and optional keep-with-next flags, and returns the index of the first block on each page.
 */
#include <gtest/gtest.h>

#include "core/reports/band_flow.h"

namespace tessaro::reports {
namespace {

// starts lists, for each page, the index of the block it begins with. A true keep entry marks a
// block that is a heading and goes with the block after it.
struct FlowCase {
    const char* what;
    std::vector<int> heights;
    int firstPage;
    int otherPages;
    std::vector<std::size_t> starts;
    std::vector<bool> keep = {};
};

TEST(BandFlow, BlocksAreNeverSplitAcrossPages) {
    // Worked case: with heights 40, 30, 31 and 100 of room, 40 + 30 = 70 fits, but adding 31 would
    // make 101. So block 2 opens page 2 and the result is {0, 2}.
    const FlowCase cases[] = {
        {"nothing to print still makes one page", {}, 100, 200, {0}},
        {"blocks that fit stay on page 1", {40, 30, 30}, 100, 200, {0}},
        {"the block that would pass the end starts the next page", {40, 30, 31}, 100, 200, {0, 2}},
        {"later pages offer their own room", {90, 150, 50, 1}, 100, 200, {0, 1, 3}},
        {"empty blocks take no room and never open a page", {100, 0, 0, 10}, 100, 200, {0, 3}},
        {"a block taller than a page gets a page of its own", {10, 500, 10}, 100, 200, {0, 1, 2}},
        {"a first block taller than page 1 stays on page 1", {150, 10}, 100, 200, {0, 1}},
        {"a heading goes with the block after it", {60, 20, 30}, 100, 200, {0, 1}, {false, true}},
        {"a heading that fits with its block stays", {50, 20, 30}, 100, 200, {0}, {false, true}},
        {"empty blocks between a heading and its block are passed over",
         {60, 20, 0, 30},
         100,
         200,
         {0, 1},
         {false, true, false, false}},
        {"a heading alone on a fresh page stays there", {20, 300}, 100, 200, {0, 1}, {true}},
    };
    for (const FlowCase& c : cases)
        EXPECT_EQ(FlowBlocks(c.heights, c.firstPage, c.otherPages, c.keep), c.starts) << c.what;
}

}  // namespace
}  // namespace tessaro::reports
