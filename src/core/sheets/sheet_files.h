#pragma once

// The measurement sheet as a file: a workbook (numbers, dates and times as such, the title row
// bold and frozen, columns as wide as their contents) or comma-separated text in the dialect a
// spreadsheet of the user's language reads.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/sheets/measurement_sheet.h"

namespace tessaro::sheets {

struct CsvDialect {
    char separator = ',';
    char decimal = '.';
};
// "," and "." for English; ";" and "," where the decimal separator is a comma (German).
CsvDialect CsvDialectFor(std::string_view languageKey);

// The bytes of each file, built piece by piece into `write`; false when `write` refused.
bool WriteCsv(MeasurementSheet& sheet, const CsvDialect& dialect,
              const std::function<bool(std::string_view)>& write);
// Empty when the workbook could not be built.
std::string WorkbookBytes(MeasurementSheet& sheet);

// The file by its ending (".xlsx" or ".csv"), replaced as a whole. An empty string on success,
// otherwise what went wrong; the old file is then left alone.
std::string WriteSheetFile(MeasurementSheet& sheet, const std::filesystem::path& path,
                           const CsvDialect& dialect);

}  // namespace tessaro::sheets
