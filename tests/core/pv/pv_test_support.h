#pragma once

#include <filesystem>
#include <string>

#include "core/common/file_io.h"
#include "core/results/document_pass.h"
#include "core/results/result_table.h"
#include "core/storage/document_reader.h"
#include "core/structure/text_lookup.h"
#include "core/text/language_texts.h"

namespace tessaro::pv::test {

inline const std::filesystem::path kData = TESSARO_TEST_DATA_DIR;
inline const std::filesystem::path kSource = TESSARO_SOURCE_DIR;

inline const LanguageTexts& English() {
    static const LanguageTexts texts = LanguageTexts::FromFile(kSource / "data" / "English.ini");
    return texts;
}

// A document as Open leaves it: read, results decoded, verdicts made.
inline bool LoadDocument(StructureDocument& document, std::string_view bytes) {
    ReadOptions options;
    options.texts = TextLookupOf(English());
    if (!ReadDocumentBytes(document, bytes, options)) return false;
    results::DocumentResults decoded({}, results::UnitTexts::FromLanguage(English()));
    results::PrepareDocumentResults(document, decoded);
    return true;
}

// The result table of `selected` with its display lines in English, as a window shows it.
inline void ShowTable(results::ResultTable& table, StructureDocument& document,
                      StructureNode* selected, const results::TableOptions& options = {}) {
    static const results::ResultTexts texts = results::ResultTexts::Of(English());
    results::DocumentResults decoded(document.instrumentData.RegionCode,
                                     results::UnitTexts::FromLanguage(English()));
    results::DisplayContext context;
    context.texts = &texts;
    context.region = document.instrumentData.RegionCode;
    results::DisplayLineMaker lines(decoded, context);
    table.Build(document, selected, options, lines);
}

}  // namespace tessaro::pv::test
