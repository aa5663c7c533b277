#pragma once

#include <cmath>

#include "core/reports/report_metrics.h"

namespace tessaro::reports {

// Metrics of a fixed-pitch stand-in font: a letter is 0.6 of the pixel size wide (bold 0.7), a
// line 1.2 high; a table text line is 16 dots, a chart 96.
class FixedMetrics : public ReportMetrics {
public:
    int TextWidth(std::string_view text, const TextFont& font) const override {
        return static_cast<int>(std::lround(static_cast<double>(text.size()) * font.pixelSize *
                                            (font.bold ? 0.7 : 0.6)));
    }
    int LineHeight(const TextFont& font) const override {
        return static_cast<int>(std::lround(font.pixelSize * 1.2));
    }
    int TableRowHeight(const results::RowSpace& space) const override {
        if (space.textLines == 0 && space.charts == 0) return 0;
        return space.textLines * 16 + space.charts * 96 + 5;
    }
};

}  // namespace tessaro::reports
