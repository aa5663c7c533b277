/*
 * Tests the PV analysis export. A document is loaded, ShowTable picks the measurements shown for
 * an item, and WriteAnalysis streams tab-separated text through a callback. The tests compare the
 * text with a golden file, require every row to carry the header's cell count and end in tab CR
 * LF, and trace single lines field by field into columns. Rows write decimals with commas and
 * dates as "14,03,2026  11:20", while the header keeps its points. PlainNumber, RcdTypeCode,
 * AnalysisFileName and WriteAnalysisFile are checked on their own.
 */
#include "core/pv/analysis_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/structure/item_types.h"
#include "pv_test_support.h"

namespace tessaro::pv {
namespace {

using namespace tessaro::pv::test;
using results::DocumentResults;
using results::ResultTable;
using results::TableOptions;

// The export of the measurements shown for the selected item (the root when none).
std::string Export(StructureDocument& document, int selectedId = -1, bool subItems = true) {
    // A negative ID selects the root; otherwise the item is looked up by ID.
    StructureNode* selected = selectedId < 0 ? document.Root() : document.FindById(selectedId);
    ResultTable table;
    TableOptions options;
    options.subItems = subItems;
    ShowTable(table, document, selected, options);
    DocumentResults results({}, results::UnitTexts::FromLanguage(English()));
    std::string out;
    // The sink appends each piece and returns true so that writing goes on.
    WriteAnalysis(document, table, results, English(), {}, [&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

// Splits on CR LF and drops any text after the last CR LF. For example, "a\r\nb" gives only {"a"},
// so an unterminated fragment is never counted as a row.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Every cell ends with a tab, so the number of tabs is the number of cells.
long Cells(const std::string& line) {
    return std::count(line.begin(), line.end(), '\t');
}

TEST(PvAnalysisExport, FixtureMatchesTheGoldenFileByteForByte) {
    const auto bytes = ReadFileBytes(kData / "pv" / "pv_site.tsr");
    const auto golden = ReadFileBytes(kData / "pv" / "pv_site_analysis.txt");
    ASSERT_TRUE(bytes && golden);
    StructureDocument document;
    ASSERT_TRUE(LoadDocument(document, *bytes));
    EXPECT_EQ(Export(document), *golden);
}

TEST(PvAnalysisExport, EveryRowHasTheHeadersCellsAndEndsWithTabCrLf) {
    const auto bytes = ReadFileBytes(kData / "pv" / "pv_site.tsr");
    ASSERT_TRUE(bytes);
    StructureDocument document;
    ASSERT_TRUE(LoadDocument(document, *bytes));
    const std::string out = Export(document);
    ASSERT_TRUE(out.ends_with("\t\r\n"));
    const auto lines = Lines(out);
    // The six lines are the header, one curve line under "Hall 1,2", three panel lines under
    // Object1\Block2, and the supply line.
    ASSERT_EQ(lines.size(), 6u) << "header, the curve, three panel lines, the supply";
    for (const std::string& line : lines) {
        EXPECT_EQ(Cells(line), Cells(lines.front())) << line;
        EXPECT_TRUE(line.ends_with("\t"));
    }
    EXPECT_TRUE(lines[0].starts_with("PV Tester?VX 07?07001234\tDate/Time\t"));
    EXPECT_TRUE(lines[1].starts_with("Object1\\Block2\\Hall 1,2\t14,03,2026  11:20\t"));
    for (int row : {2, 3, 4})
        EXPECT_TRUE(lines[row].starts_with("Object1\\Block2\t14,03,2026"));
    // The supply measurement sits directly under the root, so its path cell is empty.
    EXPECT_TRUE(lines[5].starts_with("\t13,03,2026  09:00\t231,4\t")) << "below the root";
    EXPECT_NE(lines[0].find('.'), std::string::npos) << "the header keeps its points";
}

TEST(PvAnalysisExport, NoShownMeasurementGivesAnEmptyFile) {
    StructureDocument document;
    // An object with no measurement yields an empty file, without even a header line.
    ASSERT_TRUE(LoadDocument(document, DocumentText({{1, -1, "Object1", 1, {}}})));
    EXPECT_EQ(Export(document), "");
}

TEST(PvAnalysisExport, OnlyTheMeasurementsTheTableShowsAreWritten) {
    StructureDocument document;
    ASSERT_TRUE(LoadDocument(document,
                             DocumentText({{1, -1, "Object1", item_type::kObject, {}},
                                           {2, 1, "Block2", item_type::kBlock, {}},
                                           {3, 2, "M1", 23, {"F;51;0;0;1;0;231.4;230.9;0.5;50.0;"}},
                                           {4, 1, "M2", 23, {"F;51;0;0;1;0;229.0;;;50.0;"}}})));
    // Object 1 is selected without sub-items. Only M2, which sits directly under it, is shown, and
    // M1 under the block is left out.
    const auto lines = Lines(Export(document, 1, false));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("Object1\t14,03,2026  11:05\t229,0\t50,0\t")) << lines[1];
    // Four cells: path, date, and the two fields M2 fills (229,0 and 50,0). The empty fields add
    // no column.
    EXPECT_EQ(Cells(lines[0]), 4) << "Ulpe and Unpe never occur in the shown line";
}

TEST(PvAnalysisExport, HarmonicRowsKeepTheHeadersCountWhateverTheirOwn) {
    StructureDocument document;
    ASSERT_TRUE(
        LoadDocument(document, DocumentText({{1,
                                              -1,
                                              "M",
                                              23,
                                              {"F;65;3;0;2.1;15.3;3;230;5.2;1.1k;1.2;0.3;0.1m;",
                                               "F;65;3;0;2.1;15.3;2;230;5.2k;1.2;0.3m;"}}})));
    const auto lines = Lines(Export(document));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Harmonics  Uh1 [V]\t"), std::string::npos) << lines[0];
    // The two lines claim different harmonic counts. The header follows the last line, and every
    // row is padded or cut to the header's cells.
    EXPECT_EQ(lines[0].find("Uh2"), std::string::npos) << "the last line's count, 2, wins";
    for (const std::string& line : lines)
        EXPECT_EQ(Cells(line), Cells(lines[0])) << line;
}

// A line holds no more harmonic orders than it has fields: a wild count gives no more cells
// than the line's values fill, however many it claims.
TEST(PvAnalysisExport, AHostileHarmonicCountGivesOnlyTheCellsTheLineHolds) {
    // A claimed count up to the largest int must still produce only a short file. Its header has
    // one harmonic column, and its row holds 230, 5,2 and empty cells.
    for (const char* count : {"100000", "100000000", "2147483647"}) {
        StructureDocument document;
        ASSERT_TRUE(LoadDocument(
            document,
            DocumentText(
                {{1, -1, "M", 23, {"F;65;3;0;2.1;15.3;" + std::string(count) + ";230;5.2;"}}})));
        const std::string text = Export(document);
        ASSERT_LT(text.size(), 4000u) << count;
        const auto lines = Lines(text);
        ASSERT_EQ(lines.size(), 2u) << count;
        EXPECT_NE(lines[0].find("Harmonics  Uh1 [V]\t"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("Uh2"), std::string::npos) << lines[0];
        EXPECT_EQ(Cells(lines[1]), Cells(lines[0])) << count;
        EXPECT_NE(lines[1].find("\t230\t5,2\t\t\t"), std::string::npos) << lines[1];
    }
}

// Two lines of the power analyser, one per layout, every value chosen so that each slot can be
// told apart (the distortion values are the percentages of their voltage or current). The
// expected cells were worked out by hand from the lines, field by field.
TEST(PvAnalysisExport, ThePhaseAnalysisGroupPutsEveryValueUnderItsOwnColumn) {
    const std::string twoPhases =
        "F;67;1;0;230.1;229.8;1.25;0.98;12.5;-8.0;50.0;120.0;118.0;0.28k;0.22k;61;#S370;40;"
        "#S371;0.29k;0.23k;0.97;#S370;0.98;#S371;0.99;0.995;0.0;-12.5;180.0;172.0;2.1;2.3;4.8;"
        "5.3;15.2;14.0;0.19;0.14;";
    const std::string threePhases =
        "F;67;2;0;400.2;399.5;401.0;2.5;2.4;2.6;120.1;119.9;120.0;-30.5;-29.5;-31.0;49.9;1.65k;"
        "0.4k;#S370;1.7k;0.97;#S370;12.0;1.8;1.9;0.31;7.2;7.6;11.0;10.5;2.0;0.28;0.25;8.0;";
    StructureDocument document;
    ASSERT_TRUE(LoadDocument(document, DocumentText({{1, -1, "Object1", item_type::kObject, {}},
                                                     {2, 1, "M", 23, {twoPhases, threePhases}}})));
    const auto lines = Lines(Export(document));
    ASSERT_EQ(lines.size(), 3u);

    // Every column in this group is headed by the group name followed by two spaces.
    const std::string g = "Voltage, current, frequency  ";
    std::string header = "Date/Time\t";
    for (const char* cell :
         {"U1 [V]",       "U2 [V]",       "U12 [V]",      "U23 [V]",      "U31 [V]",
          "I1 [A]",       "I2 [A]",       "I3 [A]",       "fiU1 [\xB0]",  "fiU2 [\xB0]",
          "fiU12 [\xB0]", "fiU23 [\xB0]", "fiU31 [\xB0]", "fiI1 [\xB0]",  "fiI2 [\xB0]",
          "fiI3 [\xB0]",  "fiUI1 [\xB0]", "fiUI2 [\xB0]", "fiI12 [\xB0]", "f [Hz]",
          "P1 [kW]",      "Q1 [kvar]",    "S1 [VA]",      "PF1 ",         "cosfi1 ",
          "P2 [kW]",      "Q2 [kvar]",    "S2 [VA]",      "PF2 ",         "cosfi2 ",
          "Ptot [kW]",    "Qtot [kvar]",  "Stot [VA]",    "PFtot ",       "thdU1 [%]",
          "thdU1 [V]",    "thdI1 [%]",    "thdI1 [A]",    "thdU2 [%]",    "thdU2 [V]",
          "thdI2 [%]",    "thdI2 [A]",    "thdI3 [%]",    "thdI3 [A]",    "thdU12 [%]",
          "thdU12 [V]",   "thdU23 [%]",   "thdU23 [V]",   "thdU31 [%]",   "thdU31 [V]"})
        header += g + cell + "\t";
    // Everything before the first tab is left out, because the first header cell holds the
    // instrument text rather than a column name.
    ASSERT_EQ(lines[0].substr(lines[0].find('\t') + 1), header);

    // Both lines belong to the same measurement under Object1, so both rows share the path and
    // date. Kilo values come out plain: 0.28k becomes 280 and 1.65k becomes 1650.
    const std::string prefix = "Object1\t14,03,2026  11:05\t";
    // U1 U2 U12 U23 U31 | I1 I2 I3 | fiU1 fiU2 fiU12 fiU23 fiU31 fiI1 fiI2 fiI3 fiUI1 fiUI2 fiI12
    // | f | P1 Q1 S1 PF1 cosfi1 | P2 Q2 S2 PF2 cosfi2 | Ptot Qtot Stot PFtot | distortion pairs
    EXPECT_EQ(lines[1], prefix +
                            "230,1\t229,8\t\t\t\t1,25\t0,98\t\t"
                            "0,0\t180,0\t120,0\t\t\t-12,5\t172,0\t\t12,5\t-8,0\t118,0\t"
                            "50,0\t"
                            "280\t61\t290\t0,97\t0,99\t"
                            "220\t40\t230\t0,98\t0,995\t"
                            "\t\t\t\t"
                            "2,1\t4,8\t15,2\t0,19\t2,3\t5,3\t14,0\t0,14\t\t\t\t\t\t\t\t\t");
    EXPECT_EQ(lines[2], prefix +
                            "\t\t400,2\t399,5\t401,0\t2,5\t2,4\t2,6\t"
                            "\t\t120,1\t119,9\t120,0\t-30,5\t-29,5\t-31,0\t\t\t\t"
                            "49,9\t"
                            "\t\t\t\t\t"
                            "\t\t\t\t\t"
                            "1650\t400\t1700\t0,97\t"
                            "\t\t11,0\t0,28\t\t\t10,5\t0,25\t12,0\t0,31\t1,8\t7,2\t1,9\t7,6\t2,0\t"
                            "8,0\t");
}

// The cells of a header's columns, by header text.
std::map<std::string, std::string> CellsByHeader(const std::string& header,
                                                 const std::string& row) {
    // Only cells closed by a tab are kept, matching how every row ends.
    auto split = [](const std::string& line) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        return cells;
    };
    const auto names = split(header), values = split(row);
    std::map<std::string, std::string> cells;
    // Names and values are paired up to the shorter list, and a repeated header name keeps its
    // last value.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        cells[names[i]] = values[i];
    return cells;
}

// A fuse, a current limit or a micro-ohm reading the instrument left as a placeholder keeps its
// column in the file, with an empty cell; the micro-ohm form's limits, which the record never
// holds, have no column.
TEST(PvAnalysisExport, PlaceholderCellsKeepTheirColumns) {
    // In both records the fields given as "#S272" repeats, and the "x", yield empty cells under
    // columns that still exist. Plain numbers fill their columns with comma decimals.
    const struct {
        std::string line;
        std::vector<std::string> emptyColumns;
        std::vector<std::pair<std::string, std::string>> filled;
    } cases[] = {
        {"F;52;0;0;#S272#S272#S272;#S272#S272#S272;#S272#S272#S272;#S272#S272#S272;0.45;510;",
         {"Line impedance  Fuse type", "Line impedance  Fuse current [A]",
          "Line impedance  Fuse time [ms]", "Line impedance  Limit [A]"},
         {{"Line impedance  Z [Ohm]", "0,45"}}},
        {"F;80;0;0;x;#S272#S272#S272;0.5;#S272#S272#S272;200m;10.0;5;1.5;0.5;#S272#S272#S272;"
         "#S272#S272#S272;21.5;20.0;Single;",
         {"Resistance  Rx [Ohm]", "Resistance  R+ [Ohm]", "Resistance  R- [Ohm]",
          "Resistance  Ix [A]"},
         {{"Resistance  Ux [V]", "0,5"},
          {"Resistance  Amb [\xB0"
           "C]",
           "21,5"}}},
    };
    for (const auto& c : cases) {
        StructureDocument document;
        ASSERT_TRUE(LoadDocument(document, DocumentText({{1, -1, "M", 23, {c.line}}})));
        const auto lines = Lines(Export(document));
        ASSERT_EQ(lines.size(), 2u) << c.line;
        const auto cells = CellsByHeader(lines[0], lines[1]);
        for (const std::string& column : c.emptyColumns) {
            ASSERT_TRUE(cells.contains(column)) << column << "\n" << lines[0];
            EXPECT_EQ(cells.at(column), "") << column;
        }
        for (const auto& [column, value] : c.filled)
            EXPECT_EQ(cells.contains(column) ? cells.at(column) : "(none)", value) << column;
        // Neither record brings an "Upper Limit" column into the header.
        EXPECT_EQ(lines[0].find("Upper Limit"), std::string::npos);
    }
}

// A prefix on the value, or a unit argument, scales the number: "2.5" with "k" gives 2500,
// "0.2310k" gives 231 and "1.5m" gives 0.0015. A leading "<" or ">" is kept. Text after the prefix
// in the unit is ignored. "---", empty input and a lone "<" give "". Unparseable values ("1.2.3",
// "12,5") pass unchanged, and the output keeps a point.
TEST(PvAnalysisExport, PlainNumberRule) {
    struct Case {
        const char* value;
        const char* unit;
        const char* plain;
    };
    const Case cases[] = {
        {"2.5", "k", "2500"},   {"<0.02", "M", "<20000"},  {"2.5", "k#S258", "2500"},
        {"0.2310k", "", "231"}, {"1.5m", "", "0.0015"},    {">1.2G", "", ">1200000000"},
        {"12,5", "", "12,5"},   {"---", "", ""},           {"", "k", ""},
        {"<", "M", ""},         {"7.41", "#S258", "7.41"}, {"1.2.3", "k", "1.2.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainNumber(c.value, c.unit), c.plain) << c.value;
}

// Coded parts are joined with " / ". Plain text such as "AC G" reduces to its last word, and empty
// input gives "". With "#S302#S301" the first part comes out empty, giving " / 0 / 180".
TEST(PvAnalysisExport, RcdTypeCode) {
    const std::pair<const char*, const char*> cases[] = {
        {"#S316#S330", "G / 0"},
        {"#S317#S331#S333", "S / 180 / 180"},
        {"AC G", "G"},
        {"#S300 S", "S / 0"},
        {"", ""},
        {"#S302#S301", " / 0 / 180"},
    };
    for (const auto& [type, code] : cases)
        EXPECT_EQ(RcdTypeCode(type), code) << type;
}

// The name depends on the mode field of a function 66 line: mode 5 gives IV_Analyse.txt and mode 1
// gives Panel_Analyse.txt. Mode 2, and any other function, gives no name.
TEST(PvAnalysisExport, FileNameFollowsTheSelectedMeasurementsMode) {
    struct Case {
        std::string line;
        std::string_view name;
    };
    const Case cases[] = {{"F;66;5;0;1;2;3;4;", "IV_Analyse.txt"},
                          {"F;66;1;0;1;2;3;", "Panel_Analyse.txt"},
                          {"F;66;2;0;1;2;3;", ""},
                          {"F;51;0;0;1;0;231.4;", ""}};
    for (const Case& c : cases) {
        TStructItemData item;
        item.Type = item_type::kMeasurement;
        item.FpLines = {c.line};
        DocumentResults results;
        EXPECT_EQ(AnalysisFileName(item, results), c.name) << c.line;
    }
}

TEST(PvAnalysisExport, WriteFileCreatesTheFolderAndReportsWhatFails) {
    const auto bytes = ReadFileBytes(kData / "pv" / "pv_site.tsr");
    ASSERT_TRUE(bytes);
    StructureDocument document;
    ASSERT_TRUE(LoadDocument(document, *bytes));
    ResultTable table;
    ShowTable(table, document, document.Root());
    const auto folder = std::filesystem::temp_directory_path() / "tessaro_pv_export_test";
    std::filesystem::remove_all(folder);
    DocumentResults results;
    // Neither the temporary folder nor its "PV" subfolder exists yet; WriteAnalysisFile must
    // create both and return an empty message.
    const auto target = folder / "PV" / "IV_Analyse.txt";
    EXPECT_EQ(WriteAnalysisFile(document, table, results, English(), target), "");
    EXPECT_TRUE(ReadFileBytes(target).value_or("").starts_with("PV Tester?"));

    // A folder path that is a file cannot hold the export; the message says so.
    const auto blocked = folder / "file" / "IV_Analyse.txt";
    // A plain file named "file" is written where the target's folder should be, so the directory
    // cannot be created and a non-empty message must come back.
    ASSERT_EQ(WriteFileAtomically(folder / "file", "x"), "");
    EXPECT_NE(WriteAnalysisFile(document, table, results, English(), blocked), "");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessaro::pv
