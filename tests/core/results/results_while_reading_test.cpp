/*
 * Checks that ResultsWhileReading, a sink handed to ReadDocumentBytes that lays out, decodes and
 * judges measurements as they are read, on the reader's thread or a second one, leaves items as
 * the separate passes over a finished read do. The reference reads first, then builds layouts with
 * DisplayLineMaker, decodes each F line and runs EvaluateDocumentVerdicts. The sink's Finish is
 * called after a successful read and before comparing. Inputs are built from text blocks or loaded
 * from test data files.
 */
#include "core/results/results_while_reading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/common/file_io.h"
#include "core/results/document_pass.h"
#include "core/results/verdicts.h"
#include "core/structure/tree_editing.h"

namespace tessaro::results {
namespace {

namespace fs = std::filesystem;

// Every key shows as "<key>" and each coded row as "coded N", so using a different text shows up
// in the compared lines.
ResultTexts Texts() {
    ResultTexts texts;
    texts.textOf = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    texts.codedText = [](int row) { return "coded " + std::to_string(row); };
    return texts;
}

struct ItemResults {
    LineList lines;
    std::int32_t titles;
    std::uint8_t verdict;
    std::uint32_t displayLines;
    std::size_t rows;
    bool operator==(const ItemResults&) const = default;
};

// An empty document gives an empty list; items come in subtree order, so the comparison also
// checks order.
std::vector<ItemResults> ResultsOf(StructureDocument& document) {
    std::vector<ItemResults> items;
    if (document.Root() == nullptr) return items;
    ForEachInSubtree(*document.Root(), [&](StructureNode& node) {
        const TStructItemData& d = node.data;
        items.push_back({d.ResultLines, d.SubResultCount, d.Verdict, d.Layout.DisplayLines(),
                         d.Layout.TitleCount()});
    });
    return items;
}

// Results made while reading must be those the passes make over the read document: stored
// lines, title counts, every verdict and the undecodable flag.
void ExpectSameAsAfterReading(std::string_view bytes, const std::string& what) {
    SCOPED_TRACE(what);
    const ResultTexts texts = Texts();
    DisplayContext context;
    context.texts = &texts;

    StructureDocument after("All items");
    ASSERT_TRUE(ReadDocumentBytes(after, bytes, {}));
    // The reference results get the region read from the file; the results under test start
    // without one.
    DocumentResults afterResults(after.instrumentData.RegionCode, {});
    DisplayContext afterContext = context;
    afterContext.region = after.instrumentData.RegionCode;
    // Apart: the layouts from the display lines, every function line decoded once more to learn
    // which do not decode, and the verdict passes.
    DisplayLineMaker maker(afterResults, afterContext);
    ForEachInSubtree(*after.Root(), [&](StructureNode& node) {
        // Only measurement items get a layout and decoded lines.
        if (!IsMeasurementType(node.data.Type)) return;
        node.data.Layout = maker.LayoutOf(node.data);
        for (std::string_view line : node.data.FpLines) {
            // Only lines starting with "F" are decoded, with the item's own ProtVer.
            if (line.starts_with("F")) afterResults.Decode(line, node.data.ProtVer);
        }
    });
    EvaluateDocumentVerdicts(after, afterResults);

    // Taken once after every reference pass, then compared with the flag each sink run leaves.
    const bool formatError = afterResults.TakeFormatError();
    // Each run gets its own document, results and sink, so the two threading modes cannot share
    // state.
    for (const SecondThread thread : {SecondThread::No, SecondThread::Yes}) {
        SCOPED_TRACE(thread == SecondThread::Yes ? "second thread" : "reader's thread");
        StructureDocument during("All items");
        DocumentResults duringResults({}, {});
        ResultsWhileReading sink(duringResults, context, KeepDisplayLines::No, thread);
        ReadOptions options;
        options.sink = &sink;
        ASSERT_TRUE(ReadDocumentBytes(during, bytes, options));
        // Finish is called after the read succeeds and before any item is compared.
        sink.Finish(during);

        EXPECT_EQ(ResultsOf(during), ResultsOf(after));
        EXPECT_EQ(duringResults.TakeFormatError(), formatError);
    }
}

// A file's sections up to its items, and an Object (ID 1).
constexpr std::string_view kHeadAndObject =
    "Version: 7\r\n$InstrumentData%\r\n21: AUS\r\n------\r\n$HeaderOperator%\r\n------\r\n"
    "$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n------\r\n\r\n$ReportComments%\r\n"
    "------\r\n$StructureItems%\r\nID: 1\r\nPID: -1\r\nBID: -1\r\nName: O\r\nType: 1\r\n"
    "----------1\r\n";

// Measurement blocks that each judge in their own way.
const struct MeasurementBlock {
    const char* what;
    const char* lines;
} kMeasurementBlocks[] = {
    {"failed, then a line that would pass",
     "FP_String: F;51;0;2;1;0;230;230;0;50;\r\n"
     "FP_String: F;51;0;0;1;0;230;230;0;50;\r\n"},
    {"an unknown code after a pass",
     "FP_String: F;51;0;0;1;0;230;230;0;50;\r\n"
     "FP_String: F;999;1;2;3;\r\n"},
    {"a line that is no function line",
     "FP_String: G;51;0;0;1;\r\n"
     "FP_String: F;51;0;3;1;0;230;230;0;50;\r\n"},
    {"an A line decides", "ResText: A;1;1;\r\nFP_String: F;51;0;0;1;0;230;230;0;50;\r\n"},
    {"an insulation tester", "FP_String: F;202;0;1;1.2G;1000;1;1;1;1;1;x;a;b;\r\n"},
    {"a stored display line before the function line",
     "ResText: X#PR#L1Stored\r\nFP_String: F;52;10;0;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;\r\n"},
};

// Many measurements of every kind above, seven to a fuse, so that they are handed over in
// several batches.
std::string ManyMeasurements(std::size_t count, std::string_view lastBlock = {}) {
    // IDs count up from 2: every seventh measurement starts a new fuse (Type 5) under the Object
    // and each measurement (Type 23) hangs under the latest fuse; with 8 measurements, fuse 2
    // holds 3 to 9 and fuse 10 holds 11.
    std::string file(kHeadAndObject);
    int id = 2;
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 7 == 0) {
            file += "ID: " + std::to_string(id) + "\r\nPID: 1\r\nBID: -1\r\nName: F" +
                    std::to_string(id) + "\r\nType: 5\r\n----------" + std::to_string(id) + "\r\n";
            ++id;
        }
        const int fuse = id - 1;
        file += "ID: " + std::to_string(id) + "\r\nPID: " + std::to_string(fuse) +
                "\r\nBID: -1\r\nName: M\r\nType: 23\r\n" +
                kMeasurementBlocks[i % std::size(kMeasurementBlocks)].lines + "----------" +
                std::to_string(id) + "\r\n";
        ++id;
    }
    // Extra text after the last measurement, used to break a file late.
    file += lastBlock;
    return file;
}

TEST(ResultsWhileReading, AreTheSameWhenASecondThreadMakesThem) {
    // Three full batches plus 17 more, so the last hand-over is a partial batch.
    ExpectSameAsAfterReading(ManyMeasurements(3 * ResultsWhileReading::kBatch + 17),
                             "several batches");
}

// A file that turns out broken after many measurements were handed over: the reading fails
// as it would on one thread, and the second thread is done with the items before they go.
TEST(ResultsWhileReading, AReadingThatFailsLateLeavesTheSecondThreadNothingToTouch) {
    const ResultTexts texts = Texts();
    DisplayContext context;
    context.texts = &texts;
    // The trailing item with ID "x" comes after all measurements, so the read fails only once the
    // sink has had them.
    const std::string bytes = ManyMeasurements(4 * ResultsWhileReading::kBatch,
                                               "ID: x\r\nPID: 1\r\nType: 23\r\n----------x\r\n");
    std::string errors[2];
    for (const SecondThread thread : {SecondThread::No, SecondThread::Yes}) {
        StructureDocument document("All items");
        DocumentResults results({}, {});
        // The sink is declared after the document and results, so it is destroyed before them on
        // each pass.
        ResultsWhileReading sink(results, context, KeepDisplayLines::Yes, thread);
        ReadOptions options;
        options.sink = &sink;
        const ReadResult read = ReadDocumentBytes(document, bytes, options);
        EXPECT_FALSE(read);
        errors[static_cast<int>(thread)] = read.error;
    }
    EXPECT_FALSE(errors[0].empty());
    // The error must be non-empty and identical on both threads.
    EXPECT_EQ(errors[1], errors[0]);
}

TEST(ResultsWhileReading, AreTheResultsOfTheReadDocument) {
    for (const char* fixture : {"results/site.tsr", "results/older_items.tsr", "pv/pv_site.tsr",
                                "pv/graph_site.tsr", "storage/site_v7.tsr", "reports/light.tsr"}) {
        // A fixture that cannot be read stops the test.
        const auto bytes = ReadFileBytes(fs::path(TESSARO_TEST_DATA_DIR) / fixture);
        ASSERT_TRUE(bytes) << fixture;
        ExpectSameAsAfterReading(*bytes, fixture);
    }
}

TEST(ResultsWhileReading, JudgeEachMeasurementAsItsOwnPassWould) {
    const std::string head = std::string(kHeadAndObject) +
                             "ID: 2\r\nPID: 1\r\nBID: -1\r\nName: F\r\nType: 5\r\n----------2\r\n";
    for (const MeasurementBlock& block : kMeasurementBlocks) {
        // Each block is the only measurement under one fuse, so a difference points at that block.
        const std::string bytes = head + "ID: 3\r\nPID: 2\r\nBID: -1\r\nName: M\r\nType: 23\r\n" +
                                  block.lines + "----------3\r\n";
        ExpectSameAsAfterReading(bytes, block.what);
    }
}

}  // namespace
}  // namespace tessaro::results
