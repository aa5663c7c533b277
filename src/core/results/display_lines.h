#pragma once

// The display line generator: turns the record of one decoded function line into the lines
// the result table shows ("X#PR#L1" title, "X#PR#L2" results, "X#PR#L3"/"X#PL#L3" parameters
// and limits, chart lines).

#include <string>
#include <string_view>
#include <vector>

#include "core/results/display_markup.h"
#include "core/results/result_records.h"
#include "core/structure/line_list.h"

namespace tessaro::results {

// Measures texts in the table font; the view supplies its font metrics, the command line a
// fixed pitch.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int Width(std::string_view text, bool bold, int fontSize) const = 0;
};

// Every character one letter wide; a letter of size 10 is 8 pixels.
class FixedPitchMeasure : public TextMeasure {
public:
    int Width(std::string_view text, bool /*bold*/, int fontSize) const override {
        return static_cast<int>(text.size()) * ((fontSize * 8 + 5) / 10);
    }
};

// The result column width the command line and a window not yet shown wrap against.
inline constexpr int kDefaultResultColumnWidth = 640;
// Inspection texts are wrapped this much narrower than the result column.
inline constexpr int kInspectionMargin = 160;

struct DisplayContext {
    const ResultTexts* texts = nullptr;
    std::string_view region;  // regional variant ("AUS" shows the double-current times)
    const TextMeasure* measure = nullptr;  // null: fixed pitch
    int resultColumnWidth = kDefaultResultColumnWidth;
    const TGraphData_Solar* graph = nullptr;  // the item's PV curve (code 66, I-U curve)
};

// Appends the display lines of the record the last decode filled (data.Code) to `out`.
// Nothing is appended when the work area holds no decoded line.
void GenerateDisplayLines(TResultsData& data, const DisplayContext& context, LineList& out);

// Whether a code carries inspection texts that depend on the column width.
bool HasWrappedTexts(int code);

// Splits one display line so that its text fits `width`: the first piece keeps the line's
// prefix, every further piece starts with "X#PR#L2" and three blanks.
std::vector<std::string> WrapDisplayLine(std::string_view prefix, std::string_view text, int width,
                                         const TextMeasure& measure, bool bold, int fontSize);

}  // namespace tessaro::results
