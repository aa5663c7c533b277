#pragma once

// Page breaks of a banded report: blocks of given heights flow down the pages and a block is
// never split; a block of height 0 takes no room.

#include <cstddef>
#include <vector>

namespace tessaro::reports {

// The index of the first block of every page (entry 0 is 0; one page even without blocks).
// The first page offers `firstPageSpace` dots, every other page `pageSpace`. A block taller
// than a whole page gets a page of its own. A block marked in `keepWithNext` (a heading) goes
// to the next page when the block after it would not fit below it.
std::vector<std::size_t> FlowBlocks(const std::vector<int>& heights, int firstPageSpace,
                                    int pageSpace, const std::vector<bool>& keepWithNext = {});

}  // namespace tessaro::reports
