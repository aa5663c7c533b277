/*
 * Prints certificates from small structure trees and checks the boxes of the resulting pages. The
 * fixture and most tests build an Object, Block and Fuse tree with TreeBuilder. BuildPages then
 * fills a TFileProtData_DE page table, and where data is needed CreateReportData writes the form
 * data onto the nodes. A CertificatePrint over document and table then builds single pages by
 * zero-based index. Helpers gather a page's TextBox texts so checks compare whole strings.
 * Settings round trips and the grid columns of sheets 2 and 3 are tested here too.
 */
#include <gtest/gtest.h>

#include "certificate_fixture.h"
#include "core/reports/certificate_pages.h"
#include "core/reports/certificate_print.h"
#include "core/reports/certificate_settings.h"
#include "fixed_metrics.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

std::vector<std::string> TextsOf(const Page& page) {
    // Only TextBox entries of the box variant are collected; fills and frames are skipped.
    std::vector<std::string> texts;
    for (const Box& box : page.boxes)
        if (const auto* text = std::get_if<TextBox>(&box)) texts.push_back(text->text);
    return texts;
}

bool Holds(const Page& page, std::string_view text) {
    // Matching is exact, not by substring, so "F2" does not match a page showing only "F21".
    for (const std::string& t : TextsOf(page))
        if (t == text) return true;
    return false;
}

int CountOf(const Page& page, std::string_view text) {
    int n = 0;
    for (const std::string& t : TextsOf(page))
        n += t == text;
    return n;
}

class CertificatePrintTest : public ::testing::Test {
protected:
    // document is declared before tree, so it is constructed first. TreeBuilder's constructor can
    // then create the root in it.
    CertificatePrintTest() : tree(document) {
        object = &tree.Add(tree.Root(), kObject, "House");
        block = &tree.Add(*object, kBlock, "Board");
        // Twenty-five fuses are more than one sheet-2 page holds, so the circuit list runs onto a
        // second page.
        for (int i = 1; i <= 25; ++i) {
            StructureNode& fuse = tree.Add(*block, kFuse, "F" + std::to_string(i));
            tree.Measurement(fuse, LineMeasurement("0.45", "1.2k"));
        }
        // Pages are built before the report data is created, the same order every test here keeps.
        BuildPages(document, object, BuildMode::Create, table, StructureStartsFor(metrics));
        CreateReportData(document, *object, sources.Get());
    }
    CertificatePrint Print(CertificatePrintOptions options = {}) {
        // A new print is made on each call, so node data and options changed before the call are
        // picked up.
        return CertificatePrint(document, table, metrics, {}, options);
    }

    StructureDocument document;
    TreeBuilder tree;
    Sources sources;
    FixedMetrics metrics;
    // BuildPages fills this table; CertificatePrint and the handover test read its pages.
    TFileProtData_DE table;
    StructureNode* object = nullptr;
    StructureNode* block = nullptr;
};

TEST_F(CertificatePrintTest, EverySheetPrintsInItsOrientationWithItsData) {
    const CertificatePrint print = Print();
    // The expected orientations below follow this order: index 0 is sheet 1, indexes 1 and 2 are
    // sheet 2, then sheets 3 and 4.
    ASSERT_EQ(print.PageCount(), 5);  // sheet 1, two sheets 2, sheet 3, sheet 4
    const Orientation expected[] = {Orientation::Portrait, Orientation::Landscape,
                                    Orientation::Landscape, Orientation::Portrait,
                                    Orientation::Portrait};
    for (int i = 0; i < print.PageCount(); ++i) {
        const Page page = print.BuildPage(i);
        EXPECT_EQ(page.orientation, expected[i]) << "page " << i + 1;
        // The page box shows the one-based page number over the total, for example "3/5" on index
        // 2.
        EXPECT_TRUE(Holds(page, std::to_string(i + 1) + "/5")) << "page box of page " << i + 1;
    }
    const Page first = print.BuildPage(1);
    EXPECT_TRUE(Holds(first, "Board"));
    EXPECT_TRUE(Holds(first, "F21"));
    // The cell joins the measured values with " / ", and the third part is left empty.
    EXPECT_TRUE(Holds(first, "0.45 / 1.2k / "));
    // F1 to F21 fit on the first sheet-2 page; F22 starts the second.
    EXPECT_FALSE(Holds(first, "F22"));
    const Page second = print.BuildPage(2);
    EXPECT_TRUE(Holds(second, "23"));  // the running number goes on
    EXPECT_TRUE(Holds(second, "F22"));
    EXPECT_TRUE(Holds(second, "F25"));
    EXPECT_TRUE(Holds(print.BuildPage(4), "F25"));  // the structure drawing
}

TEST_F(CertificatePrintTest, ChecksAndLocationNamesPrintAsTheFormShowsThem) {
    // The arrays are zero-based: index 76 is check box 77. Data.get() is dereferenced, so this
    // relies on CreateReportData having created the data in the fixture.
    object->data.MutableRare().ProtocolData_DE.Data.get()->Checks_P1[76] = true;  // box 77
    block->data.MutableRare().ProtocolData_DE.Data.get()->Texts_P3[30] =
        "A location name of thirty chars";
    const CertificatePrint print = Print();
    // Exactly one "X" shows that only the box set above is printed as checked on sheet 1.
    EXPECT_EQ(CountOf(print.BuildPage(0), "X"), 1);
    // Index 3 is sheet 3 in this five-page print, where the location text from the Block appears.
    EXPECT_TRUE(Holds(print.BuildPage(3), " A location name of "));
}

TEST_F(CertificatePrintTest, AustrianWordingDropsTheGermanMarks) {
    CertificatePrintOptions options;
    // The default options give the German wording, whose marks appear on sheet 1.
    const Page german = Print(options).BuildPage(0);
    EXPECT_TRUE(Holds(german, "VDE 0105-100"));
    EXPECT_TRUE(Holds(german, "E-CHECK"));
    options.wording = Wording::Ove;
    const Page austrian = Print(options).BuildPage(0);
    EXPECT_FALSE(Holds(austrian, "VDE 0105-100"));
    EXPECT_FALSE(Holds(austrian, "E-CHECK"));
    EXPECT_TRUE(Holds(austrian, "\xD6VE E 8001-1/\xD6VE E 8001-6-61"));
    // check boxes 9 and 10 are gone: two frames fewer
    auto frames = [](const Page& page) {
        int n = 0;
        for (const Box& box : page.boxes)
            if (const auto* fill = std::get_if<FillBox>(&box); fill && fill->frame) ++n;
        return n;
    };
    EXPECT_EQ(frames(german) - frames(austrian), 2);
    // the side note of sheet 2 too
    const Page sheet2 = Print(options).BuildPage(1);
    // No text on the Ove sheet 2 is turned by 90 degrees, so the side note is gone.
    for (const Box& box : sheet2.boxes)
        if (const auto* text = std::get_if<TextBox>(&box)) {
            EXPECT_NE(text->angle, 90);
        }
}

// Made for the whole document, each Object's structure sheet draws that Object's branch from
// the Object down: never the other Object, never the document's own top item.
TEST(CertificatePrintObjects, EachStructureSheetDrawsItsOwnObject) {
    StructureDocument document;
    TreeBuilder tree(document);
    // The root gets a name so the test can show it never appears on either structure sheet.
    tree.Root().data.Name = "All items";
    StructureNode& house = tree.Add(tree.Root(), kObject, "House");
    tree.Add(tree.Add(house, kBlock, "House board"), kFuse, "Kitchen");
    StructureNode& garage = tree.Add(tree.Root(), kObject, "Garage");
    tree.Add(tree.Add(garage, kBlock, "Garage board"), kFuse, "Door");
    FixedMetrics metrics;
    TFileProtData_DE table;
    ASSERT_EQ(
        BuildPages(document, &tree.Root(), BuildMode::Create, table, StructureStartsFor(metrics)),
        8);
    const CertificatePrint print(document, table, metrics, {}, {});
    // Indexes 3 and 7 are the fourth sheet of each Object.
    const Page houseTree = print.BuildPage(3);
    const Page garageTree = print.BuildPage(7);
    for (const char* name : {"House", "House board", "Kitchen"}) {
        EXPECT_TRUE(Holds(houseTree, name)) << name;
        EXPECT_FALSE(Holds(garageTree, name)) << name;
    }
    for (const char* name : {"Garage", "Garage board", "Door"}) {
        EXPECT_TRUE(Holds(garageTree, name)) << name;
        EXPECT_FALSE(Holds(houseTree, name)) << name;
    }
    EXPECT_FALSE(Holds(houseTree, "All items"));
    EXPECT_FALSE(Holds(garageTree, "All items"));
    // Numbering restarts for each Object, so both structure sheets read "4/4" and index 4, the
    // Garage's first page, reads "1/4".
    EXPECT_TRUE(Holds(houseTree, "4/4"));
    EXPECT_TRUE(Holds(garageTree, "4/4"));
    EXPECT_TRUE(Holds(print.BuildPage(4), "1/4"));
}

// A cell's text prints whole inside its cell: a long text gets a smaller font, and wraps when
// even that is too wide. The conflict text is no exception.
TEST(CertificateCells, EveryCircuitCellTextFitsItsCell) {
    StructureDocument document;
    TreeBuilder tree(document);
    StructureNode& object = tree.Add(tree.Root(), kObject, "House");
    StructureNode& block = tree.Add(object, kBlock, "Board");
    StructureNode& fuse = tree.Add(block, kFuse, "A circuit with a long designation of its own");
    // These four measurements disagree in device type, rated current, trip time and RCD current,
    // so columns 8, 9, 10 and 14 get the conflict text.
    tree.Measurement(fuse, "F;52;10;0;B;16A;0.4s;80;0.45;850;");
    tree.Measurement(fuse, "F;53;1;0;C;20A;5s;80;0.5;400;");
    tree.Measurement(fuse, "F;54;1;0;30mA;AC;x1;50;20ms;1.2;");
    tree.Measurement(fuse, "F;54;1;0;100mA;AC;x1;50;20ms;1.2;");
    FixedMetrics metrics;
    TFileProtData_DE table;
    // Empty structure starts suffice, since only sheet 2 is checked.
    BuildPages(document, &object, BuildMode::Create, table, {});
    Sources sources;
    CreateReportData(document, object, sources.Get());
    const std::vector<TFuseRCD_PrVal_DE>& rows =
        block.data.Rare().ProtocolData_DE.Data.get()->Rows_P2;
    // Row 1 holds the fuse; row 0 is the only other row.
    ASSERT_EQ(rows.size(), 2u);
    for (const int conflicting : {8, 9, 10, 14})
        ASSERT_EQ(rows[1].Fields[static_cast<std::size_t>(conflicting)], "Conflict");

    const CertificatePrint print(document, table, metrics, {}, {});
    const Page sheet2 = print.BuildPage(1);
    const std::vector<int> widths = print.Layout(2).GridColumnWidths();
    int conflicts = 0;
    for (const Box& box : sheet2.boxes) {
        const auto* text = std::get_if<TextBox>(&box);
        // Labels and empty texts are skipped, so only data cells are measured.
        if (text == nullptr || text->label || text->text.empty()) continue;
        // Wrapped texts are wrapped again with the same metrics to get the lines actually printed.
        const std::vector<std::string> lines =
            text->wrap ? WrapText(text->text, text->font, text->box.width, metrics)
                       : std::vector<std::string>{text->text};
        for (const std::string& line : lines)
            EXPECT_LE(metrics.TextWidth(line, text->font), text->box.width) << text->text;
        // A box lower than one line may still hold a single line, hence the max with the line
        // height.
        EXPECT_LE(static_cast<int>(lines.size()) * metrics.LineHeight(text->font),
                  std::max(text->box.height, metrics.LineHeight(text->font)))
            << text->text;
        conflicts += text->text == "Conflict";
    }
    // One "Conflict" cell per conflicting column, so four in all.
    EXPECT_EQ(conflicts, 4);
    EXPECT_EQ(widths.size(), 20u);
}

// Each Block's handover sheet names the Block, so that two Blocks do not give two sheets alike.
TEST(CertificateCells, EachHandoverSheetNamesItsBoard) {
    StructureDocument document;
    TreeBuilder tree(document);
    StructureNode& object = tree.Add(tree.Root(), kObject, "House");
    tree.Add(tree.Add(object, kBlock, "Cellar board"), kFuse, "Pump");
    tree.Add(tree.Add(object, kBlock, "Attic board"), kFuse, "Lights");
    FixedMetrics metrics;
    TFileProtData_DE table;
    BuildPages(document, &object, BuildMode::Create, table, {});
    Sources sources;
    CreateReportData(document, object, sources.Get());
    const CertificatePrint print(document, table, metrics, {}, {});
    std::vector<Page> handovers;
    // table.pages is indexed like the print's pages, so a page's kind picks out the handover
    // sheets in page order.
    for (int i = 0; i < print.PageCount(); ++i)
        if (table.pages[static_cast<std::size_t>(i)].kind == SheetKind::Handover)
            handovers.push_back(print.BuildPage(i));
    ASSERT_EQ(handovers.size(), 2u);
    EXPECT_TRUE(Holds(handovers[0], "Cellar board"));
    EXPECT_FALSE(Holds(handovers[0], "Attic board"));
    EXPECT_TRUE(Holds(handovers[1], "Attic board"));
    EXPECT_FALSE(Holds(handovers[1], "Cellar board"));
}

TEST(CertificateSettings, TypesSwitchTheWordingOnlyForGermanyAndAustria) {
    // Only the Zveh and Ove types set the wording; the other types keep the wording they are
    // given.
    EXPECT_EQ(WordingAfter(Wording::Ove, CertificateType::Zveh), Wording::Zveh);
    EXPECT_EQ(WordingAfter(Wording::Zveh, CertificateType::Ove), Wording::Ove);
    EXPECT_EQ(WordingAfter(Wording::Ove, CertificateType::Sina), Wording::Ove);
    EXPECT_EQ(WordingAfter(Wording::Zveh, CertificateType::PhotoVoltaic), Wording::Zveh);

    MemorySettingsStore settings;
    // An empty store gives the defaults: loadLastUsed on, type Zveh and a left margin of 10 mm.
    CertificateSettings read = CertificateSettings::Read(settings);
    EXPECT_TRUE(read.loadLastUsed);
    EXPECT_EQ(read.type, CertificateType::Zveh);
    EXPECT_EQ(read.PrintOptions().leftMarginMm, 10);
    read.type = CertificateType::Ove;
    read.loadLastUsed = false;
    // A stored 1549 comes back from PrintOptions as 15 mm.
    read.marginLeft = 1549;
    read.WriteOptions(settings);
    read.WritePageSetup(settings);
    const CertificateSettings again = CertificateSettings::Read(settings);
    // Writing stores the Ove type as 2 under this key.
    EXPECT_EQ(settings.ReadInteger("CertType_ZVEH_SiNa_OVE", -1), 2);
    EXPECT_FALSE(again.loadLastUsed);
    EXPECT_EQ(again.PrintOptions().leftMarginMm, 15);
    EXPECT_EQ(again.PrintOptions().wording, Wording::Ove);
}

TEST(CertificateLayout, GridColumnsMatchTheData) {
    EXPECT_EQ(CertificateSheet(2, Wording::Zveh, {}).GridColumnWidths().size(), 20u);
    // Sheet 2 has 20 grid columns and sheet 3 has 25, one per data column.
    EXPECT_EQ(CertificateSheet(3, Wording::Zveh, {}).GridColumnWidths().size(), 25u);
    // A grid of these columns, placed at the first cell, has every column start where the
    // printed cells (and so their headings) start, and ends where the last one ends.
    for (int sheet : {2, 3}) {
        const SheetLayout layout = CertificateSheet(sheet, Wording::Zveh, {});
        const ElementKind kind = sheet == 2 ? ElementKind::CircuitCell : ElementKind::DeviceCell;
        const std::vector<int> widths = layout.GridColumnWidths();
        // left adds up the column widths from the first cell's x. Each column's first cell must
        // start at the running sum, and the final sum must equal the last cell's right edge. A
        // column may be wider than its cell.
        int left = layout.Find(kind, 0, 0)->box.x;
        for (int c = 0; c < static_cast<int>(widths.size()); ++c) {
            const SheetElement* cell = layout.Find(kind, c, 0);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(left, cell->box.x) << "sheet " << sheet << " column " << c;
            EXPECT_GE(widths[static_cast<std::size_t>(c)], cell->box.width);
            left += widths[static_cast<std::size_t>(c)];
        }
        EXPECT_EQ(left, layout.Find(kind, static_cast<int>(widths.size()) - 1, 0)->box.Right());
    }
    // every box and check box of the data has its place on the form
    for (int sheet = 1; sheet <= 4; ++sheet) {
        const SheetLayout layout = CertificateSheet(sheet, Wording::Zveh, {});
        for (int n = 1; n <= TextBoxCount(sheet); ++n) {
            // On sheet 3 the boxes from kFirstLocationBox to kLastLocationBox are location labels,
            // not inputs.
            const bool location = sheet == 3 && n >= kFirstLocationBox && n <= kLastLocationBox;
            EXPECT_NE(layout.Find(location ? ElementKind::LocationLabel : ElementKind::Input, n),
                      nullptr)
                << "sheet " << sheet << " box " << n;
        }
        for (int n = 1; n <= CheckBoxCount(sheet); ++n)
            EXPECT_NE(layout.Find(ElementKind::Check, n), nullptr)
                << "sheet " << sheet << " check " << n;
        for (const SheetElement& element : layout.elements) {
            // Every element must lie on the page: x not below 0, and right and bottom edges within
            // the sheet's width and height; y is not checked.
            EXPECT_GE(element.box.x, 0);
            EXPECT_LE(element.box.Right(), layout.width) << element.text << element.name;
            EXPECT_LE(element.box.Bottom(), layout.height) << element.text << element.name;
        }
    }
}

}  // namespace
}  // namespace tessaro::reports
