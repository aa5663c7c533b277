#include "core/pv/analysis_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/structure/item_types.h"
#include "pv_test_support.h"

namespace tessaro::pv {
namespace {

using namespace tessaro::pv::test;
using results::DocumentResults;
using results::ResultTable;
using results::TableOptions;

struct Item {
    int id, pid;
    std::string name;
    int type;
    std::vector<std::string> lines;  // function lines; a measurement gets a date line too
};

std::string DocumentText(const std::vector<Item>& items) {
    std::string text =
        "Version: 7\r\nCodePage: 1252\r\n\r\n$InstrumentData%\r\n2: PV Tester\r\n3: VX 07\r\n"
        "7: 0815\r\n------\r\n\r\n$HeaderOperator%\r\n------\r\n\r\n$HeaderInstrData%\r\n------"
        "\r\n\r\n$EndTableData%\r\n0\r\n0\r\n0\r\n------\r\n\r\n$ReportComments%\r\n------\r\n\r\n"
        "$StructureItems%\r\n";
    for (const Item& item : items) {
        text += "ID: " + std::to_string(item.id) + "\r\nPID: " + std::to_string(item.pid) +
                "\r\nBID: -1\r\nName: " + item.name + "\r\nType: " + std::to_string(item.type) +
                "\r\n";
        if (!item.lines.empty()) text += "ProtVer: 2\r\nResText: D;14;03;2026;11;05;\r\n";
        for (const std::string& line : item.lines)
            text += "FP_String: " + line + "\r\n";
        text += "----------" + std::to_string(item.id) + "\r\n";
    }
    return text;
}

// The export of the measurements shown for the selected item (the root when none).
std::string Export(StructureDocument& document, int selectedId = -1, bool subItems = true) {
    StructureNode* selected = selectedId < 0 ? document.Root() : document.FindById(selectedId);
    ResultTable table;
    TableOptions options;
    options.subItems = subItems;
    ShowTable(table, document, selected, options);
    DocumentResults results({}, results::UnitTexts::FromLanguage(English()));
    std::string out;
    WriteAnalysis(document, table, results, English(), {}, [&out](std::string_view piece) {
        out += piece;
        return true;
    });
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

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
    ASSERT_EQ(lines.size(), 6u) << "header, the curve, three panel lines, the supply";
    for (const std::string& line : lines) {
        EXPECT_EQ(Cells(line), Cells(lines.front())) << line;
        EXPECT_TRUE(line.ends_with("\t"));
    }
    EXPECT_TRUE(lines[0].starts_with("PV Tester?VX 07?07001234\tDate/Time\t"));
    EXPECT_TRUE(lines[1].starts_with("Object1\\Block2\\Hall 1,2\t14,03,2026  11:20\t"));
    for (int row : {2, 3, 4})
        EXPECT_TRUE(lines[row].starts_with("Object1\\Block2\t14,03,2026"));
    EXPECT_TRUE(lines[5].starts_with("\t13,03,2026  09:00\t231,4\t")) << "below the root";
    EXPECT_NE(lines[0].find('.'), std::string::npos) << "the header keeps its points";
}

TEST(PvAnalysisExport, NoShownMeasurementGivesAnEmptyFile) {
    StructureDocument document;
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
    const auto lines = Lines(Export(document, 1, false));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with("Object1\t14,03,2026  11:05\t229,0\t50,0\t")) << lines[1];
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
    EXPECT_EQ(lines[0].find("Uh2"), std::string::npos) << "the last line's count, 2, wins";
    for (const std::string& line : lines)
        EXPECT_EQ(Cells(line), Cells(lines[0])) << line;
}

// A line holds no more harmonic orders than it has fields: a wild count gives no more cells
// than the line's values fill, however many it claims.
TEST(PvAnalysisExport, AHostileHarmonicCountGivesOnlyTheCellsTheLineHolds) {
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
    const auto target = folder / "PV" / "IV_Analyse.txt";
    EXPECT_EQ(WriteAnalysisFile(document, table, results, English(), target), "");
    EXPECT_TRUE(ReadFileBytes(target).value_or("").starts_with("PV Tester?"));

    // A folder path that is a file cannot hold the export; the message says so.
    const auto blocked = folder / "file" / "IV_Analyse.txt";
    ASSERT_EQ(WriteFileAtomically(folder / "file", "x"), "");
    EXPECT_NE(WriteAnalysisFile(document, table, results, English(), blocked), "");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessaro::pv
