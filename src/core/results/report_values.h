#pragma once

// Report values: one figure per item and quantity, taken over the item's measurements, and the
// comparison of value texts that understands "<", ">", "k" and "m".

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/document_results.h"

namespace tessaro::results {

struct Comparison {
    std::string text;   // the deciding value, "," written as "."
    std::string which;  // "Str1", "Str2", or empty when both texts are absent
};

// Compares two value texts in mode "Max" or "Min" (any other mode keeps the first). nullopt
// when a present value is not a number ("1.2.3").
std::optional<Comparison> CompareValues(std::string_view first, std::string_view second,
                                        std::string_view mode);

// The function lines of one Measurement item below the item asked about.
struct MeasurementLines {
    const LineList* fpLines = nullptr;
    int protocolVersion = 1;
};

// The report value of a quantity ("Z-LOOP_Z", "RCD_Idn", ...) over the measurements, in their
// tree order; empty when none contributes; `conflictText` (language key "Conflict_10") when
// the measurements disagree on an agreement quantity. nullopt when a value is not a number.
std::optional<std::string> ExtractReportValue(std::span<const MeasurementLines> measurements,
                                              std::string_view quantity, std::string_view mode,
                                              DocumentResults& results,
                                              std::string_view conflictText);

// A report value with the values that could not be read as numbers ("1.2.3"): the text is
// what the readable values give, so a caller can print it and say what was left out.
struct ReportValue {
    std::string text;
    std::vector<std::string> unreadable;
};
ReportValue ExtractReadableValue(std::span<const MeasurementLines> measurements,
                                 std::string_view quantity, std::string_view mode,
                                 DocumentResults& results, std::string_view conflictText);

// Whether two value texts name the same value: numbers are compared after their prefixes are
// scaled ("0.4" and "400m" are the same time), anything else as spelt.
bool SameValue(std::string_view first, std::string_view second);

// The language key of the conflict text.
std::string_view ConflictTextKey();

}  // namespace tessaro::results
