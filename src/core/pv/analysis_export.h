#pragma once

// The PV analysis file: every decoded function line of the measurement items the result table
// shows, one tab-separated row each, one column per quantity that occurs at least once.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/structure/structure_document.h"

namespace tessaro {
class LanguageTexts;
}

namespace tessaro::pv {

// The names of the item's ancestors from the level-1 item down to its parent, joined with "\".
std::string ItemPath(const StructureNode& item);

// The value as a plain number: digits and separators only, a prefix (from the value or the
// unit) multiplied out, a "<" or ">" kept in front. Empty when the value holds no digit.
std::string PlainNumber(std::string_view value, std::string_view unit);

// The short code of an RCD type text made of instrument symbol codes ("G / 0", "S / 180").
std::string RcdTypeCode(std::string_view type);

struct AnalysisFormat {
    std::string_view separator = "\t";
    std::string_view lineEnd = "\r\n";
};

// Writes the file's bytes piece by piece; a piece that `write` refuses (returns false) ends
// the export. Items are those `table` shows (their TableRow is not 0): the caller builds it
// first. Returns false when a write was refused.
bool WriteAnalysis(const StructureDocument& document, const results::ResultTable& table,
                   results::DocumentResults& results, const LanguageTexts& texts,
                   const AnalysisFormat& format,
                   const std::function<bool(std::string_view)>& write);

// The same into a file, replaced as a whole; the folder is created when missing. Returns an
// empty string on success, otherwise what went wrong (the old file is then left alone).
std::string WriteAnalysisFile(const StructureDocument& document, const results::ResultTable& table,
                              results::DocumentResults& results, const LanguageTexts& texts,
                              const std::filesystem::path& path);

// The file the PV Analyse command writes for the selected measurement: "IV_Analyse.txt" for an
// I-U curve (code 66, mode 4), "Panel_Analyse.txt" for a panel measurement (mode 0), nothing
// otherwise.
std::string_view AnalysisFileName(const TStructItemData& measurement,
                                  results::DocumentResults& results);

}  // namespace tessaro::pv
