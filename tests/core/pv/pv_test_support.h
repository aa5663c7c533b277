/*
 * Helpers shared by the PV tests: DocumentText writes a small document text from a list of items,
 * LoadDocument reads it the way opening a file does, and ShowTable builds a result table with
 * English display lines. English() loads the language file once, and every helper uses those same
 * texts. ShowTable reads the document's region code, so it is meant for a document that
 * LoadDocument has already filled.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/file_io.h"
#include "core/results/document_pass.h"
#include "core/results/result_table.h"
#include "core/storage/document_reader.h"
#include "core/structure/text_lookup.h"
#include "core/text/language_texts.h"

namespace tessaro::pv::test {

// Both paths come from the build-time macros, so they point at the build's folders whatever the
// working directory is.
inline const std::filesystem::path kData = TESSARO_TEST_DATA_DIR;
inline const std::filesystem::path kSource = TESSARO_SOURCE_DIR;

inline const LanguageTexts& English() {
    // A function-local static is loaded on the first call only, and its start-up is thread-safe in
    // C++11. Every later call returns the same object.
    static const LanguageTexts texts = LanguageTexts::FromFile(kSource / "data" / "English.ini");
    return texts;
}

// An item of a document written by DocumentText.
struct Item {
    // pid is written as the item's "PID" line and links the item to the item with that id.
    int id, pid;
    std::string name;
    int type;
    std::vector<std::string> lines;  // function lines; a measurement gets a date line too
};

inline std::string DocumentText(const std::vector<Item>& items) {
    // This is the fixed head of the document. Each section opens with a $Name% line and closes
    // with a dashed line, every line ends in CRLF, and the items follow the StructureItems line.
    std::string text =
        "Version: 7\r\nCodePage: 1252\r\n\r\n$InstrumentData%\r\n2: PV Tester\r\n3: VX 07\r\n"
        "7: 0815\r\n------\r\n\r\n$HeaderOperator%\r\n------\r\n\r\n$HeaderInstrData%\r\n------"
        "\r\n\r\n$EndTableData%\r\n0\r\n0\r\n0\r\n------\r\n\r\n$ReportComments%\r\n------\r\n\r\n"
        "$StructureItems%\r\n";
    for (const Item& item : items) {
        text += "ID: " + std::to_string(item.id) + "\r\nPID: " + std::to_string(item.pid) +
                "\r\nBID: -1\r\nName: " + item.name + "\r\nType: " + std::to_string(item.type) +
                "\r\n";
        // Only items with function lines get the ProtVer line and the fixed ResText date line.
        // Items without function lines carry just their id, parent, name and type.
        if (!item.lines.empty()) text += "ProtVer: 2\r\nResText: D;14;03;2026;11;05;\r\n";
        for (const std::string& line : item.lines)
            text += "FP_String: " + line + "\r\n";
        // Each item closes with ten dashes followed by its own id, so an item with id 4 ends with
        // "----------4".
        text += "----------" + std::to_string(item.id) + "\r\n";
    }
    return text;
}

// A document as Open leaves it: read, results decoded, verdicts made.
inline bool LoadDocument(StructureDocument& document, std::string_view bytes) {
    ReadOptions options;
    options.texts = TextLookupOf(English());
    if (!ReadDocumentBytes(document, bytes, options)) return false;
    // The decoder is local and built with an empty region. Only what PrepareDocumentResults writes
    // into the document outlives this call.
    results::DocumentResults decoded({}, results::UnitTexts::FromLanguage(English()));
    results::PrepareDocumentResults(document, decoded);
    return true;
}

// The result table of `selected` with its display lines in English, as a window shows it.
inline void ShowTable(results::ResultTable& table, StructureDocument& document,
                      StructureNode* selected, const results::TableOptions& options = {}) {
    // This is static because context keeps only a pointer to it, and the texts must outlive every
    // table that is built.
    static const results::ResultTexts texts = results::ResultTexts::Of(English());
    // Unlike LoadDocument, this decoder takes the region from the document itself.
    results::DocumentResults decoded(document.instrumentData.RegionCode,
                                     results::UnitTexts::FromLanguage(English()));
    results::DisplayContext context;
    context.texts = &texts;
    context.region = document.instrumentData.RegionCode;
    results::DisplayLineMaker lines(decoded, context);
    table.Build(document, selected, options, lines);
}

}  // namespace tessaro::pv::test
