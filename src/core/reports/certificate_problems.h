#pragma once

// Telling the user which circuit cells of the certificate could not be filled completely.

#include <string>
#include <string_view>
#include <vector>

#include "core/reports/certificate_fill.h"
#include "core/structure/text_lookup.h"

namespace tessaro::reports {

// The language key of the message that lists the cells.
std::string_view CellProblemsMessageKey();

// One line naming the cell and the value, in UTF-8: Board / Kitchen, ZL / Ik / ΔU: "1.2.3". The
// column is named by the first line of its heading on the sheet.
std::string CellProblemLine(const CellProblem& problem, const TextLookup& texts);

// Every problem on a line of its own.
std::string CellProblemLines(const std::vector<CellProblem>& problems, const TextLookup& texts);

}  // namespace tessaro::reports
