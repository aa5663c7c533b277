/*
 * Turns a block of copied cells and a grid selection into the cell writes of one paste and the
 * area they cover: the copy is measured, a multi-cell selection smaller than it is refused, whole
 * repeats across and down are counted, and every cell of every repeat is clipped to the grid.
 */
#include "core/reports/grid_paste.h"

#include <algorithm>

namespace tessaro::reports {

PastePlan PlanPaste(const std::vector<std::vector<std::string>>& copied, CellRange selection,
                    int columns, int usableRows) {
    PastePlan plan;
    const int h = static_cast<int>(copied.size());
    int w = 0;
    for (const auto& row : copied)
        w = std::max(w, static_cast<int>(row.size()));
    if (w == 0 || h == 0) return plan;
    const bool single = selection.Width() == 1 && selection.Height() == 1;
    if (!single && (selection.Width() < w || selection.Height() < h)) return plan;
    plan.fits = true;
    // A selection 6 wide takes a copy 3 wide twice; one 5 wide takes it once, as 5 % 3 leaves 2; a
    // single cell gives 1 % 3 = 1, also once.
    const int across = selection.Width() % w == 0 ? selection.Width() / w : 1;
    const int down = selection.Height() % h == 0 ? selection.Height() / h : 1;
    for (int a = 0; a < across; ++a) {
        for (int d = 0; d < down; ++d) {
            for (int r = 0; r < h; ++r) {
                const auto& source = copied[static_cast<std::size_t>(r)];
                for (int c = 0; c < static_cast<int>(source.size()); ++c) {
                    const int column = selection.left + a * w + c;
                    const int row = selection.top + d * h + r;
                    if (column >= columns || row >= usableRows) continue;
                    plan.writes.push_back({column, row, source[static_cast<std::size_t>(c)]});
                }
            }
        }
    }
    // The reported area is the extent of the repeats clipped to the last column and usable row,
    // which can differ from the selection.
    plan.selection = {selection.left, selection.top,
                      std::min(columns - 1, selection.left + across * w - 1),
                      std::min(usableRows - 1, selection.top + down * h - 1)};
    return plan;
}

}  // namespace tessaro::reports
