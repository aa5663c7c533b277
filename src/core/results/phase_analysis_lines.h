#pragma once

// Display lines of the phase analysis (voltage, current and frequency per phase): a table with
// one column per phase or line pair and one row per quantity, then the totals.

#include <string_view>

#include "core/results/display_markup.h"
#include "core/results/result_records.h"
#include "core/structure/line_list.h"

namespace tessaro::results {

// Appends the title and the table of one decoded phase analysis. Without texts every language
// key stands for itself.
void AppendPhaseAnalysisLines(const TFunct_UIf& record, const ResultTexts* texts, LineList& out);

}  // namespace tessaro::results
