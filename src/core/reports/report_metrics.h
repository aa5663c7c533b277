#pragma once

// What a layout needs to know about fonts: the UI measures with the fonts it draws with, tests
// with a fixed-pitch stand-in.

#include <string_view>

#include "core/reports/page.h"
#include "core/results/result_table.h"

namespace tessaro::reports {

class ReportMetrics {
public:
    virtual ~ReportMetrics() = default;
    // Width of 8-bit text in dots.
    virtual int TextWidth(std::string_view text, const TextFont& font) const = 0;
    // Height of a line of the font in dots.
    virtual int LineHeight(const TextFont& font) const = 0;
    // Height of a result table row in the table's print font, 0 for a row without lines.
    virtual int TableRowHeight(const results::RowSpace& space) const = 0;
};

// Lines of `text` after word wrapping at `width` (line breaks in the text are kept).
std::vector<std::string> WrapText(std::string_view text, const TextFont& font, int width,
                                  const ReportMetrics& metrics);

}  // namespace tessaro::reports
