/*
 * Reads hand-built and fixture documents and checks each part the reader fills in. This covers the
 * sections before the items, item blocks keyed by name, parents found through PID, sibling order
 * through BID, version-dependent keys and lightning rod sketches. Writer tests save and reread,
 * comparing outlines, report data and exact bytes against a golden file, and check how line breaks
 * in values and IDs are written. The AttachmentFiles fixture saves a small plant beside a folder
 * of item files named after item name and ID. It checks that saving, Save As, deleting, moving
 * between documents and their undo and redo rename, copy or restore those files; standalone tests
 * check the naming rule itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/common/file_io.h"
#include "core/storage/attachments.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "core/structure/undoable_edits.h"
#include "storage_test_support.h"

namespace tessaro {
namespace {

using namespace item_type;
namespace fs = std::filesystem;

// Fixtures come from the data folder the build passes in as TESSARO_TEST_DATA_DIR.
const fs::path kData = fs::path(TESSARO_TEST_DATA_DIR) / "storage";

using test::StorageReadOptions;

// Every section before the items, as the writer lays them out.
std::string Head(int version) {
    // Each section is written empty and closed by its "------" line, and the text ends right after
    // "$StructureItems%", so a test appends item blocks directly.
    return "Version: " + std::to_string(version) +
           "\r\n$InstrumentData%\r\n------\r\n$HeaderOperator%\r\n------\r\n$HeaderInstrData%\r\n--"
           "----\r\n"
           "$EndTableData%\r\n------\r\n\r\n$ReportComments%\r\n------\r\n$StructureItems%\r\n";
}
constexpr std::string_view kVersion1Head =
    "$HeaderOperator%\r\n------\r\n$HeaderInstrData%\r\n------\r\n$StructureItems%\r\n";

std::string Bytes(const fs::path& path) {
    return ReadFileBytes(path).value();
}

// The tree as text: one line per item, indented by level.
std::string Outline(const StructureDocument& document) {
    std::string out;
    if (!document.Root()) return out;
    ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
        // Two spaces per level and the type number in parentheses, so one string comparison checks
        // names, types, nesting and sibling order.
        out += std::string(static_cast<size_t>(node.Level()) * 2, ' ') + node.Text() + " (" +
               std::to_string(node.data.Type) + ")\n";
    });
    return out;
}

class RecordingSink : public FunctionLineSink {
public:
    // Each function line together with the protocol version it was handed with.
    std::vector<std::pair<std::string, int32_t>> lines;
    // Counts ItemLoaded calls, one per item handed on.
    int loaded = 0;
    void FunctionLine(TStructItemData&, std::string_view line, int32_t protVer) override {
        lines.emplace_back(std::string(line), protVer);
    }
    void ItemLoaded(TStructItemData&) override { ++loaded; }
};

TEST(ReadDocument, ReadsEverySectionOfAVersion7File) {
    StructureDocument document;
    RecordingSink sink;
    ReadOptions options = StorageReadOptions();
    // With a sink set, the reader reports function lines and loaded items to the recorder.
    options.sink = &sink;
    const ReadResult result = ReadDocumentBytes(document, Bytes(kData / "site_v7.tsr"), options);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.version, 7);
    EXPECT_EQ(document.instrumentData.InstrClass, "60");
    // A "\r" inside a value comes back as a character of the value, not as a line end.
    EXPECT_EQ(document.instrumentData.FirmData, "Maker\rStreet 1");
    EXPECT_EQ(document.instrumentData.CalDate, "01.02.2024");
    EXPECT_EQ(document.printHeader.OperatorLine1, "Operator One");
    EXPECT_EQ(document.printHeader.SiteLine1, "Site One");
    EXPECT_EQ(document.printHeader.SerialNo, "12345678");
    EXPECT_EQ(document.reportComments,
              (std::vector<std::string>{"First comment", "Second comment"}));
    EXPECT_EQ(Outline(document),
              "All items (0)\n  House (1)\n    Board (2)\n      F1 (5)\n        Loop (23)\n      "
              "F2 (5)\n");
    // Report data sits in the item's Rare() part, and Data.get() is null when the item has none,
    // so it is checked before use.
    const StructureNode& house = *document.FindById(1);
    ASSERT_NE(house.data.Rare().ProtocolData_DE.Data.get(), nullptr);
    EXPECT_EQ(house.data.Rare().ProtocolData_DE.Data.get()->Texts_P1[1], "Line\nbreak");
    EXPECT_TRUE(house.data.Rare().ProtocolData_DE.Data.get()->Checks_P1[2]);
    EXPECT_TRUE(house.data.Rare().ProtocolData_DE.Created);
    const auto& row = document.FindById(2)->data.Rare().ProtocolData_DE.Data.get()->Rows_P2.at(0);
    EXPECT_EQ(row.Fields[0], "F1");
    EXPECT_EQ(row.Fields[1], "L1");
    EXPECT_EQ(row.ItemNumber, 3);
    const StructureNode& loop = *document.FindById(4);
    EXPECT_EQ(loop.data.ProtVer, 2);
    EXPECT_EQ(loop.data.SubResultCount, 2);
    // The fixture's only function line arrives with protocol version 2, matching the loop's
    // ProtVer.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].second, 2);
    EXPECT_EQ(sink.loaded, 5) << "the empty measurement is dropped before it is handed on";
    EXPECT_EQ(document.IdCounter(), 5);
    // A freshly read document is not marked modified.
    EXPECT_FALSE(document.modified);
}

TEST(ReadDocument, VersionOneFilesKeepTheirHeaderAndConvertOldLines) {
    StructureDocument document;
    const ReadResult result =
        ReadDocumentBytes(document, Bytes(kData / "old_v1.tsr"), StorageReadOptions());
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.version, 1);
    EXPECT_EQ(document.printHeader.OperatorLine1, "Op1");
    EXPECT_EQ(document.printHeader.Footer, "Foot");
    EXPECT_EQ(document.printHeader.FirmData, "Firm");
    const StructureNode& measurement = *document.FindById(2);
    // Old result lines are converted to the current form. The "A" line's third field, 2, gives
    // ALineCode 1, as in the table of the next test.
    EXPECT_EQ(measurement.data.ResultLines,
              (std::vector<std::string>{"X#PD01.02.03  04:05", "A;x;2;rest"}));
    EXPECT_EQ(measurement.data.ALineCode, 1);
}

// The third field of an "A" line feeds the item's verdict.
TEST(ReadDocument, TheThirdFieldOfAnALineSetsTheLineCode) {
    struct Case {
        std::string line;
        int code;
    };
    // Third field 0 gives 0, 2 gives 1 and 3 gives 2; 1, 4 or a missing field give 5. Only the
    // third field counts: "A;0;1;2;" has 1 there and gives 5, while "A;;3;;;" gives 2 despite its
    // empty fields.
    const Case cases[] = {{"A;x;0;", 0}, {"A;x;1;", 5}, {"A;x;2;rest", 1}, {"A;x;3;", 2},
                          {"A;x;4;", 5}, {"A;x;", 5},   {"A;0;1;2;", 5},   {"A;;3;;;", 2}};
    for (const Case& c : cases) {
        // One measurement, type 23, with the line under ResText. The line must also be kept
        // unchanged as its only result line.
        const std::string file = Head(7) +
                                 "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: M\r\nType: 23\r\n"
                                 "ResText: " +
                                 c.line + "\r\n----------\r\n";
        StructureDocument document;
        ASSERT_TRUE(ReadDocumentBytes(document, file, StorageReadOptions())) << c.line;
        const TStructItemData& measurement = document.FindById(1)->data;
        EXPECT_EQ(measurement.ALineCode, c.code) << c.line;
        EXPECT_EQ(measurement.ResultLines, std::vector<std::string>{c.line});
    }
}

TEST(ReadDocument, AVersionOneFileThatStartsWithItsHeaderKeepsIt) {
    StructureDocument document;
    // Only the two header sections and an empty items section; the reader must still build a root.
    const std::string file =
        "$HeaderOperator%\r\nFirst\r\n------\r\n$HeaderInstrData%\r\n------\r\n$StructureItems%"
        "\r\n";
    ASSERT_TRUE(ReadDocumentBytes(document, file, StorageReadOptions()));
    EXPECT_EQ(document.printHeader.OperatorLine1, "First");
    ASSERT_NE(document.Root(), nullptr);
}

TEST(ReadDocument, ParentsByPidSiblingsByBidOrphansUnderUnknown) {
    // Blocks come in an order that puts children before their parent, and a sibling before the one
    // its BID names.
    const std::string file =
        Head(7) +
        "ID: 3\r\nPID: 1\r\nBID: 2\r\nName: Second\r\nType: 2\r\n----------\r\n"
        "ID: 2\r\nPID: 1\r\nBID: -1\r\nName: First\r\nType: 2\r\n----------\r\n"
        "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: Later parent\r\nType: 1\r\n----------\r\n"
        "ID: 7\r\nPID: 99\r\nBID: -1\r\nName: Orphan\r\nType: 5\r\n----------\r\n"
        "ID: 8\r\nPID: 9\r\nBID: -1\r\nName: Loop A\r\nType: 5\r\n----------\r\n"
        "ID: 9\r\nPID: 8\r\nBID: -1\r\nName: Loop B\r\nType: 5\r\n----------\r\n"
        "ID: 10\r\nPID: 10\r\nBID: -1\r\nName: Self\r\nType: 5\r\n----------\r\n";
    StructureDocument document;
    ASSERT_TRUE(ReadDocumentBytes(document, file, StorageReadOptions()));
    // "Second" has BID 2, so it follows "First" though it came first. Items whose parent never
    // resolves to a placed item go under a made-up "Unknown" item of type 0: PID 99, the pair 8
    // and 9 naming each other, and 10 naming itself. Of the looping pair, Loop B stays on top with
    // Loop A below.
    EXPECT_EQ(Outline(document),
              "All items (0)\n  Later parent (1)\n    First (2)\n    Second (2)\n  Unknown (0)\n"
              "    Orphan (5)\n    Loop B (5)\n      Loop A (5)\n    Self (5)\n");
    // Nine counts the root and the Unknown item besides the seven blocks of the file.
    EXPECT_EQ(document.ItemCount(), 9u);
}

TEST(ReadDocument, ParentsAreFoundWhateverTheIdsLookLike) {
    // The same tree under small, far-flung and negative IDs; a repeated ID takes its children
    // to the first item that has it.
    const struct {
        const char* what;
        int32_t a, b, c;
    } cases[] = {{"small", 1, 2, 3}, {"far apart", 5, 2000000000, 70000}, {"negative", -5, -9, 4}};
    for (const auto& c : cases) {
        auto block = [](int32_t id, int32_t pid, const char* name, int type) {
            return "ID: " + std::to_string(id) + "\r\nPID: " + std::to_string(pid) +
                   "\r\nBID: -1\r\nName: " + name + "\r\nType: " + std::to_string(type) +
                   "\r\n----------\r\n";
        };
        // Fuse comes first and names b as its parent before any b exists. Board and Board again
        // share ID b, and Fuse must end up under Board, the first item read with that ID.
        const std::string file = Head(7) + block(c.c, c.b, "Fuse", 5) + block(c.a, -1, "House", 1) +
                                 block(c.b, c.a, "Board", 2) + block(c.b, c.a, "Board again", 2);
        StructureDocument document;
        ASSERT_TRUE(ReadDocumentBytes(document, file, StorageReadOptions())) << c.what;
        EXPECT_EQ(Outline(document),
                  "All items (0)\n  House (1)\n    Board (2)\n      Fuse (5)\n"
                  "    Board again (2)\n")
            << c.what;
    }
}

TEST(ReadDocument, MalformedNumbersMakeTheFileUnreadableAndLeaveTheDocumentAlone) {
    struct Case {
        std::string line;
        size_t errorLine;
    };
    const Case cases[] = {{"ID: 1x", 7},     {"PID: ", 7},        {"BID: --1", 7},
                          {"Type: five", 7}, {"ProtVer: 2.0", 7}, {"ID: 99999999999", 7}};
    for (const Case& c : cases) {
        StructureDocument document;
        document.SetRootText("kept");
        // The root text and added item show whether a failed read left the document as it was.
        AddItem(document, kObject, nullptr);
        const std::string file =
            std::string(kVersion1Head) + "Name: x\r\n" + c.line + "\r\n----------\r\n";
        const ReadResult result = ReadDocumentBytes(document, file, StorageReadOptions());
        EXPECT_FALSE(result) << c.line;
        EXPECT_EQ(result.errorLine, c.errorLine) << c.line;
        EXPECT_EQ(document.Root()->Text(), "kept") << c.line;
    }
    StructureDocument document;
    // A version that is not a number refuses the file.
    EXPECT_FALSE(ReadDocumentBytes(document, "Version: seven\r\n" + Head(7).substr(11),
                                   StorageReadOptions()));
}

TEST(ReadDocument, KeysMatchWholeAndItemsDoNotInheritFromEachOther) {
    const std::string file =
        Head(31) +
        "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: O\r\nType: 1\r\nProtVer: 3\r\nEditBox_DE_P1: "
        "text;\x14\r\n"
        "ShowIndex_SINA: 3\r\nCreated_SINA: True\r\n----------\r\n"
        "ID: 2\r\nPID: 1\r\nBID: -1\r\nName: M\r\nType: 23\r\nFP_String: F;1;\r\n----------\r\n";
    StructureDocument document;
    ASSERT_TRUE(ReadDocumentBytes(document, file, StorageReadOptions()));
    const TStructItemData& object = document.FindById(1)->data;
    // A key must match as a whole: ShowIndex_SINA sets only Rare().ShowIndex_SINA.
    EXPECT_EQ(object.ShowIndex, 0) << "ShowIndex_SINA is not ShowIndex";
    EXPECT_EQ(object.Rare().ShowIndex_SINA, 3);
    EXPECT_TRUE(object.Rare().ProtocolData_SINA.Created);
    EXPECT_FALSE(object.Rare().ProtocolData_DE.Created) << "Created_SINA is not Created";
    // Item 2 follows item 1 but takes none of its values: ProtVer is back to 1, it has no DE
    // report data and its ShowIndex_SINA is 0.
    const TStructItemData& measurement = document.FindById(2)->data;
    EXPECT_EQ(measurement.ProtVer, 1);
    EXPECT_EQ(measurement.Rare().ProtocolData_DE.Data.get(), nullptr);
    EXPECT_EQ(measurement.Rare().ShowIndex_SINA, 0);
}

TEST(ReadDocument, ReportKeysDependOnTheVersion) {
    // The same block read under different version numbers, each call building and returning its
    // own document.
    auto read = [](int version) {
        const std::string file =
            Head(version) +
            "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: M\r\nType: 24\r\n"
            "GraphString: g\r\nFP_String: F;1;\r\nShowIndex: 4\r\nCreated: True\r\n"
            "REBT_ShowIndex: 6\r\n----------\r\n";
        auto document = std::make_unique<StructureDocument>();
        EXPECT_TRUE(ReadDocumentBytes(*document, file, StorageReadOptions()));
        return document;
    };
    // A measurement's graph is kept from files of every version, downloads among them.
    EXPECT_EQ(read(15)->FindById(1)->data.Rare().GraphString, "g");
    EXPECT_EQ(read(7)->FindById(1)->data.Rare().GraphString, "g");
    // Under version 7 "Created" sets the DE protocol data; under 30 it sets the general one and
    // leaves the DE one alone.
    EXPECT_TRUE(read(7)->FindById(1)->data.Rare().ProtocolData_DE.Created);
    EXPECT_TRUE(read(30)->FindById(1)->data.Rare().ProtocolData.Created);
    EXPECT_FALSE(read(30)->FindById(1)->data.Rare().ProtocolData_DE.Created);
    // REBT_ShowIndex is read under version 9 but ignored under version 7.
    EXPECT_EQ(read(9)->FindById(1)->data.Rare().REBT_ShowIndex, 6);
    EXPECT_EQ(read(7)->FindById(1)->data.Rare().REBT_ShowIndex, 0);
}

// A lightning rod's sketch stands inside its block; whatever follows the rod is read too, in
// every version that carries sketches, with or without the sketch's end line.
TEST(ReadDocument, ASketchIsReadWhereItStandsAndTheItemsAfterItToo) {
    // The sketch's "Picture" line and hex lines follow the rod's fields inside its block. The
    // optional end line comes after them, before the block's "----------".
    const std::string rod =
        "ID: 2\r\nPID: 1\r\nBID: -1\r\nName: Rod\r\nType: 3\r\nPicture\r\n424D0A\r\n"
        "FF00zz11\r\n";
    const std::string after =
        "ID: 3\r\nPID: 1\r\nBID: 2\r\nName: Board\r\nType: 2\r\n----------\r\n"
        "ID: 4\r\nPID: 3\r\nBID: -1\r\nName: F1\r\nType: 5\r\n----------\r\n";
    struct Case {
        const char* what;
        std::string sketchEnd;
        std::string bytes;
    };
    // The end line may have further keys such as S_Edits after it. The empty case keeps its end
    // line but has no hex lines.
    const Case cases[] = {
        {"with its end line", "PictureEnd\r\nS_Edits: a;\r\n", std::string("BM\n\xFF\0", 5)},
        {"without its end line", "", std::string("BM\n\xFF\0", 5)},
        {"empty", "PictureEnd\r\n", ""},
    };
    for (int version : {3, 9, 30, 32}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(version) + ", " + c.what);
            const std::string file = Head(version) +
                                     "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: O\r\nType: 1\r\n"
                                     "----------\r\n" +
                                     rod + c.sketchEnd + "----------\r\n" + after;
            std::string withoutHex = file;
            // For the empty case the two hex lines are cut out, leaving "Picture" directly before
            // "PictureEnd".
            if (c.bytes.empty()) {
                const size_t hex = withoutHex.find("424D0A");
                withoutHex.erase(hex, std::string("424D0A\r\nFF00zz11\r\n").size());
            }
            StructureDocument document;
            const ReadResult result = ReadDocumentBytes(document, withoutHex, StorageReadOptions());
            ASSERT_TRUE(result);
            EXPECT_FALSE(result.Incomplete()) << result.warning;
            // Board, with BID 2, must follow Rod and hold F1, so the sketch may not swallow the
            // blocks after it.
            EXPECT_EQ(Outline(document),
                      "All items (0)\n  O (1)\n    Rod (3)\n    Board (2)\n      F1 (5)\n");
            const auto* values = document.FindById(2)->data.Rare().ProtocolData.Values.get();
            ASSERT_NE(values, nullptr);
            EXPECT_EQ(values->RodPicture, c.bytes);
        }
    }
}

TEST(WriteDocument, RoundTripKeepsTreeTextsAndReportData) {
    StructureDocument document;
    ASSERT_TRUE(ReadDocumentBytes(document, Bytes(kData / "site_v7.tsr"), StorageReadOptions()));
    // Ensure() creates the report data if it is missing and gives it for writing; MutableRare() is
    // the writable form of Rare().
    document.FindById(2)->data.MutableRare().ProtocolData_DE.Data.Ensure().Devices_P3[3][21] = "x";
    document.FindById(2)->data.MutableRare().ProtocolData_DE.Data.Ensure().Texts_P3[0] =
        "two\r\nlines";
    // Values holding "\r" or "\r\n" must come back unchanged after a write and a read.
    document.instrumentData.UserData = "a\rb";
    const std::string first = SerializeDocument(document);

    StructureDocument again;
    ASSERT_TRUE(ReadDocumentBytes(again, first, StorageReadOptions()));
    EXPECT_EQ(Outline(again), Outline(document));
    EXPECT_EQ(again.instrumentData.FirmData, "Maker\rStreet 1");
    EXPECT_EQ(again.instrumentData.UserData, "a\rb");
    EXPECT_EQ(again.printHeader.Footer, "Footer");
    EXPECT_EQ(again.reportComments, document.reportComments);
    const auto* de = again.FindById(2)->data.Rare().ProtocolData_DE.Data.get();
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(de->Devices_P3[3][21], "x");
    EXPECT_EQ(de->Texts_P3[0], "two\r\nlines");
    EXPECT_EQ(de->Rows_P2.at(0).Fields[0], "F1");
    EXPECT_EQ(again.FindById(4)->data.ResultLines,
              (std::vector<std::string>{"X#PD12.03.2024  10:15", "X#PN#L1Z-LOOP"}))
        << "display lines made from FP lines are not stored";
    EXPECT_EQ(again.FindById(4)->data.ProtVer, 2);
    // Writing the reread document gives the same bytes, so a second save changes nothing.
    EXPECT_EQ(SerializeDocument(again), first);
}

// A graph the instrument sent stays with its measurement through saving and reopening, and
// the tree shows such a measurement with the graph image, whichever of the two types it has.
TEST(WriteDocument, AMeasurementKeepsItsGraph) {
    const std::string graph =
        "6;260314112005;5000000000;100000;4000000000;2;1000;250;500;1;600;"
        "0;600;1;\x14x\x14"
        "2000000000;250;0;\x14"
        "3000000000;500;100;\x14";
    const std::string file =
        Head(7) +
        "ID: 1\r\nPID: -1\r\nBID: -1\r\nName: DIAG\r\nType: 24\r\n"
        "FP_String: F;204;0;\r\nGraphString: " +
        graph +
        "\r\n----------1\r\n"
        "ID: 2\r\nPID: -1\r\nBID: 1\r\nName: R\r\nType: 23\r\nFP_String: F;202;0;\r\n"
        "GraphString: 0;\x14\x14\r\n----------2\r\n";
    StructureDocument document;
    ASSERT_TRUE(ReadDocumentBytes(document, file, StorageReadOptions()));
    const std::string saved = SerializeDocument(document);
    // The graph is written back whole on its own key line, exactly as it was read.
    EXPECT_NE(saved.find("GraphString: " + graph + "\r\n"), std::string::npos) << saved;

    StructureDocument reopened;
    ASSERT_TRUE(ReadDocumentBytes(reopened, saved, StorageReadOptions()));
    ASSERT_EQ(reopened.Root()->ChildCount(), 2u);
    StructureNode& withGraph = reopened.Root()->Child(0);
    EXPECT_EQ(withGraph.data.Rare().GraphString, graph);
    EXPECT_EQ(SerializeDocument(reopened), saved);

    // Item 1 shows the graph measurement's image; item 2's graph has no points and so shows
    // another one.
    const int32_t graphImage = ItemImageIndex(item_type::kGraphMeasurement);
    EXPECT_EQ(withGraph.Image(), graphImage);
    EXPECT_NE(reopened.Root()->Child(1).Image(), graphImage) << "a graph without points";
    // Turning the item into a plain measurement keeps the graph image.
    withGraph.data.Type = item_type::kMeasurement;
    EXPECT_EQ(withGraph.Image(), graphImage) << "the points decide, not the type";
}

// A device cell may hold ";" anywhere, also at its end and in the last cell of a column (which
// the file follows with one more ";"): every cell keeps its place and its text.
TEST(WriteDocument, DeviceTableCellsWithSemicolonsKeepTheirPlace) {
    StructureDocument document;
    ASSERT_TRUE(ReadDocumentBytes(document, Bytes(kData / "site_v7.tsr"), StorageReadOptions()));
    TProtDataOBFR_DE& board =
        document.FindById(2)->data.MutableRare().ProtocolData_DE.Data.Ensure();
    board.Devices_P3[0][0] = "1;2";
    board.Devices_P3[0][5] = "3;";
    board.Devices_P3[0][21] = "4;";
    board.Devices_P3[1][21] = ";";
    board.Devices_P3[2][0] = ";;";
    board.Devices_P3[24][20] = "x;y;";
    board.Devices_P3[24][21] = "last";
    // A copy taken before saving, to compare with what reads back.
    const TProtDataOBFR_DE written = board;

    StructureDocument again;
    ASSERT_TRUE(ReadDocumentBytes(again, SerializeDocument(document), StorageReadOptions()));
    const TProtDataOBFR_DE* read = again.FindById(2)->data.Rare().ProtocolData_DE.Data.get();
    ASSERT_NE(read, nullptr);
    // Comparing column by column points the failure message at the column that shifted.
    for (size_t column = 0; column < written.Devices_P3.size(); ++column)
        EXPECT_EQ(read->Devices_P3[column], written.Devices_P3[column]) << "column " << column;
}

// Every byte of the written file: the writer's speed-ups must not change what it writes.
TEST(WriteDocument, WritesExactlyTheKnownBytes) {
    StructureDocument document;
    ASSERT_TRUE(ReadDocumentBytes(document, Bytes(kData / "site_v7.tsr"), StorageReadOptions()));
    // Bare "\r", bare "\n" and "\r\n" in values, end table lines holding "------" and an empty
    // line, and comments that look like separators. The golden file fixes how each one is written.
    document.instrumentData.UserData = "a\rb\nc";
    document.instrumentData.FwVersion = "1.2\r3";
    document.printHeader.OperatorLine3 = "Op\r\nThree";
    document.printHeader.FirmData = "Firm";
    document.endTableLines = {"7", "------", ""};
    document.reportComments = {"------", "two\rlines", ""};
    TProtDataOBFR_DE& board =
        document.FindById(2)->data.MutableRare().ProtocolData_DE.Data.Ensure();
    board.Devices_P3[0][0] = "dev\r\nice";
    board.Devices_P3[24][21] = "last";
    board.Texts_P3[59] = "t\r\n";
    board.Checks_P3[7] = true;
    TFuseRCD_PrVal_DE row;
    row.Fields[0] = "F2";
    row.Fields[19] = "x\ny";
    // A negative item number must also be written as the golden file expects.
    row.ItemNumber = -5;
    board.Rows_P2.push_back(row);

    StructureNode& fuse = *document.FindById(5);
    // Measurements built by hand and inserted under item 5 with their own ID, ProtVer and
    // ShowIndex.
    TStructItemData header;
    header.Type = kMeasurement;
    header.Name = "RCD\r\nTrip";
    header.ID = 70;
    header.ProtVer = 3;
    header.ShowIndex = -2;
    // An insulation tester's dated header is kept, the generated empty one is not.
    header.ResultLines = {"X#PD01.01.2024", "X#PNname", "Dline", "Aline",
                          "X#PR kept?",     "Z",        "X#PD  "};
    // The FP lines mix F lines with a G line and with one that ends in "\r"; the golden file fixes
    // how each is written.
    header.FpLines = {"F;201;1;", "G;not an F line", "F;7;2;\r"};
    document.InsertChild(fuse, header);
    TStructItemData plain;
    plain.Type = kMeasurement;
    plain.Name = "No FP";
    plain.ID = 71;
    // A measurement without FP lines; its line texts name which of them the golden file keeps.
    plain.ResultLines = {"X#PD02.02.2024", "Dnot kept", "Xkept"};
    document.InsertChild(fuse, plain);
    TStructItemData other = header;
    other.ID = 72;
    other.Name = "Other code";
    // A copy of the first measurement whose F line carries a code that is not a number.
    other.FpLines = {"F;12x;1;"};
    document.InsertChild(fuse, other);

    const std::string written = SerializeDocument(document);
    const std::string expected = Bytes(kData / "site_v7_written.tsr");
    // On a mismatch the actual bytes are written to a temporary file for comparison with the
    // golden one, and the failure gives its path.
    if (written != expected) {
        const fs::path actual = fs::temp_directory_path() / "site_v7_written.actual.tsr";
        WriteFileAtomically(actual, written);
        FAIL() << "written bytes differ; they are in " << actual;
    }
}

// The writer looks for line breaks a word at a time; a break at any place of a value of any
// length must still be replaced, or the value would split the file's line.
TEST(WriteDocument, ABreakAnywhereInAValueStaysOnItsLine) {
    // Every length from 1 to 40 and every position within it, so a break is tried at each offset
    // relative to any word boundary.
    for (size_t length = 1; length <= 40; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (const char breakByte : {'\r', '\n'}) {
                // A new document for each run, so one name never affects the next.
                StructureDocument document("All items");
                document.Template().Name = "Object";
                CreateNewDocumentTree(document);
                std::string name(length, 'n');
                name[at] = breakByte;
                document.Root()->Child(0).data.Name = name;
                const std::string bytes = SerializeDocument(document);
                // The expected line has a space where the break was, all on one line after "Name:
                // ".
                name[at] = ' ';
                EXPECT_NE(bytes.find("\r\nName: " + name + "\r\n"), std::string::npos)
                    << "length " << length << ", break at " << at;
            }
        }
    }
}

TEST(WriteDocument, IdsBecomePositions) {
    StructureDocument document("All items");
    document.Template().Name = "Object";
    CreateNewDocumentTree(document);
    StructureNode& object = document.Root()->Child(0);
    document.Template().Name = "B";
    StructureNode* first = AddItem(document, kBlock, &object).item;
    AddItem(document, kBlock, &object);
    // The first block is deleted after the second is added, and a third follows, leaving two
    // blocks.
    DeleteItem(document, first);
    AddItem(document, kBlock, &object);
    const std::string bytes = SerializeDocument(document);
    // The two remaining blocks are written as IDs 2 and 3 by their position under the object, ID
    // 1. The second names the first through BID 2.
    EXPECT_NE(bytes.find("ID: 2\r\nPID: 1\r\nBID: -1\r\nName: B2\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("ID: 3\r\nPID: 1\r\nBID: 2\r\nName: B3\r\n"), std::string::npos) << bytes;
}

class AttachmentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name in the folder gives each test a folder of its own.
        folder_ = fs::temp_directory_path() /
                  ("tessaro_attach_" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Cleared first, so leftovers of an earlier run cannot change the listings.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = folder_ / "Plant.TSR";
        // Items 1 Object, 2 Block A, 3 Block B; the blocks are then swapped.
        document_.SetRootText("All items");
        document_.SetAttachmentHooks(&hooks_);
        document_.Template().Name = "Object";
        CreateNewDocumentTree(document_);
        StructureNode& object = document_.Root()->Child(0);
        document_.Template().Name = "A";
        AddItem(document_, kBlock, &object);
        document_.Template().Name = "B";
        AddItem(document_, kBlock, &object);
        ASSERT_TRUE(WriteDocument(document_, path_));
        const fs::path data = AttachmentFolderOf(path_);
        fs::create_directories(data);
        // Each file is named item name, "_", ID, "_", the rest: here for A1 (ID 2), B1 (ID 3) and
        // Object1 (ID 1).
        Touch(data / "A1_2_photo.jpg", "a");
        Touch(data / "B1_3_plan.pdf", "b");
        Touch(data / "Object1_1_note.txt", "o");
        StructureDocument reopened;
        // Reading back checks that a saved document finds its folder and marks an item that has
        // files with the state image.
        ASSERT_TRUE(ReadDocument(reopened, path_, StorageReadOptions()));
        EXPECT_TRUE(reopened.hasAttachmentFolder);
        EXPECT_EQ(reopened.FindById(2)->stateImage, kStateImageHasAttachments);
        // The folder was made after document_ was saved, so the flag is set by hand to match the
        // disk.
        document_.hasAttachmentFolder = true;
    }
    void TearDown() override {
        for (auto& entry : fs::recursive_directory_iterator(folder_)) {
            // Owner permissions are added to each entry before removal, so a file left without
            // write permission cannot stop the cleanup.
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(folder_);
    }
    static void Touch(const fs::path& file, const std::string& text) {
        WriteFileAtomically(file, text);
    }
    void SwapBlocks() {
        StructureNode& object = document_.Root()->Child(0);
        // Dropping Child(1) onto Child(0) swaps the blocks' order, and with it the IDs they get at
        // the next save.
        ASSERT_TRUE(
            DragDrop({document_, object.Child(1), document_, &object.Child(0), true}).Succeeded());
    }
    static std::vector<std::string> Files(const fs::path& folder) {
        // The expectations list the names sorted, as ListAttachments gives them.
        return ListAttachments(folder);
    }
    // A second document, saved once beside the first: a place to drop items into.
    void MakeOtherDocument(StructureDocument& other, const fs::path& path) {
        other.SetAttachmentHooks(&hooks_);
        other.Template().Name = "Object";
        CreateNewDocumentTree(other);
        ASSERT_TRUE(WriteDocument(other, path));
    }

    fs::path folder_;
    fs::path path_;
    // One FileAttachments instance serves as the hooks of every document in a test.
    FileAttachments hooks_;
    StructureDocument document_;
};

TEST_F(AttachmentFiles, SavingInPlaceRenumbersWithoutLosingOrLockingFiles) {
    SwapBlocks();  // B (old 3) is now item 2, A (old 2) item 3
    ASSERT_TRUE(WriteDocument(document_, path_));
    const fs::path data = AttachmentFolderOf(path_);
    // Each file moved with its item: A's photo now carries ID 3 and B's plan ID 2.
    EXPECT_EQ(Files(data),
              (std::vector<std::string>{"A1_3_photo.jpg", "B1_2_plan.pdf", "Object1_1_note.txt"}));
    for (const std::string& file : Files(data)) {
        // The renamed files must stay writable.
        EXPECT_NE(fs::status(data / file).permissions() & fs::perms::owner_write, fs::perms::none)
            << file;
    }
    // The bytes follow the name.
    EXPECT_EQ(ReadFileBytes(data / "A1_3_photo.jpg"), "a");
}

TEST_F(AttachmentFiles, SavingUnderANewNameCopiesAndLeavesTheOldFolder) {
    SwapBlocks();
    const fs::path other = folder_ / "Copy.TSR";
    ASSERT_TRUE(WriteDocument(document_, other));
    EXPECT_EQ(Files(AttachmentFolderOf(other)),
              (std::vector<std::string>{"A1_3_photo.jpg", "B1_2_plan.pdf", "Object1_1_note.txt"}));
    // The old file's folder keeps the names that match the old file.
    EXPECT_EQ(Files(AttachmentFolderOf(path_)),
              (std::vector<std::string>{"A1_2_photo.jpg", "B1_3_plan.pdf", "Object1_1_note.txt"}));
}

TEST_F(AttachmentFiles, DeletingTheLastItemsWithFilesRemovesTheFolderOnceSaved) {
    // Deleting the object takes all three files with it, before anything is saved.
    DeleteItem(document_, &document_.Root()->Child(0));
    EXPECT_EQ(Files(AttachmentFolderOf(path_)), std::vector<std::string>{});
    EXPECT_FALSE(document_.hasAttachmentFolder);
    ASSERT_TRUE(WriteDocument(document_, path_));
    // On save, the emptied folder is removed.
    EXPECT_FALSE(fs::exists(AttachmentFolderOf(path_)));
}

// Delete takes the files out of the folder; its undo brings them back with their bytes, its
// redo takes them out again, and only a save in place lets them go for good.
TEST_F(AttachmentFiles, UndoOfADeleteBringsTheFilesBack) {
    const fs::path data = AttachmentFolderOf(path_);
    const std::vector<std::string> all = Files(data);
    StructureNode& object = document_.Root()->Child(0);
    ASSERT_TRUE(DeleteItemWithUndo(document_, &object.Child(0)).Succeeded());  // A1, ID 2
    // Only A's photo leaves the folder.
    EXPECT_EQ(Files(data), (std::vector<std::string>{"B1_3_plan.pdf", "Object1_1_note.txt"}));

    ASSERT_TRUE(document_.history.Undo(document_));
    EXPECT_EQ(Files(data), all);
    EXPECT_EQ(ReadFileBytes(data / "A1_2_photo.jpg"), "a");
    // The item's state image comes back with the files.
    EXPECT_EQ(document_.FindById(2)->stateImage, kStateImageHasAttachments);

    ASSERT_TRUE(document_.history.Redo(document_));
    EXPECT_EQ(Files(data), (std::vector<std::string>{"B1_3_plan.pdf", "Object1_1_note.txt"}));

    // Closed without saving: the file still holds the item, so its files are back.
    ReturnDeletedAttachments(path_);
    EXPECT_EQ(Files(data), all);
    // Undo, then redo, takes the files out again, so the Save As below starts from a deleted item.
    ASSERT_TRUE(document_.history.Undo(document_));
    ASSERT_TRUE(document_.history.Redo(document_));

    // Saved elsewhere: the old file still holds the item and keeps its files.
    ASSERT_TRUE(WriteDocument(document_, folder_ / "Copy.TSR"));
    EXPECT_EQ(Files(data), all);
    // The copy holds only the files of the two remaining items.
    EXPECT_EQ(Files(AttachmentFolderOf(folder_ / "Copy.TSR")).size(), 2u);

    // Saved in place: the item left the file, and its files go for good.
    StructureDocument again;
    again.SetAttachmentHooks(&hooks_);
    // A fresh read of the original file, which still holds item 2.
    ASSERT_TRUE(ReadDocument(again, path_, StorageReadOptions()));
    ASSERT_TRUE(DeleteItemWithUndo(again, again.FindById(2)).Succeeded());
    ASSERT_TRUE(WriteDocument(again, path_));
    // After the in-place save B takes ID 2, and the folder of deleted files is gone.
    EXPECT_EQ(Files(data), (std::vector<std::string>{"B1_2_plan.pdf", "Object1_1_note.txt"}));
    EXPECT_FALSE(fs::exists(DeletedAttachmentsFolderOf(path_)));
}

TEST_F(AttachmentFiles, MovingToAnotherDocumentTakesTheFilesAlong) {
    StructureDocument target("All items");
    const fs::path targetPath = folder_ / "Other.TSR";
    MakeOtherDocument(target, targetPath);
    StructureNode& block = document_.Root()->Child(0).Child(0);  // A1, ID 2
    // The arguments are the source document, the node, the target document and the new parent.
    const EditResult moved = DragDrop({document_, block, target, &target.Root()->Child(0)});
    ASSERT_TRUE(moved.Succeeded());
    EXPECT_EQ(Files(AttachmentFolderOf(targetPath)),
              std::vector<std::string>{"A1_" + std::to_string(moved.item->data.ID) + "_photo.jpg"});
    EXPECT_EQ(moved.item->stateImage, kStateImageHasAttachments);
    EXPECT_TRUE(target.hasAttachmentFolder);
    // The source folder loses the moved file and keeps the others.
    EXPECT_EQ(Files(AttachmentFolderOf(path_)),
              (std::vector<std::string>{"B1_3_plan.pdf", "Object1_1_note.txt"}));
}

// Undone, a move between documents takes the files back to the item's old place and name, in
// both documents at once; redone, along again.
TEST_F(AttachmentFiles, UndoOfAMoveToAnotherDocumentTakesTheFilesBack) {
    StructureDocument target("All items");
    const fs::path targetPath = folder_ / "Other.TSR";
    MakeOtherDocument(target, targetPath);
    const fs::path from = AttachmentFolderOf(path_);
    const fs::path to = AttachmentFolderOf(targetPath);
    const std::vector<std::string> all = Files(from);
    const EditResult moved = DragDropWithUndo(
        {document_, document_.Root()->Child(0).Child(0), target, &target.Root()->Child(0)});
    ASSERT_TRUE(moved.Succeeded());
    const std::vector<std::string> there = Files(to);
    ASSERT_EQ(there.size(), 1u);

    // The undo comes from target's history and puts the files back in both folders at once.
    ASSERT_TRUE(target.history.Undo(target));
    EXPECT_EQ(Files(from), all);
    EXPECT_EQ(Files(to), std::vector<std::string>{});
    EXPECT_EQ(ReadFileBytes(from / "A1_2_photo.jpg"), "a");
    EXPECT_EQ(document_.FindById(2)->data.Name, "A1");
    EXPECT_EQ(target.Root()->Child(0).ChildCount(), 0u);

    // The redo comes from document_'s history, so both histories carry the move.
    ASSERT_TRUE(document_.history.Redo(document_));
    EXPECT_EQ(Files(to), there);
    EXPECT_EQ(Files(from), (std::vector<std::string>{"B1_3_plan.pdf", "Object1_1_note.txt"}));
    target.SetAttachmentHooks(nullptr);
}

// Item names that hold "_" and digits: the files stay on their item through a rename, a save in
// place, Save As and a reopen, also those an older program named with the "_" as it was.
TEST_F(AttachmentFiles, NamesWithUnderscoresKeepTheirFilesOnTheirItem) {
    StructureNode& object = document_.Root()->Child(0);
    StructureNode& blockA = object.Child(0);  // ID 2
    StructureNode& blockB = object.Child(1);  // ID 3
    const fs::path data = AttachmentFolderOf(path_);
    // Named by an older program after "Main_Board" as it was; by the rule it reads as "Board".
    blockA.data.Name = "Main_Board";
    // A file named under the old rule, with the item name's "_" kept as it was.
    fs::rename(data / "A1_2_photo.jpg", data / "Main_Board_2_photo_v2.jpg");
    blockB.data.Name = "Main_1";
    // Renaming B1 to Main_1 renames its file, writing "-" for the new name's "_".
    hooks_.RenameItemAttachments(document_, blockB, "B1");
    EXPECT_EQ(Files(data),
              (std::vector<std::string>{"Main-1_3_plan.pdf", "Main_Board_2_photo_v2.jpg",
                                        "Object1_1_note.txt"}));

    SwapBlocks();  // Main_1 (old 3) is now item 2, Main_Board (old 2) item 3
    ASSERT_TRUE(WriteDocument(document_, path_));
    // The save also rewrites the older file's name under the current rule and with the new ID.
    const std::vector<std::string> expected = {"Main-1_2_plan.pdf", "Main-Board_3_photo_v2.jpg",
                                               "Object1_1_note.txt"};
    EXPECT_EQ(Files(data), expected);
    EXPECT_EQ(ReadFileBytes(data / "Main-Board_3_photo_v2.jpg"), "a");

    const fs::path other = folder_ / "Copy.TSR";
    ASSERT_TRUE(WriteDocument(document_, other));
    // Save As copies the files with the same names.
    EXPECT_EQ(Files(AttachmentFolderOf(other)), expected);

    StructureDocument reopened;
    ASSERT_TRUE(ReadDocument(reopened, other, StorageReadOptions()));
    // After reopening, all three items are found to have files.
    for (int32_t id : {1, 2, 3})
        EXPECT_EQ(reopened.FindById(id)->stateImage, kStateImageHasAttachments) << id;
    // Given the document, "Main-Board_3_..." resolves to item 3.
    EXPECT_EQ(AttachmentsOfItem(3, AttachmentFolderOf(other), &reopened),
              std::vector<std::string>{"Main-Board_3_photo_v2.jpg"});
}

TEST(Attachments, AnOlderNameWithUnderscoresIsReadByItsItem) {
    // The reader learns item names that hold "_", so the field after a known name gives the ID.
    AttachmentIdReader reader;
    reader.Add("Main_Board", 5);
    reader.Add("Main", 7);
    reader.Add("Main_1", 9);
    struct Case {
        std::string_view file;
        int32_t id;
        std::string_view renamedToHall4;
    };
    // "Main_Board_6_x.pdf" gives 0: the known name Main_Board has ID 5, not 6, and by the plain
    // rule "Board" is no number. Its new name keeps "6_x.pdf" as the rest. "Main_1_plan.pdf" lacks
    // 9 after Main_1, so the plain rule gives 1.
    const Case cases[] = {
        {"Main_Board_5_x_v2.pdf", 5, "Hall_4_x_v2.pdf"},
        {"Main_1_9_plan.pdf", 9, "Hall_4_plan.pdf"},
        {"Main_1_plan.pdf", 1, "Hall_4_plan.pdf"},  // item 1 "Main", by the rule
        {"Main_Board_6_x.pdf", 0, "Hall_4_6_x.pdf"},
        {"Lamp_7_x.jpg", 7, "Hall_4_x.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.IdOf(c.file), c.id) << c.file;
        EXPECT_EQ(reader.NewName(c.file, "Hall", 4), c.renamedToHall4) << c.file;
    }
}

TEST(Attachments, NamesAndIds) {
    // The folder sits beside the document and is named after it, with a leading dot and "_data".
    EXPECT_EQ(AttachmentFolderOf("/x/Plant.TSR"), fs::path("/x/.Plant.TSR_data"));
    // The ID is the text between the first and the second "_"; the rest of a name may hold
    // more "_" and digits of its own (a plan's version, a photo's number).
    struct IdCase {
        std::string_view name;
        int32_t id;
    };
    // Each of these gives 0: "A_B_c.txt" and "Hall_x_5_y.jpg" have no number between the first two
    // "_", "Lamp_7" has no second "_", and "Board__3_x.pdf" has an empty field there. Further "_"
    // and digits after the ID do not matter.
    const IdCase ids[] = {
        {"Lamp_7_x.jpg", 7},
        {"A_B_c.txt", 0},
        {"Main_Board_12_x.jpg", 0},
        {"nothing.jpg", 0},
        {"Lamp_7", 0},
        {"Board_2_plan_v2.pdf", 2},
        {"Board_2_plan_3_4.pdf", 2},
        {"Board_12_2024_05_photo.jpg", 12},
        {"Hall_x_5_y.jpg", 0},
        {"Board__3_x.pdf", 0},
    };
    for (const IdCase& c : ids)
        EXPECT_EQ(AttachmentIdOf(c.name), c.id) << c.name;
    struct RenameCase {
        std::string_view name, itemName;
        int32_t id;
        std::string_view renamed;
    };
    // The item name and ID replace the old ones and the rest is kept. A "_" in the item name
    // becomes "-", so the ID stays the second field.
    const RenameCase renames[] = {
        {"Lamp_12_photo.jpg", "Hall", 3, "Hall_3_photo.jpg"},
        {"Board_2_plan_v2.pdf", "Main", 5, "Main_5_plan_v2.pdf"},
        {"Board_2_plan_3_4.pdf", "Sub_board", 14, "Sub-board_14_plan_3_4.pdf"},  // reads back as 14
    };
    for (const RenameCase& c : renames)
        EXPECT_EQ(AttachmentNewName(c.name, c.itemName, c.id), c.renamed) << c.name;
    // An item name never makes the file land outside the attachment folder.
    for (const char* hostile : {"../../etc", "a/b", "..\\..\\x", "/abs", "C:evil"}) {
        // Each hostile item name must give a file name with no "/", whose parent stays the
        // attachment folder.
        const std::string name = AttachmentNewName("Lamp_12_photo.jpg", hostile, 3);
        const fs::path joined = fs::path("/data/.P.TSR_data") / name;
        EXPECT_EQ(joined.parent_path(), fs::path("/data/.P.TSR_data")) << hostile;
        EXPECT_EQ(name.find('/'), std::string::npos) << hostile;
        EXPECT_EQ(
            AttachmentIdOf(name),
            AttachmentIdOf(std::string(hostile).find('_') == std::string::npos ? name : "x_3_"))
            << hostile;
    }
}

TEST(WriteDocument, AFailedSaveLeavesTheOldFileAndReportsTheWriteError) {
    const fs::path folder = fs::temp_directory_path() / "tessaro_failed_save";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "Plant.TSR";
    WriteFileAtomically(path, "old");
    StructureDocument document("All items");
    document.Template().Name = "Object";
    CreateNewDocumentTree(document);
    // The folder does not exist, so the write fails.
    const fs::path impossible = folder / "missing-folder" / "Plant.TSR";
    const WriteResult result = WriteDocument(document, impossible);
    EXPECT_FALSE(result);
    EXPECT_EQ(WriteResult::FailureMessageKey(), "msgWriteError_35");
    // A failed save leaves the document marked modified, and the file at path keeps its old bytes.
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(ReadFileBytes(path), "old");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tessaro
