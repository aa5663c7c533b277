#pragma once

// Rows of the small tables inside a result cell (per phase, per side). The table font has a
// fixed pitch, so columns line up when every cell is padded to the width its header gives.

#include <span>
#include <string>
#include <string_view>

namespace tessaro::results {

// Where the columns of a table start: the label takes `lead` letters, each cell `width`.
struct ColumnLayout {
    int lead = 0;
    int width = 0;
};

// Letters a markup text takes on screen: an instrument symbol ("#S258") is one letter, so is a
// doubled "#". Style codes take no room; text codes ("#K") count as none too, as their texts
// are not known here, so cells should not hold them.
int VisibleWidth(std::string_view markup);

// prefix + label + the cells, each padded so that the next starts under its header. A label
// or cell too wide for its room keeps one blank before the next cell. Empty cells leave their
// room blank; nothing is padded after the last non-empty cell.
std::string ColumnRow(std::string_view prefix, std::string_view label,
                      std::span<const std::string> cells, ColumnLayout layout);

}  // namespace tessaro::results
