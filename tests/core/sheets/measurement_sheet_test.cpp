/*
 * Checks the measurement sheet that turns a loaded document's result lines into rows of cells.
 * Each test loads document text, lets ShowTable fill a ResultTable from the root, and decodes with
 * English unit texts. MeasurementSheet then combines document, table and decoder into titled
 * columns, and ForEachRow hands the rows out one at a time. Build gathers titles and rows so cells
 * can be looked up by column title. Number and unit parsing are checked apart. The sheet is also
 * written as CSV in two language dialects, and as a workbook both streamed to a file and built in
 * memory, with the two compared cell by cell.
 */
#include "core/sheets/measurement_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "../pv/pv_test_support.h"
#include "core/sheets/sheet_files.h"
#include "core/structure/item_types.h"
#include "core/workbook/xlsx_workbook.h"

namespace tessaro::sheets {
namespace {

using namespace tessaro::pv::test;
using Kind = SheetCell::Kind;

// A house with a board, a fuse and a measurement of two lines (voltage, insulation with only a
// bound), and a floor with a failed insulation measurement.
std::string House() {
    // Type 23 is used as the measurement type. M1's two lines make two rows and M2's single line a
    // third, so rows follow result lines rather than items.
    return DocumentText(
        {{1, -1, "House", item_type::kObject, {}},
         {2, 1, "Board", item_type::kBlock, {}},
         {3, 2, "F1", item_type::kFuse, {}},
         {4,
          3,
          "M1",
          23,
          {"F;51;0;0;1;0;231.4;230.9;0.5;50.0;", "F;55;1;0;500;1.00M;>199.9M;512;"}},
         {5, 1, "Ground floor", item_type::kFloor, {}},
         {6, 5, "M2", 23, {"F;55;1;2;500;1.00M;850k;498;"}}});
}

// Titles and the rows handed out by the sheet. The first test checks that every row is as wide as
// the titles.
struct Built {
    std::vector<std::string> titles;
    std::vector<std::vector<SheetCell>> rows;
};

Built Build(const std::string& text) {
    StructureDocument document;
    EXPECT_TRUE(LoadDocument(document, text));
    results::ResultTable table;
    ShowTable(table, document, document.Root());
    results::DocumentResults decoded({}, results::UnitTexts::FromLanguage(English()));
    SheetTexts texts;
    texts.text = TextLookupOf(English());
    // Coded texts come back as their number in angle brackets, so the Verdict cells show which
    // coded text the sheet asked for, such as "<23>" or "<20>".
    texts.coded = [](int row) { return "<" + std::to_string(row) + ">"; };
    MeasurementSheet sheet(document, table, decoded, texts);
    Built built{sheet.Titles(), {}};
    // Returns true on every row so the walk covers the whole sheet.
    sheet.ForEachRow([&](const std::vector<SheetCell>& row) {
        built.rows.push_back(row);
        return true;
    });
    // The rows actually handed out must match the count the sheet reports in advance.
    EXPECT_EQ(built.rows.size(), sheet.RowCount());
    return built;
}

std::map<std::string, SheetCell> ByTitle(const Built& built, std::size_t row) {
    // A std::map keyed by title: if two columns shared a title, the later one would overwrite the
    // earlier.
    std::map<std::string, SheetCell> cells;
    for (std::size_t c = 0; c < built.titles.size(); ++c)
        cells[built.titles[c]] = built.rows.at(row).at(c);
    return cells;
}

TEST(MeasurementSheet, OneRowPerLineWithPlaceTimeFunctionVerdictAndQuantities) {
    const Built built = Build(House());
    ASSERT_EQ(built.rows.size(), 3u);
    // The first nine titles are fixed. The rest are per-quantity columns named from the function,
    // the quantity and the unit, such as "VOLT Uln [V]".
    const std::vector<std::string> fixed(built.titles.begin(), built.titles.begin() + 9);
    EXPECT_EQ(fixed,
              (std::vector<std::string>{"Object", "Location", "Board", "Circuit", "Measurement",
                                        "Date", "Time", "Function", "Verdict"}));
    // Every row has the header's cells; every column holds a value somewhere.
    for (std::size_t c = 0; c < built.titles.size(); ++c) {
        bool any = false;
        for (const auto& row : built.rows) {
            ASSERT_EQ(row.size(), built.titles.size());
            any = any || row[c].kind != Kind::Empty;
        }
        EXPECT_TRUE(any) << built.titles[c] << " holds no value";
    }

    std::string titles;
    for (const std::string& title : built.titles)
        titles += "|" + title;
    // Appends every title to each failure message in this scope, so a missing column shows which
    // columns do exist.
    SCOPED_TRACE(titles);
    const auto voltage = ByTitle(built, 0);
    EXPECT_EQ(voltage.at("Object").text, "House");
    EXPECT_EQ(voltage.at("Board").text, "Board");
    EXPECT_EQ(voltage.at("Circuit").text, "F1");
    EXPECT_EQ(voltage.at("Measurement").text, "M1");
    EXPECT_EQ(voltage.at("Date").kind, Kind::Date);
    EXPECT_EQ(voltage.at("Date").number, 46095);  // 2026-03-14
    EXPECT_EQ(voltage.at("Time").kind, Kind::Time);
    // The time is a fraction of a day: 11:05 is 665 minutes, and 665 / 1440 is about 0.4618.
    EXPECT_DOUBLE_EQ(voltage.at("Time").number, (11 * 60 + 5) / 1440.0);
    EXPECT_EQ(voltage.at("VOLT Uln [V]").kind, Kind::Number);
    // From the voltage line, 231.4 is the first value field and 50.0 the last, read as numbers.
    EXPECT_DOUBLE_EQ(voltage.at("VOLT Uln [V]").number, 231.4);
    EXPECT_DOUBLE_EQ(voltage.at("VOLT f [Hz]").number, 50.0);

    // Insulation values in the unit most of them carry; a bound stays text in that unit.
    const auto bound = ByTitle(built, 1);
    const std::string rlpe = "ISO Rlpe [M\xCE\xA9]";
    EXPECT_EQ(bound.at(rlpe).kind, Kind::Text);
    EXPECT_EQ(bound.at(rlpe).text, ">199.9");
    EXPECT_DOUBLE_EQ(bound.at("ISO Uiso [V]").number, 500);
    EXPECT_EQ(bound.at("Verdict").text, "<23>");
    // The voltage columns are empty on an insulation row, because each row fills only its own
    // line's quantities.
    EXPECT_EQ(bound.at("VOLT Uln [V]").kind, Kind::Empty);

    const auto failed = ByTitle(built, 2);
    EXPECT_EQ(failed.at("Location").text, "Ground floor");
    // M2 sits under the floor, not under a board, so Location is filled and Board left empty.
    EXPECT_EQ(failed.at("Board").kind, Kind::Empty);
    EXPECT_EQ(failed.at(rlpe).kind, Kind::Number);
    // 850k in a mega-scaled column: 850 × 10^3 / 10^6 = 0.85.
    EXPECT_DOUBLE_EQ(failed.at(rlpe).number, 0.85) << "850k written in M\xCE\xA9";
    EXPECT_EQ(failed.at("Verdict").text, "<20>");
}

TEST(MeasurementSheet, NoLocationColumnWithoutFloorsOrRooms) {
    // With no Floor or Room items, the Location column is left out, so Board moves up to the
    // second place.
    const Built built = Build(DocumentText({{1, -1, "House", item_type::kObject, {}},
                                            {2, 1, "M", 23, {"F;51;0;0;1;0;231.4;;;50.0;"}}}));
    ASSERT_EQ(built.rows.size(), 1u);
    EXPECT_EQ(std::count(built.titles.begin(), built.titles.end(), "Location"), 0);
    EXPECT_EQ(built.titles[1], "Board");
}

TEST(MeasurementSheet, ValuesAndUnitsAsTheInstrumentWritesThem) {
    const struct {
        const char* value;
        double number;
        int exponent;
        char bound;
    } numbers[] = {{"1.20M", 1.2, 6, 0}, {">199.9M", 199.9, 6, '>'}, {"0.28k", 0.28, 3, 0},
                   {"12,5", 12.5, 0, 0}, {"-8.0", -8.0, 0, 0},       {"<0.02", 0.02, 0, '<'},
                   {"200m", 200, -3, 0}};
    // ReadScaledNumber turns a prefix letter into a decimal exponent and keeps a leading bound
    // sign apart. It accepts a comma as the decimal sign. For example, "200m" reads as 200 with
    // exponent -3, not as 0.2.
    for (const auto& c : numbers) {
        const auto read = ReadScaledNumber(c.value);
        ASSERT_TRUE(read) << c.value;
        EXPECT_DOUBLE_EQ(read->number, c.number) << c.value;
        EXPECT_EQ(read->exponent, c.exponent) << c.value;
        EXPECT_EQ(read->bound, c.bound) << c.value;
    }
    // Empty text, dashes, coded placeholders, words, two decimal points and a lone bound sign all
    // give no number.
    for (const char* text : {"", "---", "#S272#S272#S272", "OK", "1.2.3x", ">"})
        EXPECT_FALSE(ReadScaledNumber(text)) << text;

    const struct {
        const char* unit;
        int exponent;
        std::string base;
    } units[] = {{"#S258", 0, "\xCE\xA9"},
                 {"MOhm", 6, "\xCE\xA9"},
                 {"mA", -3, "A"},
                 {"ms", -3, "s"},
                 {"m", 0, "m"},
                 {"min", 0, "min"},
                 {"kWh", 3, "Wh"},
                 {"V", 0, "V"}};
    // A prefix is split off only where a known base remains: "m" alone and "min" keep exponent 0,
    // while "mA" and "ms" give -3. The coded unit "#S258" gives the same base as "MOhm".
    for (const auto& c : units)
        EXPECT_EQ(SplitUnit(c.unit), std::make_pair(c.exponent, c.base)) << c.unit;
}

// The comma-separated form: RFC 4180 quoting, the language's separator and decimal sign, a
// byte order mark for UTF-8.
TEST(SheetFiles, CsvInTheLanguagesDialect) {
    StructureDocument document;
    // The object name holds a double quote and a semicolon, so it must be quoted with its quotes
    // doubled in either dialect.
    ASSERT_TRUE(
        LoadDocument(document, DocumentText({{1, -1, "Hall \"A\"; east", item_type::kObject, {}},
                                             {2, 1, "M", 23, {"F;51;0;0;1;0;231.4;;;50.0;"}}})));
    results::ResultTable table;
    ShowTable(table, document, document.Root());
    for (const auto& [language, expected] :
         {std::pair<std::string, std::string>{"ENGLISH",
                                              "\"Hall \"\"A\"\"; east\",,,M,2026-03-14,"
                                              "11:05,"},
          {"DEUTSCH", "\"Hall \"\"A\"\"; east\";;;M;2026-03-14;11:05;"}}) {
        results::DocumentResults decoded({}, results::UnitTexts::FromLanguage(English()));
        // No coded-text function is given, since the compared part of the row ends before the
        // Verdict column.
        MeasurementSheet sheet(document, table, decoded, {TextLookupOf(English()), nullptr});
        std::string out;
        ASSERT_TRUE(WriteCsv(sheet, CsvDialectFor(language), [&](std::string_view piece) {
            out += piece;
            return true;
        }));
        ASSERT_TRUE(out.starts_with("\xEF\xBB\xBF")) << language;
        // Skips the title line and compares the start of the first data row. The empty Board and
        // Circuit fields show as two separators in a row.
        const std::size_t secondLine = out.find("\r\n") + 2;
        EXPECT_EQ(out.substr(secondLine, expected.size()), expected) << out;
        // 231.4 must appear with the dialect's decimal sign and between its separators: a comma
        // and a point for ENGLISH, a semicolon and a comma for DEUTSCH.
        EXPECT_NE(out.find(language == "DEUTSCH" ? ";231,4;" : ",231.4,"), std::string::npos)
            << out;
    }
}

// The workbook is written while its rows are made; a site of many circuits gives a sheet many
// pieces long, which must read back as the rows the sheet hands out, as when built whole.
TEST(SheetFiles, WorkbookWrittenAsItIsMadeReadsBackWithTheSameCells) {
    // The board name holds characters that must be escaped in the workbook's markup, and it is
    // read back unchanged at the end.
    std::vector<Item> items = {{1, -1, "House", item_type::kObject, {}},
                               {2, 1, "Board & <main>", item_type::kBlock, {}}};
    for (int f = 0; f < 400; ++f) {
        // Fuse f gets id 3 + 2f and its measurement the next id, so f = 0 gives 3 and 4. The
        // voltage value cycles with f % 10 so that neighbouring rows differ.
        const int fuse = 3 + 2 * f;
        items.push_back({fuse, 2, "F" + std::to_string(f + 1), item_type::kFuse, {}});
        items.push_back({fuse + 1,
                         fuse,
                         "M" + std::to_string(f + 1),
                         23,
                         {"F;51;0;0;1;0;23" + std::to_string(f % 10) + ".4;230.9;0.5;50.0;",
                          "F;55;1;0;500;1.00M;>199.9M;512;"}});
    }
    StructureDocument document;
    ASSERT_TRUE(LoadDocument(document, DocumentText(items)));
    results::ResultTable table;
    ShowTable(table, document, document.Root());
    results::DocumentResults decoded({}, results::UnitTexts::FromLanguage(English()));
    MeasurementSheet sheet(document, table, decoded, {TextLookupOf(English()), nullptr});
    // 400 measurements of two lines each make 800 rows.
    ASSERT_EQ(sheet.RowCount(), 800u);

    const std::string whole = WorkbookBytes(sheet);
    ASSERT_FALSE(whole.empty());
    const workbook::WorkbookRead inMemory = workbook::ReadWorkbookBytes(whole);
    ASSERT_TRUE(inMemory.sheet) << inMemory.error;

    const auto path = std::filesystem::temp_directory_path() / "tessaro_sheet_stream_test.xlsx";
    // WriteSheetFile returns an empty text when the write succeeds.
    ASSERT_EQ(WriteSheetFile(sheet, path, CsvDialectFor("ENGLISH")), "");
    const workbook::WorkbookRead streamed = workbook::ReadWorkbook(path);
    // The file is removed before the read is asserted, so a failed check leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(streamed.sheet) << streamed.error;

    const workbook::Sheet& read = *streamed.sheet;
    // 801 rows: the title row plus 800 data rows. Workbook rows and columns count from 1.
    ASSERT_EQ(read.RowCount(), 801);
    ASSERT_EQ(read.ColumnCount(), static_cast<int>(sheet.Titles().size()));
    ASSERT_EQ(inMemory.sheet->RowCount(), read.RowCount());
    ASSERT_EQ(inMemory.sheet->CellCount(), read.CellCount());
    for (int r = 1; r <= read.RowCount(); ++r) {
        for (int c = 1; c <= read.ColumnCount(); ++c)
            ASSERT_EQ(read.Cell(r, c), inMemory.sheet->Cell(r, c)) << r << "," << c;
    }
    EXPECT_EQ(read.Cell(1, 1), workbook::CellValue::Text("Object"));
    // Starts at 1 so the first data row is compared with workbook row 2, after the titles.
    int r = 1;
    sheet.ForEachRow([&](const std::vector<SheetCell>& row) {
        ++r;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const workbook::CellValue& cell = read.Cell(r, static_cast<int>(c) + 1);
            switch (row[c].kind) {
                case Kind::Empty:
                    EXPECT_EQ(cell.kind, workbook::CellValue::Kind::Empty) << r << "," << c;
                    break;
                case Kind::Text:
                    // ASCII texts only here: the reader hands out 8-bit text.
                    EXPECT_EQ(cell, workbook::CellValue::Text(row[c].text)) << r << "," << c;
                    break;
                default:
                    EXPECT_EQ(cell.kind, workbook::CellValue::Kind::Number) << r << "," << c;
                    // Written with 15 significant digits, as the sheet's numbers always are.
                    EXPECT_NEAR(cell.number, row[c].number, 1e-12 * (1 + std::abs(row[c].number)))
                        << r << "," << c;
            }
        }
        return true;
    });
    EXPECT_EQ(r, 801);
    EXPECT_EQ(read.Cell(2, 2), workbook::CellValue::Text("Board & <main>"));
}

}  // namespace
}  // namespace tessaro::sheets
