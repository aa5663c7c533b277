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

// A document as Open leaves it: read, results decoded, display lines made.
inline bool LoadDocument(StructureDocument& document, std::string_view bytes) {
    ReadOptions options;
    options.texts = TextLookupOf(English());
    if (!ReadDocumentBytes(document, bytes, options)) return false;
    const results::ResultTexts texts = results::ResultTexts::Of(English());
    results::DocumentResults decoded({}, results::UnitTexts::FromLanguage(English()));
    results::DisplayContext context;
    context.texts = &texts;
    results::PrepareDocumentResults(document, decoded, context);
    return true;
}

}  // namespace tessaro::pv::test
