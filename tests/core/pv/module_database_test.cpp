/*
 * Checks the photovoltaic module catalogue. ReadModuleDatabase turns spreadsheet rows into
 * TPV_Modul records, and ParseModuleLine reads module lines received from the instrument. Further
 * functions edit the instrument's list of at most 20 modules and decide which buttons are enabled.
 * The workbook tests write and read xlsx files and feed them back through ReadModuleDatabase.
 * SheetOf builds the sheets used throughout: a header cell in row 1, then one module per row from
 * row 2, with cells in column order.
 */
#include "core/pv/module_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/common/file_io.h"

namespace tessaro::pv {
namespace {

using workbook::CellValue;
using workbook::ReadWorkbook;
using workbook::ReadWorkbookBytes;
using workbook::Sheet;
using workbook::WorkbookBytes;
using workbook::WorkbookRead;
using workbook::WriteWorkbook;

using Cells = std::vector<CellValue>;

// Short helpers that keep the cell tables of the cases readable.
CellValue T(const char* text) {
    return CellValue::Text(text);
}
CellValue N(double number) {
    return CellValue::Number(number);
}

// Empty CellValues in a row are still set, so the cells after them stay in their columns.
Sheet SheetOf(const std::vector<Cells>& rows) {
    Sheet sheet;
    sheet.Set(1, 1, T("Name"));  // the header row
    int row = 2;
    for (const Cells& cells : rows) {
        for (std::size_t column = 0; column < cells.size(); ++column)
            sheet.Set(row, static_cast<int>(column) + 1, cells[column]);
        ++row;
    }
    return sheet;
}

TEST(ModuleDatabase, RequiredValuesAreFormattedAndOptionalOnesDefaulted) {
    // Columns are name, a text, an unused column, then Pmax, Umpp, Impp, Uoc and Isc. Nothing
    // follows them, so every optional value takes its default.
    const Sheet sheet =
        SheetOf({{T("Sun 250"), T("mono"), {}, N(250), T("30,5"), N(8.2), N(37.1), N(8.9)}});
    const ModuleDatabase database = ReadModuleDatabase(sheet);
    ASSERT_EQ(database.modules.size(), 1u);
    EXPECT_FALSE(database.anyBad);
    const TPV_Modul& m = database.modules[0];
    EXPECT_EQ(m.Name, "Sun 250");
    EXPECT_EQ(m.Text2, "mono");
    // Required values come out with two decimals.
    EXPECT_EQ(m.Pmax, "250.00");
    EXPECT_EQ(m.Umpp, "30.50") << "a decimal comma becomes a point";
    EXPECT_EQ(m.Impp, "8.20");
    EXPECT_EQ(m.Uoc, "37.10");
    EXPECT_EQ(m.Isc, "8.90");
    // The default NOCT has one decimal, while a NOCT read from the sheet has two (see below).
    EXPECT_EQ(m.NOCT, "42.0");
    // Default alpha is 0.5 x Isc = 0.5 x 8.9 = 4.45, written with six decimals.
    EXPECT_EQ(m.Alpha, "4.450000") << "0.5 x Isc";
    EXPECT_EQ(m.Beta, "-0.130") << "-0.0035 x Uoc = -0.12985";
    // Default gamma and Rs do not depend on the row.
    EXPECT_EQ(m.Gamma, "-0.440");
    EXPECT_EQ(m.Rs, "0.50");
    // Line joins the original cell texts with ';'. Empty cells are skipped and text such as "30,5"
    // stays as written.
    EXPECT_EQ(m.Line, "Sun 250;mono;250;30,5;8.2;37.1;8.9;");
}

TEST(ModuleDatabase, OptionalValuesInRangeAreKept) {
    // Columns 9 to 13 hold NOCT, alpha, beta, gamma and Rs, all in range. The text columns run on
    // to 18.
    const Sheet sheet = SheetOf({{T("A"),
                                  {},
                                  {},
                                  N(300),
                                  N(31),
                                  N(9.1),
                                  N(38),
                                  N(9.6),
                                  N(45),
                                  T("4,5"),
                                  N(-0.12),
                                  N(-0.38),
                                  N(0.35),
                                  T("x,y"),
                                  {},
                                  {},
                                  {},
                                  T("end")}});
    const TPV_Modul m = ReadModuleDatabase(sheet).modules.at(0);
    EXPECT_EQ(m.NOCT, "45.00");
    EXPECT_EQ(m.Alpha, "4.500000");
    EXPECT_EQ(m.Beta, "-0.120");
    EXPECT_EQ(m.Gamma, "-0.380");
    EXPECT_EQ(m.Rs, "0.35");
    // A decimal comma in a text column also becomes a point.
    EXPECT_EQ(m.Text14, "x.y");
    EXPECT_EQ(m.Text18, "end");
    EXPECT_EQ(m.Line, "A;300;31;9.1;38;9.6;45;4,5;-0.12;-0.38;0.35;x,y;end;");
}

TEST(ModuleDatabase, BadRowsAreDroppedWithOneReport) {
    struct Case {
        Cells row;
        bool kept;
    };
    // The four dropped rows each break one required value. The "edges" row holds the limits that
    // are still accepted. The last row has every optional value out of range and is kept without a
    // report.
    const Case cases[] = {
        {{T("no power"), {}, {}, {}, N(30), N(8), N(37), N(9)}, false},
        {{T("too much"), {}, {}, N(2001), N(30), N(8), N(37), N(9)}, false},
        {{T("current 0"), {}, {}, N(250), N(30), N(0), N(37), N(9)}, false},
        {{T("text"), {}, {}, T("abc"), N(30), N(8), N(37), N(9)}, false},
        {{T("edges"), {}, {}, N(1), N(999), N(0.01), N(1), N(15)}, true},
        {{T("bad optional"),
          {},
          {},
          N(250),
          N(30),
          N(8),
          N(37),
          N(9),
          N(120),
          N(400),
          N(0.5),
          N(2),
          N(20)},
         true},
    };
    for (const Case& c : cases) {
        const ModuleDatabase database = ReadModuleDatabase(SheetOf({c.row}));
        EXPECT_EQ(database.modules.size(), c.kept ? 1u : 0u) << c.row[0].text;
        EXPECT_EQ(database.anyBad, !c.kept) << c.row[0].text;
    }
    // Out-of-range optional values fall back to the defaults, for example alpha 0.5 x 9 = 4.5.
    const TPV_Modul fallback = ReadModuleDatabase(SheetOf({cases[5].row})).modules.at(0);
    EXPECT_EQ(fallback.NOCT, "42.0");
    EXPECT_EQ(fallback.Alpha, "4.500000");
    EXPECT_EQ(fallback.Beta, "-0.130");
    EXPECT_EQ(fallback.Gamma, "-0.440");
    EXPECT_EQ(fallback.Rs, "0.50");
    // An empty row between modules is no module, and the user hears of it as of a row without
    // power: the sheet is not as the program reads it.
    Sheet gap = SheetOf({cases[4].row});
    gap.Set(4, 1, T("last"));
    // Columns 5 to 8 are set to 5 so the row after the gap is a valid module.
    gap.Set(4, 4, N(100));
    for (int c = 5; c <= 8; ++c)
        gap.Set(4, c, N(5));
    const ModuleDatabase gapped = ReadModuleDatabase(gap);
    EXPECT_EQ(gapped.modules.size(), 2u);
    EXPECT_TRUE(gapped.anyBad);
}

TEST(ModuleDatabase, ReceivedLinesAreParsed) {
    // The received field order differs from the sheet: Isc comes before Uoc, and field 4 is not
    // checked. Every value is kept as sent except alpha, which arrives in A per degree and is
    // multiplied by 1000 (0.0045 gives 4.5).
    const auto module =
        ParseModuleLine("M;Sun 250;250;12;42.0;30.5;8.2;8.9;37.1;0.004500;-0.13;-0.440;0.50;!1A2B");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->Name, "Sun 250");
    EXPECT_EQ(module->Pmax, "250");
    EXPECT_EQ(module->NOCT, "42.0");
    EXPECT_EQ(module->Umpp, "30.5");
    EXPECT_EQ(module->Impp, "8.2");
    EXPECT_EQ(module->Isc, "8.9");
    EXPECT_EQ(module->Uoc, "37.1");
    EXPECT_EQ(module->Alpha, "4.500000") << "back in mA per degree";
    EXPECT_EQ(module->Beta, "-0.13");
    EXPECT_EQ(module->Gamma, "-0.440");
    EXPECT_EQ(module->Rs, "0.50");
    // Sent back unchanged, the instrument gets the alpha it sent.
    EXPECT_EQ(AlphaForInstrument(module->Alpha), "0.004500");

    // An empty name becomes "UNKNOWN", and a letter after alpha's number does not stop it from
    // being read.
    EXPECT_EQ(ParseModuleLine("M;;250;12;42;30;8;9;37;0.0045A;-0.1;-0.4;0.5;")->Name, "UNKNOWN");
    EXPECT_EQ(ParseModuleLine("M;;250;12;42;30;8;9;37;0.0045A;-0.1;-0.4;0.5;")->Alpha, "4.500000");
    // Only M lines give a module, while a short M line gives one whose missing fields are empty.
    EXPECT_FALSE(ParseModuleLine("SER;0;"));
    EXPECT_FALSE(ParseModuleLine(""));
    EXPECT_EQ(ParseModuleLine("M;short")->Rs, "");
}

TEST(ModuleDatabase, InstrumentListEditing) {
    std::vector<TPV_Modul> database(5);
    for (std::size_t i = 0; i < database.size(); ++i)
        database[i].Name = "D" + std::to_string(i);
    std::vector<TPV_Modul> instrument(18);
    // Copying appends the database rows from the first index up to, not including, the second. It
    // stops once the instrument list holds 20 and returns how many were copied.
    EXPECT_EQ(CopyToInstrument(instrument, database, 0, 5), 2u) << "18 + 5 stops at 20";
    EXPECT_EQ(instrument.size(), 20u);
    EXPECT_EQ(instrument[19].Name, "D1");

    std::vector<TPV_Modul> list(3);
    list[0].Name = "a", list[1].Name = "b", list[2].Name = "c";
    // Each move returns the index the selection should take afterwards.
    EXPECT_EQ(MoveModuleDown(list, 0), 1u);
    EXPECT_EQ(list[1].Name, "a");
    EXPECT_EQ(MoveModuleDown(list, 2), 2u) << "the last stays";
    EXPECT_EQ(MoveModuleUp(list, 1), 0u);
    EXPECT_EQ(list[0].Name, "a");
    EXPECT_EQ(MoveModuleUp(list, 0), 0u);
    // Deleting returns the new selection, which moves up one when the deleted row was the last.
    // Deleting from an empty list returns 0.
    EXPECT_EQ(DeleteModule(list, 2), 1u) << "falls past the end: one up";
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(DeleteModule(list, 0), 0u);
    EXPECT_EQ(list[0].Name, "b");
    EXPECT_EQ(DeleteModule(list, 0), 0u);
    EXPECT_EQ(DeleteModule(list, 0), 0u) << "nothing left to delete";
}

TEST(ModuleDatabase, ButtonState) {
    using F = ModuleFocus;
    struct Case {
        F focus;
        std::size_t instrumentCount, instrumentRow, databaseCount, databaseRow;
        ModuleButtons buttons;  // copy left, delete, up, down
    };
    // With instrument focus, delete needs a row inside the list, up needs a row above it and down
    // needs a row below it. With database focus, only copy-left can be enabled: it needs a valid
    // database row and an instrument list under 20.
    const Case cases[] = {
        {F::Instrument, 3, 1, 5, 0, {false, true, true, true}},
        {F::Instrument, 3, 0, 5, 0, {false, true, false, true}},
        {F::Instrument, 3, 2, 5, 0, {false, true, true, false}},
        {F::Instrument, 3, 3, 5, 0, {false, false, false, false}},  // past the last module
        {F::Instrument, 0, 0, 5, 0, {false, false, false, false}},
        {F::Database, 3, 1, 5, 4, {true, false, false, false}},
        {F::Database, 3, 1, 5, 5, {false, false, false, false}},
        {F::Database, 20, 1, 5, 0, {false, false, false, false}},  // the list is full
        {F::Database, 3, 1, 0, 0, {false, false, false, false}},   // no database
    };
    for (const Case& c : cases) {
        const ModuleButtons b = ModuleButtonState(c.focus, c.instrumentCount, c.instrumentRow,
                                                  c.databaseCount, c.databaseRow);
        EXPECT_EQ(b.copyLeft, c.buttons.copyLeft);
        EXPECT_EQ(b.remove, c.buttons.remove);
        EXPECT_EQ(b.up, c.buttons.up);
        EXPECT_EQ(b.down, c.buttons.down);
    }
}

TEST(Workbook, WrittenWorkbookReadsBack) {
    // DatabaseSheet writes the modules into a sheet, with the name holding XML-special and
    // non-ASCII characters.
    Sheet sheet = DatabaseSheet(
        {ReadModuleDatabase(
             SheetOf({{T("Süd & <Co>"), {}, {}, N(250), N(30.5), N(8.2), N(37.1), N(8.9)}}))
             .modules});
    // The extra cell widens the sheet to 3 rows and 20 columns and checks that leading and
    // trailing blanks survive.
    sheet.Set(3, 20, T("  kept blanks "));
    const std::string bytes = WorkbookBytes(sheet);
    ASSERT_FALSE(bytes.empty());
    const WorkbookRead read = ReadWorkbookBytes(bytes);
    ASSERT_TRUE(read.sheet) << read.error;
    EXPECT_EQ(read.sheet->Cell(2, 1), T("Süd & <Co>"));
    EXPECT_EQ(read.sheet->Cell(2, 4), N(250));
    // Column 10 holds alpha as the number 4.45, taken from the text "4.450000".
    EXPECT_EQ(read.sheet->Cell(2, 10), N(4.45));
    EXPECT_EQ(read.sheet->Cell(3, 20), T("  kept blanks "));
    EXPECT_EQ(read.sheet->RowCount(), 3);
    EXPECT_EQ(read.sheet->ColumnCount(), 20);
    const ModuleDatabase again = ReadModuleDatabase(*read.sheet);
    ASSERT_EQ(again.modules.size(), 1u);
    EXPECT_EQ(again.modules[0].Name, "Süd & <Co>");
    EXPECT_EQ(again.modules[0].Alpha, "4.450000");
}

TEST(Workbook, ASpreadsheetProgramsWorkbookReads) {
    // A workbook saved by a spreadsheet program, read from the test data directory.
    const WorkbookRead read =
        ReadWorkbook(std::filesystem::path(TESSARO_TEST_DATA_DIR) / "pv" / "privat_db.xlsx");
    ASSERT_TRUE(read.sheet) << read.error;
    EXPECT_EQ(read.sheet->Cell(1, 4), T("Pmax")) << "the first sheet, found through its relation";
    EXPECT_EQ(read.sheet->Cell(3, 1), T("Panel B")) << "cells without references follow on";
    // A number stored as text with a comma, which the module reader still turns into 245.50 below.
    EXPECT_EQ(read.sheet->Cell(3, 4), T("245,5"));
    EXPECT_EQ(read.sheet->Cell(6, 1), T("Rich Modul")) << "runs joined, phonetic text left out";
    const ModuleDatabase database = ReadModuleDatabase(*read.sheet);
    EXPECT_TRUE(database.anyBad) << "the row without power";
    ASSERT_EQ(database.modules.size(), 3u);
    EXPECT_EQ(database.modules[0].Name, "Sun 250 <mono>");
    EXPECT_EQ(database.modules[0].Impp, "8.20");
    EXPECT_EQ(database.modules[0].Alpha, "4.500000");
    EXPECT_EQ(database.modules[1].Pmax, "245.50");
    EXPECT_EQ(database.modules[1].Umpp, "30.10");
    EXPECT_EQ(database.modules[2].Rs, "0.30");
}

TEST(Workbook, BadFilesGiveAMessage) {
    const std::string good = WorkbookBytes(SheetOf({{T("A"), {}, {}, N(1)}}));
    // Empty input, plain text, the first half of a valid workbook and zero bytes of the same
    // length must each fail with a message and no sheet.
    const std::string cases[] = {"", "not a zip at all", good.substr(0, good.size() / 2),
                                 std::string(good.size(), '\0')};
    for (const std::string& bytes : cases) {
        const WorkbookRead read = ReadWorkbookBytes(bytes);
        EXPECT_FALSE(read.sheet);
        EXPECT_FALSE(read.error.empty());
    }
    const WorkbookRead missing = ReadWorkbook("/nonexistent/Privat DB.xlsx");
    EXPECT_FALSE(missing.sheet);
    // A file that cannot be opened reports "cannot read".
    EXPECT_NE(missing.error.find("cannot read"), std::string::npos);
}

TEST(Workbook, WriteWorkbookReplacesTheFileWhole) {
    const auto path = std::filesystem::temp_directory_path() / "tessaro_pv_db_test.xlsx";
    // WriteWorkbook returns an empty string on success and a message on failure, as the unwritable
    // folder at the end shows.
    ASSERT_EQ(WriteWorkbook(path, SheetOf({{T("A"), {}, {}, N(5)}})), "");
    const WorkbookRead read = ReadWorkbook(path);
    ASSERT_TRUE(read.sheet) << read.error;
    EXPECT_EQ(read.sheet->Cell(2, 4), N(5));
    // The file is removed so a later run starts without it.
    std::filesystem::remove(path);
    EXPECT_NE(WriteWorkbook("/nonexistent/folder/x.xlsx", SheetOf({})), "");
}

}  // namespace
}  // namespace tessaro::pv
