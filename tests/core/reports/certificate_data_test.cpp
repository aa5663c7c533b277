/*
 * Tests the German certificate data. BuildPages lays out each Object's sheets, numbers its items
 * in Create mode, and keeps those numbers in Preview. CreateReportData fills the Object's and
 * Blocks' data from the measurements and, when asked, from stored settings. CertificateModel
 * stores what the form enters and spreads shared boxes. CertificateRowKeeper, installed as the
 * document's edit hooks, keeps each Block's circuit rows in step with added, deleted and dragged
 * items. The last test writes the data, reads it back and compares.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "certificate_fixture.h"
#include "core/reports/certificate_hooks.h"
#include "core/reports/certificate_model.h"
#include "core/reports/certificate_pages.h"
#include "core/reports/certificate_tree.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/tree_editing.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

// Returns the sheet kinds in page order, so a test can compare a whole layout in one check.
std::vector<SheetKind> KindsOf(const TFileProtData_DE& table) {
    std::vector<SheetKind> kinds;
    for (const TPageData_DE& page : table.pages)
        kinds.push_back(page.kind);
    return kinds;
}

TEST(CertificatePages, SheetsOfABlockFollowItsRows) {
    // circuits -> sheets 2: every row (the Block's own one included) is on some sheet
    const struct {
        int circuits;
        int sheets;
    } cases[] = {{0, 1}, {1, 1}, {21, 1}, {22, 2}, {30, 2}, {43, 2}, {44, 3}};
    for (const auto& c : cases) {
        StructureDocument document;
        TreeBuilder tree(document);
        StructureNode& object = tree.Add(tree.Root(), kObject, "House");
        StructureNode& block = tree.Add(object, kBlock, "Board");
        for (int i = 0; i < c.circuits; ++i)
            tree.Add(block, kFuse, "F" + std::to_string(i));
        TFileProtData_DE table;
        const int count = BuildPages(document, &object, BuildMode::Create, table, {});
        // No callback is passed here, and the expected layout has no Structure sheet.
        std::vector<SheetKind> expected{SheetKind::Object};
        for (int s = 0; s < c.sheets; ++s)
            expected.push_back(SheetKind::Circuits);
        expected.push_back(SheetKind::Handover);
        EXPECT_EQ(KindsOf(table), expected) << c.circuits << " circuits";
        EXPECT_EQ(count, table.PageCount());
        for (int s = 0; s < c.sheets; ++s)
            EXPECT_EQ(table.pages[static_cast<std::size_t>(1 + s)].continuation, s);
    }
}

TEST(CertificatePages, CreateNumbersTheObjectAfterEverythingElse) {
    StructureDocument document;
    TreeBuilder tree(document);
    StructureNode& other = tree.Add(tree.Root(), kObject, "Other");
    other.data.ShowIndex = 7;
    StructureNode& object = tree.Add(tree.Root(), kObject, "House");
    StructureNode& block = tree.Add(object, kBlock, "Board");
    StructureNode& room = tree.Add(block, kRoom, "Kitchen");
    StructureNode& fuse = tree.Add(block, kFuse, "F1");
    StructureNode& inner = tree.Add(fuse, kBlock, "Sub");
    StructureNode& rcd = tree.Add(inner, kRcd, "R1");
    StructureNode& measurement = tree.Measurement(rcd, kRcdMeasurement);
    object.data.ShowIndex = 99;  // numbers inside the Object start afresh

    TFileProtData_DE table;
    int calls = 0;
    // The callback runs once, for the Object. Each value it returns gives one Structure sheet
    // whose structureStart is that value, as pages[6].structureStart == 5 shows.
    BuildPages(document, &object, BuildMode::Create, table, [&](const StructureNode& top) {
        ++calls;
        EXPECT_EQ(&top, &object);
        return std::vector<int>{1, 5};
    });
    EXPECT_EQ(calls, 1);
    // the highest number elsewhere is 7: the first new number is 9
    EXPECT_EQ(object.data.ShowIndex, 9);
    EXPECT_EQ(block.data.ShowIndex, 10);
    EXPECT_EQ(fuse.data.ShowIndex, 11);  // circuits right after their Block
    EXPECT_EQ(room.data.ShowIndex, 12);
    EXPECT_EQ(inner.data.ShowIndex, 13);
    EXPECT_EQ(rcd.data.ShowIndex, 14);
    EXPECT_EQ(measurement.data.ShowIndex, 15);  // numbered by the missing-number pass
    // The sheets come in this order: the Object sheet, the Board's circuit and handover sheets,
    // then the same two for Sub, then the two Structure sheets. That is 7 pages, so the last page
    // box reads "7/7".
    EXPECT_EQ(KindsOf(table),
              (std::vector<SheetKind>{SheetKind::Object, SheetKind::Circuits, SheetKind::Handover,
                                      SheetKind::Circuits, SheetKind::Handover,
                                      SheetKind::Structure, SheetKind::Structure}));
    // The first Structure sheet carries the Object's number, 9.
    EXPECT_EQ(table.pages[5].itemNumber, 9);
    EXPECT_EQ(table.pages[6].structureStart, 5);
    EXPECT_EQ(table.pages[6].pageNumber, 7);
    EXPECT_EQ(PageBoxText(table.pages[6]), "7/7");

    // Preview keeps the numbers and the page texts the user typed
    table.pages[1].pageText = "A";
    // Preview gets no callback, so the two Structure sheets are gone and 5 pages remain.
    BuildPages(document, &object, BuildMode::Preview, table, {});
    EXPECT_EQ(block.data.ShowIndex, 10);
    EXPECT_EQ(table.pages[1].pageText, "A");
    EXPECT_EQ(table.PageCount(), 5);
}

TEST(CertificatePages, OnlyTheRootOrAnObjectMakesPages) {
    StructureDocument document;
    TreeBuilder tree(document);
    StructureNode& object = tree.Add(tree.Root(), kObject, "House");
    StructureNode& block = tree.Add(object, kBlock, "Board");
    TFileProtData_DE table;
    // A Block or a null item makes no pages. The root makes the Object sheet, the circuit sheet
    // and the handover sheet of its single Object.
    EXPECT_EQ(BuildPages(document, &block, BuildMode::Create, table, {}), 0);
    EXPECT_EQ(BuildPages(document, nullptr, BuildMode::Create, table, {}), 0);
    EXPECT_EQ(BuildPages(document, &tree.Root(), BuildMode::Create, table, {}), 3);
    // an Object without Blocks still has its sheet 1
    StructureNode& empty = tree.Add(tree.Root(), kObject, "Empty");
    EXPECT_EQ(BuildPages(document, &empty, BuildMode::Create, table, {}), 1);
}

// Each Object's certificate goes to its own client: a complete set of sheets, counted within
// the set, whose structure sheets start at that Object.
TEST(CertificatePages, EveryObjectGetsItsOwnNumberedSet) {
    StructureDocument document;
    TreeBuilder tree(document);
    StructureNode& house = tree.Add(tree.Root(), kObject, "House");
    tree.Add(house, kBlock, "Board");
    StructureNode& garage = tree.Add(tree.Root(), kObject, "Garage");
    tree.Add(garage, kBlock, "Garage board");
    std::vector<const StructureNode*> drawnFrom;
    TFileProtData_DE table;
    BuildPages(document, &tree.Root(), BuildMode::Create, table, [&](const StructureNode& top) {
        drawnFrom.push_back(&top);
        return std::vector<int>{1};
    });
    // Each Object gets the same set of four sheets.
    const std::vector<SheetKind> set{SheetKind::Object, SheetKind::Circuits, SheetKind::Handover,
                                     SheetKind::Structure};
    std::vector<SheetKind> expected = set;
    expected.insert(expected.end(), set.begin(), set.end());
    ASSERT_EQ(KindsOf(table), expected);
    EXPECT_EQ(drawnFrom, (std::vector<const StructureNode*>{&house, &garage}));
    for (std::size_t i = 0; i < table.pages.size(); ++i) {
        const TPageData_DE& page = table.pages[i];
        // The page box counts within each Object's set (1/4 to 4/4), while pageNumber runs across
        // the whole table from 1 to 8.
        EXPECT_EQ(PageBoxText(page), std::to_string(i % 4 + 1) + "/4") << "page " << i + 1;
        EXPECT_EQ(page.pageNumber, static_cast<int>(i) + 1);
    }
    // The Structure sheet, the last one of each set, carries the number of its own Object.
    EXPECT_EQ(table.pages[3].itemNumber, house.data.ShowIndex);
    EXPECT_EQ(table.pages[7].itemNumber, garage.data.ShowIndex);
}

// Rows left behind by circuits that are gone make no empty sheet 2; rows the user wrote into
// still find a sheet.
TEST(CertificatePages, StaleEmptyRowsMakeNoExtraSheet) {
    for (const bool written : {false, true}) {
        StructureDocument document;
        TreeBuilder tree(document);
        StructureNode& object = tree.Add(tree.Root(), kObject, "House");
        StructureNode& block = tree.Add(object, kBlock, "Board");
        tree.Add(block, kFuse, "F1");
        TFileProtData_DE table;
        BuildPages(document, &object, BuildMode::Create, table, {});
        // After Create the Board has two rows. Resizing to 30 adds default rows, and row 29 gets a
        // number that no item has. Thirty rows would need two sheets, but only the written row
        // counts towards that.
        std::vector<TFuseRCD_PrVal_DE>& rows = ReportData(block.data).Rows_P2;
        rows.resize(30);
        rows[29].ItemNumber = 999;
        if (written) rows[29].Fields[2] = "NYM-J";
        BuildPages(document, &object, BuildMode::Preview, table, {});
        const std::vector<SheetKind> kinds = KindsOf(table);
        const long sheets = std::count(kinds.begin(), kinds.end(), SheetKind::Circuits);
        EXPECT_EQ(sheets, written ? 2 : 1) << (written ? "written row" : "empty rows");
    }
}

TEST(CertificatePages, StopsAtFiveHundredPages) {
    StructureDocument document;
    TreeBuilder tree(document);
    StructureNode& object = tree.Add(tree.Root(), kObject, "House");
    StructureNode& block = tree.Add(object, kBlock, "Board");
    // 11000 Fuses plus the Block's row make 11001 rows, which would need 501 circuit sheets at 22
    // rows each. The build stops at the page limit, marks the table as truncated, and the last
    // page number is 500.
    for (int i = 0; i < 22 * 500; ++i)
        tree.Add(block, kFuse, "F");
    TFileProtData_DE table;
    EXPECT_EQ(BuildPages(document, &object, BuildMode::Create, table,
                         [](const StructureNode&) { return std::vector<int>{1}; }),
              kMaxCertificatePages);
    EXPECT_TRUE(table.truncated);
    EXPECT_EQ(table.pages.back().pageNumber, 500);
}

class CertificateData : public ::testing::Test {
protected:
    // The Board holds Kitchen, which has two line measurements, a loop measurement and an
    // insulation measurement. It also holds Bath, whose line is rated 16A against a 20A loop, and
    // an RCD. That gives 4 rows: the Block's own row and one per circuit.
    CertificateData() : tree(document) {
        document.printHeader.ModelText = "VX13";
        document.printHeader.SerialNo = "12345";
        object = &tree.Add(tree.Root(), kObject, "House");
        block = &tree.Add(*object, kBlock, "Board");
        fuse1 = &tree.Add(*block, kFuse, "Kitchen");
        tree.Measurement(*fuse1, LineMeasurement("0.45", "1.2k"));
        tree.Measurement(*fuse1, LineMeasurement("0.52", "850"));
        tree.Measurement(*fuse1, LoopMeasurement());
        tree.Measurement(*fuse1, kInsulationMeasurement);
        fuse2 = &tree.Add(*block, kFuse, "Bath");
        tree.Measurement(*fuse2, LineMeasurement("0.3", "700", "16A"));
        tree.Measurement(*fuse2, LoopMeasurement("20A"));
        rcd = &tree.Add(*block, kRcd, "RCD");
        tree.Measurement(*rcd, kRcdMeasurement);
    }
    // BuildPages in Create mode runs first and gives the items their numbers. CreateReportData
    // then copies those numbers into the rows' ItemNumber, as Rows()[0].ItemNumber == block
    // ShowIndex shows.
    void Create(bool loadLastUsed = false, const InstallationNames* names = nullptr) {
        BuildPages(document, object, BuildMode::Create, table, {});
        CreateReportData(document, *object, sources.Get(&settings, loadLastUsed, names));
    }
    const std::vector<TFuseRCD_PrVal_DE>& Rows() {
        // This reads the Block's data without a null check, so it is only called after Create.
        return block->data.Rare().ProtocolData_DE.Data.get()->Rows_P2;
    }

    StructureDocument document;
    TreeBuilder tree;
    Sources sources;
    MemorySettingsStore settings;
    TFileProtData_DE table;
    StructureNode* object = nullptr;
    StructureNode* block = nullptr;
    StructureNode* fuse1 = nullptr;
    StructureNode* fuse2 = nullptr;
    StructureNode* rcd = nullptr;
};

TEST_F(CertificateData, CreateFillsRowsFromTheMeasurements) {
    Create();
    ASSERT_TRUE(object->data.Rare().ProtocolData_DE.Created);
    // The model text and serial number come from the document's print header.
    EXPECT_EQ(object->data.Rare().ProtocolData_DE.Data.get()->Texts_P1[10], "VX13");
    EXPECT_EQ(object->data.Rare().ProtocolData_DE.Data.get()->Texts_P1[11], "12345");
    EXPECT_EQ(block->data.Rare().ProtocolData_DE.Data.get()->Texts_P2[3], "Board");
    // The rows are in tree order: the Board's own row, then Kitchen, Bath and RCD.
    ASSERT_EQ(Rows().size(), 4u);
    EXPECT_EQ(Rows()[0].Fields[1], "Board");
    EXPECT_EQ(Rows()[0].ItemNumber, block->data.ShowIndex);
    const TFuseRCD_PrVal_DE& kitchen = Rows()[1];
    EXPECT_EQ(kitchen.Fields[1], "Kitchen");
    EXPECT_EQ(kitchen.ItemNumber, fuse1->data.ShowIndex);
    EXPECT_EQ(kitchen.Fields[7], "250");
    EXPECT_EQ(kitchen.Fields[8], "B");
    EXPECT_EQ(kitchen.Fields[9], "16");
    EXPECT_EQ(kitchen.Fields[10], "0.4");
    EXPECT_EQ(kitchen.Fields[11], "0.5 / 400");
    EXPECT_EQ(kitchen.Fields[12], "0.52 / 850 / ");
    EXPECT_EQ(kitchen.Fields[2], "");
    // line 16 A against loop 20 A
    EXPECT_EQ(Rows()[2].Fields[9], "Conflict");
    EXPECT_EQ(Rows()[3].Fields[14], "30");
    EXPECT_EQ(Rows()[3].Fields[17], "40");
    EXPECT_EQ(Rows()[3].Fields[18], "1.2");
    EXPECT_EQ(Rows()[3].Fields[11], "");  // no part measured: no separators
    EXPECT_TRUE(fuse1->data.Rare().ProtocolData_DE.Created);
    EXPECT_TRUE(rcd->data.Rare().ProtocolData_DE.Created);
    // Circuits are only marked as created; only Objects and Blocks hold data.
    EXPECT_FALSE(fuse1->data.Rare().ProtocolData_DE.Data);
}

TEST_F(CertificateData, LastUsedValuesLoadOnlyWhenAsked) {
    // Last-used values are stored under the 1-based box number. So reEditBoxDE_P1_5 fills
    // Texts_P1[4], cbChBoxDE_P1_7 fills Checks_P1[6], and P1_29 would be Texts_P1[28].
    settings.WriteString("reEditBoxDE_P1_5", "Contractor Ltd");
    settings.WriteBool("cbChBoxDE_P1_7", true);
    settings.WriteString("reEditBoxDE_P3_5", "Contractor Ltd");
    settings.WriteString("reEditBoxDE_P1_29", "never");  // the page box is not loaded
    MemorySettingsStore namesSettings;
    InstallationNames names;
    // These names land in the Block's sheet 3, whether or not last-used values are loaded.
    names.SetConnection(1, "Socket");
    names.SetLocation(25, "Attic");

    // No last-used values are loaded here, so the stored contractor and check stay out.
    Create(false, &names);
    const TProtDataOBFR_DE* objectData = object->data.Rare().ProtocolData_DE.Data.get();
    const TProtDataOBFR_DE* blockData = block->data.Rare().ProtocolData_DE.Data.get();
    EXPECT_EQ(objectData->Texts_P1[4], "");
    EXPECT_FALSE(objectData->Checks_P1[6]);
    // the structure's own values come in whatever the option says
    EXPECT_EQ(blockData->Texts_P3[8], "Socket");
    EXPECT_EQ(blockData->Texts_P3[54], "Attic");

    // When asked, the stored values come in, but the page box (box 29) stays empty.
    Create(true, &names);
    objectData = object->data.Rare().ProtocolData_DE.Data.get();
    blockData = block->data.Rare().ProtocolData_DE.Data.get();
    EXPECT_EQ(objectData->Texts_P1[4], "Contractor Ltd");
    EXPECT_TRUE(objectData->Checks_P1[6]);
    EXPECT_EQ(objectData->Texts_P1[28], "");
    EXPECT_EQ(blockData->Texts_P3[4], "Contractor Ltd");
}

TEST_F(CertificateData, EntriesAreStoredAndSharedLikeTheForm) {
    // The second Object lies outside the Object that Create works on, yet the shared boxes below
    // still reach it and its Block.
    StructureNode& second = tree.Add(tree.Root(), kObject, "Garage");
    StructureNode& secondBlock = tree.Add(second, kBlock, "Garage board");
    Create();
    CertificateModel model(document, table, &settings);
    // ShowPage counts from 1. Page 3 is the Board's handover sheet, after the Object sheet and the
    // circuit sheet.
    ASSERT_TRUE(model.ShowPage(3));  // sheet 3 of the Board
    ASSERT_EQ(model.ShownPage()->kind, SheetKind::Handover);
    // This is reset so the checks below only see the change that Store makes.
    document.modified = false;

    // loading a sheet stores without spreading
    model.Store({ControlKind::Text, 3, 1}, "C-1", false);
    EXPECT_EQ(object->data.Rare().ProtocolData_DE.Data.get()->Texts_P1[0], "");
    EXPECT_FALSE(document.modified);

    // With spreading on, box 1 goes to index 0 of all four sheets' texts in every Object and
    // Block. Box 4 goes to index 3 of sheets 1 and 3.
    model.Store({ControlKind::Text, 3, 1}, "C-2", true);
    model.Store({ControlKind::Text, 3, 4}, "Client", true);
    model.Store({ControlKind::Text, 3, 5}, "Contractor", true);
    model.Store({ControlKind::Text, 3, 6}, "Plant", true);
    EXPECT_TRUE(document.modified);
    for (StructureNode* item : {object, block, &second, &secondBlock}) {
        const TProtDataOBFR_DE& data = *item->data.Rare().ProtocolData_DE.Data.get();
        EXPECT_EQ(data.Texts_P1[0], "C-2") << item->data.Name;
        EXPECT_EQ(data.Texts_P2[0], "C-2");
        EXPECT_EQ(data.Texts_P3[0], "C-2");
        EXPECT_EQ(data.Texts_P4[0], "C-2");
        EXPECT_EQ(data.Texts_P1[3], "Client");
        EXPECT_EQ(data.Texts_P3[3], "Client");
        EXPECT_EQ(data.Texts_P2[3], item == block ? "Board" : item == &secondBlock ? "" : "");
    }
    EXPECT_EQ(object->data.Rare().ProtocolData_DE.Data.get()->Texts_P1[5],
              "");  // box 6 is the sheet's own
    // Of these boxes only box 5 is kept as a last-used value; box 4 is not.
    EXPECT_EQ(settings.ReadString("reEditBoxDE_P3_5", ""), "Contractor");
    EXPECT_FALSE(settings.ValueExists("reEditBoxDE_P3_4"));

    // the page box becomes the page's text
    model.Store({ControlKind::Text, 3, 60}, "III", true);
    // pages[2] is the shown page 3, counted from 0.
    EXPECT_EQ(model.Pages().pages[2].pageText, "III");
    EXPECT_EQ(model.Value({ControlKind::Text, 3, 60}), "III");

    // Check box 2 is stored at Checks_P3[1] and kept as a last-used value; box 6 is not kept.
    model.StoreCheck({ControlKind::Check, 3, 2}, true, true);
    EXPECT_TRUE(block->data.Rare().ProtocolData_DE.Data.get()->Checks_P3[1]);
    EXPECT_TRUE(settings.ReadBool("cbChBoxDE_P3_2", false));
    model.StoreCheck({ControlKind::Check, 3, 6}, true, true);
    EXPECT_FALSE(settings.ValueExists("cbChBoxDE_P3_6"));

    // The two trailing numbers index the device grid directly: 24, 21 goes to Devices_P3[24][21].
    EXPECT_TRUE(model.Store({ControlKind::Devices, 3, 0, 24, 21}, "3", true));
    EXPECT_EQ(block->data.Rare().ProtocolData_DE.Data.get()->Devices_P3[24][21], "3");
    // Location box 31 goes to Texts_P3[30], and the long text is kept in full.
    EXPECT_TRUE(model.Store({ControlKind::Location, 3, 31}, "Very long location name", true));
    EXPECT_EQ(block->data.Rare().ProtocolData_DE.Data.get()->Texts_P3[30], "Very long location name");
}

TEST_F(CertificateData, DeviceCellsAreNotKeptWithASemicolonAtTheEnd) {
    Create();
    CertificateModel model(document, table, &settings);
    ASSERT_TRUE(model.ShowPage(3));
    const std::pair<const char*, const char*> cases[] = {
        {"2", "2"}, {"1;2", "1;2"}, {"2;", "2"}, {"2;;", "2"}, {";", ""}, {";2", ";2"}};
    for (const auto& [typed, kept] : cases) {
        EXPECT_TRUE(model.Store({ControlKind::Devices, 3, 0, 4, 21}, typed, true));
        EXPECT_EQ(block->data.Rare().ProtocolData_DE.Data.get()->Devices_P3[4][21], kept) << typed;
    }
}

TEST_F(CertificateData, CircuitCellsBeyondTheRowsAreDropped) {
    for (int i = 0; i < 27; ++i)
        tree.Add(*block, kFuse, "X" + std::to_string(i));
    // 4 rows plus 27 more make 31 rows: 22 on the first sheet and 9 on the second.
    Create();  // 31 rows: two sheets 2
    CertificateModel model(document, table, &settings);
    ASSERT_TRUE(model.ShowPage(3));
    ASSERT_EQ(model.ShownPage()->continuation, 1);
    EXPECT_EQ(model.ExistingCircuitRows(), 9);
    // The second sheet starts after 22 rows, so its first running number is 23.
    EXPECT_EQ(model.Value({ControlKind::Circuits, 2, 0, 0, 0}), "23");  // running number
    // The last two numbers are the column and the row on the sheet. Row 8 of the second sheet is
    // row 22 + 8 = 30 overall, and column 2 is Fields[2].
    EXPECT_TRUE(model.Store({ControlKind::Circuits, 2, 0, 2, 8}, "NYM", true));
    EXPECT_EQ(Rows()[30].Fields[2], "NYM");
    // Row 9 would be row 31, past the last of the 31 rows (0 to 30), so nothing is stored and
    // Store returns false.
    EXPECT_FALSE(model.Store({ControlKind::Circuits, 2, 0, 2, 9}, "NYM", true));
    // The running number column can be overwritten by hand, and it then reads back as typed.
    model.Store({ControlKind::Circuits, 2, 0, 0, 0}, "1a", true);
    EXPECT_EQ(model.Value({ControlKind::Circuits, 2, 0, 0, 0}), "1a");
}

TEST_F(CertificateData, RowsFollowAddedAndDeletedCircuits) {
    Create();
    // The keeper is a local, so each test that installs it clears the hooks before leaving. The
    // document then keeps no pointer to it.
    CertificateRowKeeper keeper(sources.Get());
    document.SetEditHooks(&keeper);

    // The new Fuse takes the highest report number, and its row goes right after its parent's row.
    const EditResult added = AddItem(document, kFuse, fuse1);  // a Fuse inside Kitchen
    ASSERT_EQ(added.outcome, EditOutcome::kDone);
    const std::int32_t number = added.item->data.ShowIndex;
    EXPECT_EQ(number, HighestReportNumber(document));
    ASSERT_EQ(Rows().size(), 5u);
    EXPECT_EQ(Rows()[2].ItemNumber, number);  // in tree order, right after Kitchen
    EXPECT_EQ(Rows()[2].Fields[1], added.item->data.Name);

    // A new Block gets its data at once, with its own single row.
    const EditResult newBlock = AddItem(document, kBlock, object);
    ASSERT_EQ(newBlock.outcome, EditOutcome::kDone);
    EXPECT_TRUE(newBlock.item->data.Rare().ProtocolData_DE.Created);
    ASSERT_TRUE(newBlock.item->data.Rare().ProtocolData_DE.Data);
    EXPECT_EQ(newBlock.item->data.Rare().ProtocolData_DE.Data.get()->Rows_P2.size(), 1u);

    // deleting Kitchen takes its row and the row of the Fuse inside it
    DeleteItem(document, fuse1);
    // Five rows drop to three: the Board's own row, Bath and RCD.
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Rows()[1].Fields[1], "Bath");
    document.SetEditHooks(nullptr);
}

TEST_F(CertificateData, RemovedMeasurementRefreshesTheRowAndKeepsTypedColumns) {
    Create();
    CertificateRowKeeper keeper(sources.Get());
    document.SetEditHooks(&keeper);
    CertificateModel model(document, table, &settings);
    model.ShowPage(2);
    model.Store({ControlKind::Circuits, 2, 0, 2, 1}, "NYM-J", true);
    model.Store({ControlKind::Circuits, 2, 0, 7, 1}, "999", true);  // a measured column
    DeleteItem(document, &fuse1->Child(3));                         // the insulation
    // The typed column survives, but the measured column is filled again from Kitchen's remaining
    // measurements and ends up empty.
    EXPECT_EQ(Rows()[1].Fields[2], "NYM-J");
    EXPECT_EQ(Rows()[1].Fields[7], "");
    document.SetEditHooks(nullptr);
}

TEST_F(CertificateData, MovingACircuitMovesItsRowAndRenumbers) {
    StructureNode& other = tree.Add(*object, kBlock, "Other");
    Create();
    CertificateRowKeeper keeper(sources.Get());
    document.SetEditHooks(&keeper);
    CertificateModel model(document, table, &settings);
    model.ShowPage(2);
    model.Store({ControlKind::Circuits, 2, 0, 3, 2}, "3", true);  // Bath: three conductors
    DragRequest request{document, *fuse2, document, &other, false};
    ASSERT_EQ(DragDrop(request).outcome, EditOutcome::kDone);
    // The Board keeps its own row, Kitchen and RCD. Other gets its own row plus Bath's, and Bath's
    // typed "3" goes with it.
    ASSERT_EQ(Rows().size(), 3u);
    const auto& moved = other.data.Rare().ProtocolData_DE.Data.get()->Rows_P2;
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(moved[1].Fields[1], "Bath");
    EXPECT_EQ(moved[1].Fields[3], "3");
    // every row points at its item under the numbers the move gave
    for (StructureNode* b : {block, &other})
        for (const auto& row : b->data.Rare().ProtocolData_DE.Data.get()->Rows_P2)
            ASSERT_NE(FindByReportNumber(document, row.ItemNumber), nullptr);
    EXPECT_EQ(FindByReportNumber(document, moved[1].ItemNumber), fuse2);
    document.SetEditHooks(nullptr);
}

// A second Object with a filled-in certificate, edited by the user after "Create".
struct EditedGarage {
    StructureNode* object;
    StructureNode* board;
    StructureNode* door;
    explicit EditedGarage(TreeBuilder& tree) {
        object = &tree.Add(tree.Root(), kObject, "Garage");
        board = &tree.Add(*object, kBlock, "Garage board");
        door = &tree.Add(*board, kFuse, "Door");
        tree.Measurement(*door, kInsulationMeasurement);
    }
    // Changes the name, a measured column and a typed column of the Door row, so ExpectEditsKept
    // can tell whether the row was rebuilt.
    void Edit() {
        // at() throws if the rows have not been created yet.
        TFuseRCD_PrVal_DE& row = Rows().at(1);
        row.Fields[1] = "Garage door";
        row.Fields[7] = "999";  // a measured column
        row.Fields[2] = "NYM";
    }
    std::vector<TFuseRCD_PrVal_DE>& Rows() {
        return board->data.MutableRare().ProtocolData_DE.Data.get()->Rows_P2;
    }
    void ExpectEditsKept(StructureDocument& document) {
        ASSERT_EQ(Rows().size(), 2u);
        EXPECT_EQ(Rows()[1].Fields[1], "Garage door");
        EXPECT_EQ(Rows()[1].Fields[7], "999");
        EXPECT_EQ(Rows()[1].Fields[2], "NYM");
        EXPECT_EQ(FindByReportNumber(document, Rows()[0].ItemNumber), board);
        EXPECT_EQ(FindByReportNumber(document, Rows()[1].ItemNumber), door);
    }
};

TEST_F(CertificateData, ADragWithinOneObjectLeavesTheOtherObjectsRowsAlone) {
    StructureNode& other = tree.Add(*object, kBlock, "Other");
    EditedGarage garage(tree);
    // Pages and data are built from the root, so both the House and the Garage get their
    // certificate data.
    BuildPages(document, &tree.Root(), BuildMode::Create, table, {});
    CreateReportData(document, tree.Root(), sources.Get());
    garage.Edit();
    CertificateRowKeeper keeper(sources.Get());
    document.SetEditHooks(&keeper);
    // Kitchen's measured column is changed by hand, so the check after the drag can see the
    // refresh.
    ReportData(block->data).Rows_P2.at(1).Fields[7] = "1";

    ASSERT_TRUE(DragDrop({document, *fuse2, document, &other}).Succeeded());
    garage.ExpectEditsKept(document);
    // the Object the drag touched is refreshed from its measurements
    EXPECT_EQ(Rows().at(1).Fields[7], "250");
    ASSERT_EQ(other.data.Rare().ProtocolData_DE.Data.get()->Rows_P2.size(), 2u);

    // a reorder among siblings is a drag too
    ASSERT_TRUE(DragDrop({document, *rcd, document, fuse1, true}).Succeeded());
    garage.ExpectEditsKept(document);
    // After the reorder, the Board's second row belongs to the RCD.
    EXPECT_EQ(Rows().at(1).Fields[1], "RCD");
    document.SetEditHooks(nullptr);
}

TEST_F(CertificateData, ADragBetweenDocumentsCarriesTheRowAndLeavesOtherObjectsAlone) {
    EditedGarage sourceGarage(tree);
    BuildPages(document, &tree.Root(), BuildMode::Create, table, {});
    CreateReportData(document, tree.Root(), sources.Get());
    sourceGarage.Edit();
    ReportData(block->data).Rows_P2.at(2).Fields[3] = "3";  // Bath: three conductors

    StructureDocument target;
    TreeBuilder targetTree(target);
    StructureNode& flat = targetTree.Add(targetTree.Root(), kObject, "Flat");
    StructureNode& flatBoard = targetTree.Add(flat, kBlock, "Flat board");
    EditedGarage targetGarage(targetTree);
    TFileProtData_DE targetTable;
    BuildPages(target, &targetTree.Root(), BuildMode::Create, targetTable, {});
    CreateReportData(target, targetTree.Root(), sources.Get());
    targetGarage.Edit();

    // One keeper serves both documents, since a drag between them touches both.
    CertificateRowKeeper keeper(sources.Get());
    document.SetEditHooks(&keeper);
    target.SetEditHooks(&keeper);
    const EditResult moved = DragDrop({document, *fuse2, target, &flatBoard});
    ASSERT_TRUE(moved.Succeeded());
    sourceGarage.ExpectEditsKept(document);
    targetGarage.ExpectEditsKept(target);
    // The source Board keeps its own row, Kitchen and RCD, so Bath's old place now holds RCD.
    ASSERT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Rows()[2].Fields[1], "RCD");
    const auto& flatRows = flatBoard.data.Rare().ProtocolData_DE.Data.get()->Rows_P2;
    ASSERT_EQ(flatRows.size(), 2u);
    EXPECT_EQ(flatRows[1].Fields[1], "Bath");
    EXPECT_EQ(flatRows[1].Fields[3], "3");
    // moved.item is the item in the target document, and the carried row must find it there by its
    // number.
    EXPECT_EQ(FindByReportNumber(target, flatRows[1].ItemNumber), moved.item);
    document.SetEditHooks(nullptr);
    target.SetEditHooks(nullptr);
}

TEST_F(CertificateData, ReportDataSurvivesSaveAndReopen) {
    Create();
    TProtDataOBFR_DE& objectData = *object->data.MutableRare().ProtocolData_DE.Data.get();
    // This text holds CRLF line breaks and bytes outside ASCII, to check that the writer and
    // reader carry them through unchanged.
    objectData.Texts_P1[3] =
        "M\xFCller GmbH\r\nHauptstra\xDF"
        "e 1\r\nBerlin";
    objectData.Checks_P1[83] = true;
    objectData.Texts_P4[1] = "P-7";
    TProtDataOBFR_DE& blockData = *block->data.MutableRare().ProtocolData_DE.Data.get();
    blockData.Rows_P2[1].Fields[0] = "1a";
    blockData.Rows_P2[2].Fields[19] = "F3";
    blockData.Devices_P3[0][0] = "2";
    blockData.Devices_P3[24][21] = "9";
    blockData.Checks_P2[1] = true;
    blockData.Checks_P3[7] = true;
    blockData.Texts_P3[59] = "2/4";

    const auto path = std::filesystem::temp_directory_path() / "tessaro_certificate_roundtrip.tsr";
    ASSERT_TRUE(WriteDocument(document, path));
    StructureDocument reopened;
    ReadOptions options;
    // Every text lookup while reading answers "x".
    options.texts = [](std::string_view) { return std::string("x"); };
    ASSERT_TRUE(ReadDocument(reopened, path, options));
    std::filesystem::remove(path);

    std::vector<const StructureNode*> before, after;
    // Both walks must visit the items in the same order, so that index i pairs the same item
    // before and after.
    document.ForEachItem([&](StructureNode& node) { before.push_back(&node); });
    reopened.ForEachItem([&](StructureNode& node) { after.push_back(&node); });
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const TStructItemData& a = before[i]->data;
        const TStructItemData& b = after[i]->data;
        EXPECT_EQ(a.ShowIndex, b.ShowIndex) << a.Name;
        EXPECT_EQ(a.Rare().ProtocolData_DE.Created, b.Rare().ProtocolData_DE.Created) << a.Name;
        // Only Objects and Blocks hold data. Objects are compared on sheets 1 and 4, and Blocks on
        // sheets 2 and 3 and their rows.
        if (a.Type != kObject && a.Type != kBlock) continue;
        ASSERT_TRUE(b.Rare().ProtocolData_DE.Data) << a.Name;
        const TProtDataOBFR_DE& x = *a.Rare().ProtocolData_DE.Data.get();
        const TProtDataOBFR_DE& y = *b.Rare().ProtocolData_DE.Data.get();
        if (a.Type == kObject) {
            EXPECT_EQ(x.Texts_P1, y.Texts_P1);
            EXPECT_EQ(x.Checks_P1, y.Checks_P1);
            EXPECT_EQ(x.Texts_P4, y.Texts_P4);
        } else {
            EXPECT_EQ(x.Texts_P2, y.Texts_P2);
            EXPECT_EQ(x.Texts_P3, y.Texts_P3);
            EXPECT_EQ(x.Checks_P2, y.Checks_P2);
            EXPECT_EQ(x.Checks_P3, y.Checks_P3);
            EXPECT_EQ(x.Devices_P3, y.Devices_P3);
            ASSERT_EQ(x.Rows_P2.size(), y.Rows_P2.size());
            for (std::size_t r = 0; r < x.Rows_P2.size(); ++r) {
                EXPECT_EQ(x.Rows_P2[r].Fields, y.Rows_P2[r].Fields) << "row " << r;
                EXPECT_EQ(x.Rows_P2[r].ItemNumber, y.Rows_P2[r].ItemNumber) << "row " << r;
            }
        }
    }
}

}  // namespace
}  // namespace tessaro::reports
