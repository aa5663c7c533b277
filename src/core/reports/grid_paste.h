#pragma once

// Pasting copied cells into a certificate grid: where the copy fits, how often it repeats and
// which cells it writes.

#include <string>
#include <vector>

namespace tessaro::reports {

// Inclusive cell range.
struct CellRange {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

struct CellWrite {
    int column = 0;
    int row = 0;
    std::string text;
};

struct PastePlan {
    bool fits = false;  // false: the selection is smaller than the copy ("msgPasteDifer_35")
    std::vector<CellWrite> writes;
    CellRange selection;  // the pasted area
};

// `copied` holds rows of cells. A selection at least as large as the copy, or a single cell,
// takes it; a selection a whole number of copies wide (high) repeats it across (down). Cells
// beyond the grid's columns or beyond its usable rows are skipped.
PastePlan PlanPaste(const std::vector<std::vector<std::string>>& copied, CellRange selection,
                    int columns, int usableRows);

}  // namespace tessaro::reports
