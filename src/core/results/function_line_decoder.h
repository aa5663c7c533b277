#pragma once

// Decodes one function line ("F;" + code + ";" + fields, each ended by ";") into the work area.

#include <string_view>

#include "core/results/result_records.h"
#include "core/results/units.h"

namespace tessaro::results {

struct DecodeContext {
    int protocolVersion = 1;  // the measurement item's ProtVer
    std::string_view region;  // regional variant of the instrument; "Tarvo" moves limits
    const UnitTexts* unitTexts = nullptr;  // language units; built-in defaults when null
    TGraphData_Solar* graph = nullptr;     // the item's PV curve, written by code 66's I-U curve
};

enum class DecodeOutcome {
    NotAFunctionLine,  // empty or not starting with "F": the work area is left as it was
    NoCode,            // no ";" after the code: the work area is empty and Code too
    UnknownCode,       // a code the table does not list (format error set)
    Decoded,           // the code's record is filled; the format error may be set
    Failed,            // a mode field that is no number ended the decode (format error set)
};

// Empties the work area's last record, then fills the record of the line's code. Any line,
// of any length and bytes, gives one of the outcomes; `formatError` is only ever set, never
// cleared, so one flag can collect a whole document.
DecodeOutcome DecodeFunctionLine(std::string_view line, const DecodeContext& context,
                                 TResultsData& data, bool& formatError);

// The PV curve axis maximum for a largest value: the first entry of the table above which
// the value does not lie.
enum class CurveQuantity { U, I, Ustc, Istc, P, Pstc };
double CurveAxisMaximum(CurveQuantity quantity, double largest);

// The function code as the decoder reads it (characters from the third up to the next ";"),
// or -1 when it is no number or the line is no function line.
int FunctionCodeOf(std::string_view line);

}  // namespace tessaro::results
