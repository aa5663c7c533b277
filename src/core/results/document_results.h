#pragma once

// The results side of one open document: its work area, the decode-failure flag and the rules
// the document reader and writer apply to result lines.

#include <string>
#include <string_view>
#include <vector>

#include "core/results/function_line_decoder.h"
#include "core/results/result_records.h"
#include "core/results/units.h"
#include "core/structure/line_list.h"

namespace tessaro::results {

// Shown once after opening or downloading a document whose results were not all understood.
std::string_view UndecodedFunctionsMessageKey();

class DocumentResults {
public:
    DocumentResults() = default;
    DocumentResults(std::string region, UnitTexts unitTexts)
        : region_(std::move(region)), unitTexts_(std::move(unitTexts)) {}

    // Decodes one function line of a measurement item into the work area. The reader calls it
    // for every "FP_String" line with the item's ProtVer (and, for Graph measurement items,
    // the item's PV curve so that code 66 fills it).
    DecodeOutcome Decode(std::string_view line, int protocolVersion,
                         TGraphData_Solar* graph = nullptr);

    const TResultsData& Data() const { return data_; }
    TResultsData& Data() { return data_; }

    // Set by any decode that met something it does not understand; cleared only by Take.
    bool FormatError() const { return formatError_; }
    // After opening or downloading: true once when "msgNewFunct_35" is due.
    bool TakeFormatError() {
        const bool was = formatError_;
        formatError_ = false;
        return was;
    }

    void SetRegion(std::string region) { region_ = std::move(region); }
    void SetUnitTexts(UnitTexts texts) { unitTexts_ = std::move(texts); }

private:
    TResultsData data_;
    bool formatError_ = false;
    std::string region_;
    UnitTexts unitTexts_;
};

// Insulation testers (codes 201, 202, 204, 206, 207) get an empty "X#PD" header from the display
// line generator, which the writer leaves out. Decides by the item's first function line; false
// when the item has none.
bool OmitsHeaderLines(const LineList& fpLines);

// Whether the line is "X#PD" followed by nothing but blanks: the header the generator makes.
bool IsEmptyHeaderLine(std::string_view line);

// The result lines the writer stores for an item with function lines: "X#PD" (for insulation
// testers only the dated ones), "X#PN", "D" and "A" lines, in their order. Generated display
// lines are left out; they are made again on load.
LineList ResultLinesToSave(const LineList& fpLines, const LineList& resultLines);

}  // namespace tessaro::results
