// The whole open path on arbitrary bytes: read, post-load pass (display lines and verdicts),
// result table, export text and PV analysis file of the root with every item below it, write,
// read again. The
// results made while reading must be those the post-load pass makes. The
// mutator adds what random bytes rarely make but files hold: deep parent chains, repeated
// IDs, very long lines and many items.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/pv/analysis_export.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/results/results_while_reading.h"
#include "core/results/table_text.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "core/text/language_texts.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

tessaro::results::ResultTexts Texts() {
    tessaro::results::ResultTexts texts;
    texts.textOf = [](std::string_view key) { return std::string(key); };
    texts.codedText = [](int row) { return "text" + std::to_string(row); };
    return texts;
}

// Every item's result lines, title count, verdict and layout, in tree order.
std::string ResultsOf(tessaro::StructureDocument& document) {
    std::string out;
    if (document.Root() == nullptr) return out;
    tessaro::ForEachInSubtree(*document.Root(), [&](tessaro::StructureNode& node) {
        const tessaro::TStructItemData& d = node.data;
        for (std::string_view line : d.ResultLines) {
            out += line;
            out += '\n';
        }
        out += std::to_string(d.SubResultCount) + ' ' + std::to_string(d.Verdict) + ' ' +
               std::to_string(d.Layout.DisplayLines()) + ' ' +
               std::to_string(d.Layout.TitleCount()) + '\n';
    });
    return out;
}

std::string Head() {
    return "Version: 7\r\n$InstrumentData%\r\n------\r\n$HeaderOperator%\r\n------\r\n"
           "$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n------\r\n\r\n$ReportComments%\r\n"
           "------\r\n$StructureItems%\r\n";
}

std::string Item(int id, int pid, int type, std::string_view extra) {
    return "ID: " + std::to_string(id) + "\r\nPID: " + std::to_string(pid) +
           "\r\nBID: -1\r\nName: n" + std::to_string(id) + "\r\nType: " + std::to_string(type) +
           "\r\n" + std::string(extra) + "----------" + std::to_string(id) + "\r\n";
}

// One of the shapes that random mutation would take long to find, appended to the input.
std::string Shape(unsigned seed) {
    std::string out = (seed & 1) ? Head() : std::string();
    const int count = 1 + static_cast<int>((seed >> 1) % 5000);
    switch ((seed >> 14) % 4) {
        case 0:  // a chain: each item the parent of the next
            for (int i = 1; i <= count; ++i)
                out += Item(i, i - 1 == 0 ? -1 : i - 1, i % 7 == 0 ? 23 : 11,
                            i % 7 == 0 ? "FP_String: F;12;1;0;230.1;V;0.45;Ohm;\r\n" : "");
            break;
        case 1:  // every item with the same ID
            for (int i = 0; i < count; ++i)
                out += Item(5, 5, 1 + i % 24, "ResText: X#PD 01.01.24\r\n");
            break;
        case 2:  // one long line
            out += Item(
                1, -1, 23,
                "ResText: X#PR#L1" + std::string(static_cast<size_t>(count) * 40, 'A') + "\r\n");
            break;
        default:  // measurements under one fuse
            out += Item(1, -1, 1, "") + Item(2, 1, 5, "");
            for (int i = 0; i < count; ++i)
                out += Item(10 + i, 2, 23,
                            "FP_String: F;" + std::to_string(i % 300) + ";1;0;1;V;\r\n");
            break;
    }
    return out;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    if (seed % 8 != 0) return LLVMFuzzerMutate(data, size, maxSize);
    const std::string shape = Shape(seed / 8);
    const size_t keep = (seed & 0x100) ? size : 0;
    const size_t room = maxSize > keep ? maxSize - keep : 0;
    const size_t added = std::min(shape.size(), room);
    std::memcpy(data + keep, shape.data(), added);
    return keep + added;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tessaro::ReadOptions options;
    options.filledByImport = size > 0 && (data[0] & 1) != 0;
    tessaro::StructureDocument document("All items");
    if (!tessaro::ReadDocumentBytes(document, bytes, options)) return 0;

    static const tessaro::results::ResultTexts texts = Texts();
    tessaro::results::DocumentResults results(document.instrumentData.RegionCode, {});
    tessaro::results::DisplayContext context;
    context.texts = &texts;
    context.region = document.instrumentData.RegionCode;
    tessaro::results::PrepareDocumentResults(document, results);
    {
        tessaro::results::DocumentResults whileReading({}, {});
        tessaro::results::DisplayContext readingContext;
        readingContext.texts = &texts;
        tessaro::results::ResultsWhileReading sink(whileReading, readingContext);
        tessaro::ReadOptions withResults = options;
        withResults.sink = &sink;
        tessaro::StructureDocument read("All items");
        if (!tessaro::ReadDocumentBytes(read, bytes, withResults)) __builtin_trap();
        sink.Finish(read);
        // The layouts the read made must be those a table makes when it shows the items.
        tessaro::results::DisplayLineMaker lines(results, context);
        if (document.Root() != nullptr) {
            tessaro::ForEachInSubtree(*document.Root(), [&](tessaro::StructureNode& node) {
                if (tessaro::IsMeasurementType(node.data.Type))
                    node.data.Layout = lines.LayoutOf(node.data);
            });
        }
        if (ResultsOf(read) != ResultsOf(document)) __builtin_trap();
        if (whileReading.TakeFormatError() != results.FormatError()) __builtin_trap();
    }
    if (document.Root() != nullptr) {
        tessaro::results::ResultTable table;
        tessaro::results::DisplayLineMaker lines(results, context);
        table.Build(document, document.Root(), {}, lines);
        const std::string exported = tessaro::results::ExportBytes(table, {}, texts);
        (void)exported;
        // The analysis file has a header cell per harmonic order that a line's count names; a
        // wild count must not run the memory out (the fuzzer's memory limit catches that).
        static const tessaro::LanguageTexts language;
        tessaro::pv::WriteAnalysis(document, table, results, language, {},
                                   [](std::string_view) { return true; });
    }

    const std::string written = tessaro::SerializeDocument(document);
    tessaro::StructureDocument again("All items");
    if (!tessaro::ReadDocumentBytes(again, written, {}))
        __builtin_trap();  // our own output must read
    const size_t before = document.Root() ? document.ItemCount() : 1;
    if (again.ItemCount() > before) __builtin_trap();
    return 0;
}
