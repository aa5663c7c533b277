#pragma once

// Page breaks of a banded report: blocks of given heights flow down the pages and a block is
// never split; a block of height 0 takes no room.

#include <cstddef>
#include <vector>

namespace tessaro::reports {

// The index of the first block of every page (entry 0 is 0; one page even without blocks).
// The first page offers `firstPageSpace` dots, every other page `pageSpace`. A block taller
// than a whole page gets a page of its own.
std::vector<std::size_t> FlowBlocks(const std::vector<int>& heights, int firstPageSpace,
                                    int pageSpace);

}  // namespace tessaro::reports
