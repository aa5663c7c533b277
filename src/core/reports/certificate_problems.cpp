/*
 * Builds the lines that name circuit cells which could not be filled. Each line joins the Block,
 * the circuit, the column heading taken from sheet 2's layout and the value, and converts the
 * stored Windows-1252 texts to UTF-8.
 */
#include "core/reports/certificate_problems.h"

#include "core/common/code_page.h"
#include "core/reports/certificate_layout.h"
#include "core/reports/label_symbols.h"
#include "core/text/language_texts.h"

namespace tessaro::reports {
namespace {

// The sheet's column headings are the labels "reBlatt2_13" (column 0) to "reBlatt2_32".
constexpr int kFirstHeadingNumber = 13;

std::string HeadingOf(int column, const SheetLayout& sheet) {
    // Example: column 2 looks for "reBlatt2_15"; if there is no such label, or its text is empty,
    // the heading is "3".
    const std::string name = "reBlatt2_" + std::to_string(kFirstHeadingNumber + column);
    const SheetElement* heading = sheet.FindNamed(name);
    if (heading == nullptr || heading->text.empty()) return std::to_string(column + 1);
    const std::string_view text = heading->text;
    // Only the text before the first line break is used; with no break, find returns npos and the
    // whole label is kept.
    return LabelToUtf8(text.substr(0, text.find('\n')));
}

std::string Line(const CellProblem& problem, const SheetLayout& sheet) {
    return Windows1252ToUtf8(problem.block) + " / " + Windows1252ToUtf8(problem.circuit) + ", " +
           HeadingOf(problem.column, sheet) + ": \"" + Windows1252ToUtf8(problem.value) + "\"";
}

}  // namespace

std::string_view CellProblemsMessageKey() {
    return LanguageKey("msgCellNotFilled_35");
}

std::string CellProblemLine(const CellProblem& problem, const TextLookup& texts) {
    return Line(problem, CertificateSheet(2, Wording::Zveh, texts));
}

std::string CellProblemLines(const std::vector<CellProblem>& problems, const TextLookup& texts) {
    // Here the sheet is laid out once for all lines, whereas CellProblemLine lays it out on every
    // call; each line, the last one too, ends with a newline.
    const SheetLayout sheet = CertificateSheet(2, Wording::Zveh, texts);
    std::string lines;
    for (const CellProblem& problem : problems)
        lines += Line(problem, sheet) + "\n";
    return lines;
}

}  // namespace tessaro::reports
