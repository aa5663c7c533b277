/*
 * Builds each function-line decode from the document's region, unit texts and work area, and
 * filters the result lines the writer stores. Items whose first function line has an
 * insulation-tester code lose their blank "X#PD" header when stored.
 */
#include "core/results/document_results.h"

#include <algorithm>

#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

constexpr int kInsulationTesterCodes[] = {201, 202, 204, 206, 207};

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of throwing; an empty prefix matches every text.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string_view UndecodedFunctionsMessageKey() {
    return LanguageKey("msgNewFunct_35");
}

DecodeOutcome DocumentResults::Decode(std::string_view line, int protocolVersion,
                                      TGraphData_Solar* graph) {
    // The context is rebuilt on each call, so a changed region or unit texts take effect on the
    // next decode; formatError_ is passed by reference so the decoder can set it.
    DecodeContext context;
    context.protocolVersion = protocolVersion;
    context.region = region_;
    context.unitTexts = &unitTexts_;
    context.graph = graph;
    return DecodeFunctionLine(line, context, data_, formatError_);
}

bool OmitsHeaderLines(const LineList& fpLines) {
    if (fpLines.empty()) return false;
    const int code = FunctionCodeOf(fpLines.front());
    return std::find(std::begin(kInsulationTesterCodes), std::end(kInsulationTesterCodes), code) !=
           std::end(kInsulationTesterCodes);
}

bool IsEmptyHeaderLine(std::string_view line) {
    // For "X#PD   " the search from index 4 finds no non-blank and gives true; for "X#PD 12" it
    // gives false, as it does for a line not starting with "X#PD".
    return StartsWith(line, "X#PD") && line.find_first_not_of(' ', 4) == std::string_view::npos;
}

LineList ResultLinesToSave(const LineList& fpLines, const LineList& resultLines) {
    const bool omitHeaders = OmitsHeaderLines(fpLines);
    LineList kept;
    for (std::string_view line : resultLines) {
        const bool header = StartsWith(line, "X#PD");
        // A tester item's blank header is dropped, but its dated "X#PD" line is kept. Lines
        // starting with other letters, such as "F", are never stored.
        const bool keep = (header && !(omitHeaders && IsEmptyHeaderLine(line))) ||
                          StartsWith(line, "X#PN") || StartsWith(line, "D") ||
                          StartsWith(line, "A");
        if (keep) kept.push_back(line);
    }
    return kept;
}

}  // namespace tessaro::results
