/*
 * Measures markup texts by the letters they show and builds rows of fixed-pitch tables from them.
 * ColumnRow adds the label, then pads with blanks to each cell's column by the width counted so
 * far, so markup codes inside a label or cell never push later columns right.
 */
#include "core/results/column_rows.h"

namespace tessaro::results {

int VisibleWidth(std::string_view markup) {
    int width = 0;
    std::size_t at = 0;
    while (at < markup.size()) {
        // A '#' that is the last character has no code after it and counts as one letter.
        if (markup[at] != '#' || at + 1 >= markup.size()) {
            ++width;
            ++at;
            continue;
        }
        const char code = markup[at + 1];
        if (code == '#') {
            ++width;
            at += 2;
        } else if (code == 'S' || code == 'K') {
            if (code == 'S') ++width;
            at += 5;  // "#S" or "#K" and three digits
        } else if (code == 'L' || code == 'A' || code == 'C' || code == 'F' || code == 'H' ||
                   code == 'P') {
            at += 3;
        } else {
            at += 2;
        }
    }
    return width;
}

namespace {

void PadTo(std::string& line, int& used, int column) {
    // A text that has already reached or passed its column gets one blank: e.g. used 6 with column
    // 4 adds one blank and used becomes 7.
    const int blanks = used < column ? column - used : 1;
    line.append(static_cast<std::size_t>(blanks), ' ');
    used += blanks;
}

}  // namespace

std::string ColumnRow(std::string_view prefix, std::string_view label,
                      std::span<const std::string> cells, ColumnLayout layout) {
    std::size_t last = cells.size();
    while (last > 0 && cells[last - 1].empty())
        --last;
    std::string line(prefix);
    line += label;
    int used = VisibleWidth(label);
    for (std::size_t i = 0; i < last; ++i) {
        PadTo(line, used, layout.lead + static_cast<int>(i) * layout.width);
        line += cells[i];
        used += VisibleWidth(cells[i]);
    }
    return line;
}

}  // namespace tessaro::results
