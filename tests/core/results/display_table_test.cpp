#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/display_markup.h"
#include "core/results/document_pass.h"
#include "core/results/result_table.h"
#include "core/results/table_text.h"
#include "core/structure/item_types.h"

namespace tessaro::results {
namespace {

// A small language: keys not listed read as the key itself, coded texts as "T" + number.
ResultTexts TestTexts() {
    static const std::map<std::string, std::string, std::less<>> kTexts = {
        {"Funct_VOLT", "Voltage"},
        {"Funct_R-ISO", "Insulation"},
        {"Funct_Z-LINE", "Z line"},
        {"Funct_RCD-t", "RCD t"},
        {"Funct_RCD-Auto", "RCD auto"},
        {"System_7", "System"},
        {"Unit_SYS-IT", "IT"},
        {"text559", "Limit"},
        {"Quant_Isc", "Isc"},
        {"imOhm", "Ohm"},
        {"No_3", "No."},
        {"VisualFS_1", "the main earthing terminal is marked and can be reached"},
        {"Results_10", "Results"},
        {"Funct_CONT", "Continuity"},
        {"Quant_type", "Type"},
        {"imStep", "Step"},
    };
    static const std::map<int, std::string> kCoded = {
        {0, "no limit"}, {20, "FAIL"}, {22, "PASS"}, {23, "OK"}, {24, "CHECK"}, {304, "Zline"}};
    ResultTexts texts;
    texts.textOf = [](std::string_view key) {
        const auto it = kTexts.find(key);
        return it == kTexts.end() ? std::string(key) : it->second;
    };
    texts.codedText = [](int row) {
        const auto it = kCoded.find(row);
        return it == kCoded.end() ? std::string() : it->second;
    };
    return texts;
}

std::vector<std::string> LinesOf(std::string_view functionLine, std::string_view region = {}) {
    DocumentResults results;
    results.Decode(functionLine, 2);
    const ResultTexts texts = TestTexts();
    DisplayContext context;
    context.texts = &texts;
    context.region = region;
    LineList lines;
    GenerateDisplayLines(results.Data(), context, lines);
    return lines.ToStrings();
}

// ---- markup ----

TEST(DisplayMarkup, CodesSetTypeLevelAndRunProperties) {
    const ResultTexts texts = TestTexts();
    const ParsedLine line = ParseDisplayLine("X#PR#L2Z: 0.35 #S258#CR#FB#AR#K020", texts, true);
    EXPECT_EQ(line.prop.LineType, "R");
    EXPECT_EQ(line.prop.Level, 2);
    ASSERT_EQ(line.runs.size(), 3u);
    EXPECT_EQ(line.runs[0].style.Text, "Z: 0.35 ");
    EXPECT_EQ(line.runs[1].symbol, 258);
    EXPECT_EQ(line.runs[1].style.Text, "Ohm");
    EXPECT_EQ(line.runs[1].style.Charset, 161);
    EXPECT_EQ(line.runs[2].style.Text, "FAIL");
    EXPECT_EQ(line.runs[2].style.Color, kColorRed);
    EXPECT_EQ(line.runs[2].style.Align, 1);
    EXPECT_EQ(line.runs[2].style.FontStyle, static_cast<std::uint8_t>(TFontStyle::Bold));
}

TEST(DisplayMarkup, LiteralHashFontSizeAndUnknownCodes) {
    const ResultTexts texts = TestTexts();
    const ParsedLine line = ParseDisplayLine("X#PRa##b#HCc#S999d#Zx\x01\xFF", texts, true);
    ASSERT_EQ(line.runs.size(), 2u);
    EXPECT_EQ(line.runs[0].style.Text, "a#b");
    EXPECT_EQ(line.runs[1].style.FontSize, 12);
    EXPECT_EQ(line.runs[1].style.Text, "cdx");  // an unknown code drops only "#" and its letter
}

TEST(DisplayMarkup, NotADisplayLine) {
    EXPECT_FALSE(ParseDisplayLine("A;1;2;", TestTexts(), true).isDisplayLine);
    EXPECT_FALSE(ReadLineHead("").isDisplayLine);
    const LineHead head = ReadLineHead("X#PL#L3Limit: 1");
    EXPECT_EQ(head.type, 'L');
    EXPECT_EQ(head.level, 3);
}

TEST(DisplayMarkup, SymbolClipboardTexts) {
    const ResultTexts texts = TestTexts();
    struct Case {
        int code;
        std::string text;
    };
    const Case cases[] = {{258, "Ohm"},
                          {270, ">="},
                          {272, "_"},
                          {274, "rho"},
                          {275, "phi_"},
                          {276, "eta"},
                          {277, "x 1/2"},
                          {304, "AC x 1/2 0\xB0"},
                          {315, "A x 5 180\xB0"},
                          {320, "Step"},
                          {323, "B"},
                          {329, "B x 5 neg"},
                          {348, " "},
                          {380, "B pos"},
                          {999, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(SymbolClipText(c.code, texts), c.text) << c.code;
}

// Export and painting read line after line into one ParsedLine: each line must read as it
// does on its own, with nothing left over from a longer or differently styled line before.
TEST(DisplayMarkup, ALineReadIntoAUsedParsedLineReadsAsOnItsOwn) {
    const ResultTexts texts = TestTexts();
    const auto runText = [](const ParsedLine& line) {
        std::string all;
        for (const DisplayRun& run : line.runs) {
            const TResultText& s = run.style;
            all += s.Text + "|" + std::to_string(run.symbol) + "," + std::to_string(s.Color) + "," +
                   std::to_string(s.Charset) + "," + std::to_string(s.FontStyle) + "," +
                   std::to_string(s.FontSize) + "," + std::to_string(s.Align) + ";";
        }
        return all + "/" + line.prop.LineType + std::to_string(line.prop.Level) + "/" + line.plain +
               (line.isDisplayLine ? "" : "/not");
    };
    ParsedLine used;
    for (const std::string_view line :
         {"X#PR#L2Z: 0.35 #S258#CR#FB#AR#K020", "X#S258#HCafter", "X#PLplain text", "A;1;2;",
          "X#PRa##b#HCc#S999d#Zx\x01\xFF", "X#PV"}) {
        ParseDisplayLine(line, texts, true, used);
        EXPECT_EQ(runText(used), runText(ParseDisplayLine(line, texts, true))) << line;
    }
}

TEST(DisplayMarkup, TextCodesThatNameThemselvesEnd) {
    ResultTexts texts = TestTexts();
    texts.codedText = [](int) { return std::string("x#K001"); };
    const ParsedLine line = ParseDisplayLine("X#PR#K001", texts, true);
    EXPECT_EQ(line.runs.at(0).style.Text, "xxxx");
}

// ---- joining rule ----

TEST(JoiningRule, Cases) {
    struct Case {
        std::string s, t, joined;
    };
    const Case cases[] = {{"", "Abc", "Abc"},
                          {"ab", "abX", "abX"},
                          {"xab", "abY", "xabY"},
                          {"R: 1 k", "kOhm", "R: 1 kOhm"},
                          {"U: 1 V", "Vx", "U: 1 Vx"},
                          {"Type F", "AC", "Type FC"},
                          {"Type F ", "AC", "Type F C"},
                          {"x A ", "AC 0", "x A C 0"},
                          {"Z: 1 ", "Ohm", "Z: 1 Ohm"},
                          {"B", "A", "BA"}};
    for (const Case& c : cases) {
        std::string s = c.s;
        JoinRunText(s, c.t);
        EXPECT_EQ(s, c.joined) << "'" << c.s << "' + '" << c.t << "'";
    }
}

TEST(JoiningRule, StatusMarkAfterColourChangeIsKept) {
    const ResultTexts texts = TestTexts();
    EXPECT_EQ(LineText("X#PR#L1Voltage#Cb#AR#K023", texts), "Voltage      OK");
    EXPECT_EQ(LineText("X#PVObj / Meas#Cb#AR#K020", texts), "Obj / Meas      FAIL");
}

TEST(JoiningRule, SymbolsGiveTheirClipboardText) {
    const ResultTexts texts = TestTexts();
    struct Case {
        std::string line, text;
    };
    const Case cases[] = {
        // rho, phi and eta are spelt out, and the line goes on after them.
        {"X#PR#L2#S274: 12.0 Ohmm", "rho: 12.0 Ohmm"},
        {"X#PR#L1T308 #S274#Cb#AR#K023", "T308 rho      OK"},
        {"X#PR#L2x #S276: 95 %", "x eta: 95 %"},
        // Unknown symbols go on without a text.
        {"X#PR#L2t#S308: 20 ms", "tAC x 1 0\xB0: 20 ms"},
        {"X#PR#L2a#S999b", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineText(c.line, texts), c.text) << c.line;
}

// ---- display lines ----

TEST(DisplayLines, VoltageCode51) {
    EXPECT_EQ(
        LinesOf("F;51;0;2;1;0;231.4;230.9;0.5;50.0;"),
        (std::vector<std::string>{"X#PR#L1Voltage", "X#PR#L2Uln: 231.4V", "X#PR#L2Ulpe: 230.9V",
                                  "X#PR#L2Unpe: 0.5V", "X#PR#L2f: 50.0Hz"}));
    // Earthing system IT renames the pairs; code 51 writes no system line.
    EXPECT_EQ(LinesOf("F;51;0;0;2;0;400;230;231;50;"),
              (std::vector<std::string>{"X#PR#L1Voltage", "X#PR#L2U12: 400V", "X#PR#L2U1pe: 230V",
                                        "X#PR#L2U2pe: 231V", "X#PR#L2f: 50Hz"}));
}

TEST(DisplayLines, StatusMarks) {
    // Code 55 maps status fields "0".."3" to 0, 5, 1, 2.
    struct Case {
        std::string status;
        std::string mark;
    };
    const Case cases[] = {
        {"0", "#Cb#AR#K023"}, {"1", "#Cb#AR#K000"}, {"2", "#CR#AR#K020"}, {"3", "#CR#AR#K024"}};
    for (const Case& c : cases) {
        const auto lines = LinesOf("F;55;1;" + c.status + ";500;1.00M;>199.9M;512;");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "X#PR#L1Insulation L/E" + c.mark) << c.status;
    }
}

TEST(DisplayLines, InsulationShowsResistanceWithTestVoltage) {
    const auto lines = LinesOf("F;55;1;2;500;1.00M;>199.9M;512;");
    EXPECT_EQ(lines, (std::vector<std::string>{"X#PR#L1Insulation L/E#CR#AR#K020",
                                               "X#PR#L2R: >199.9M#S258  Um: 512V",
                                               "X#PL#L3Uiso: 500V", "X#PL#L3Limit: 1.00M#S258"}));
}

TEST(DisplayLines, OlderCodeWithSystemItShowsSystemLine) {
    const auto lines = LinesOf("F;1;0;0;2;230.1;229.8;0.4;;;;50.0;");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "X#PR#L3System IT");
}

// The level of a line decides at which detail it shows; each row names a line by its label.
TEST(DisplayLines, FamilyLinesStandAtTheirLevels) {
    struct Case {
        std::string title;
        std::string line;
        int protocolVersion;
        std::string label;
        std::string prefix;  // "" when the line must not be written
    };
    const Case cases[] = {
        {"RCD trip time", "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;", 1, "t: ", "X#PR#L2"},
        {"RCD trip time: contact voltage is a side value",
         "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;", 1, "Uc: ", "X#PR#L3"},
        {"RCD trip time: rated current", "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;", 1,
         "Idn: ", "X#PR#L3"},
        {"RCD sequence: contact voltage is a side value",
         "F;54;3;0;30m;AC;50;20ms;22ms;8ms;9ms;150ms;155ms;21m;22m;1.1;", 1, "Uc: ", "X#PR#L3"},
        {"RCD contact voltage: the measured value", "F;54;4;2;30m;A;50;1.3;12;---;x;", 1,
         "Uc: ", "X#PR#L2"},
        {"RCD contact voltage: loop resistance", "F;54;4;2;30m;A;50;1.3;12;---;x;", 1,
         "Rl: ", "X#PR#L3"},
        {"earth resistance", "F;8;0;0;10;2.5;1.2k;3.4k;1;", 1, "R: ", "X#PR#L2"},
        {"earth resistance: probe Rc", "F;8;0;0;10;2.5;1.2k;3.4k;1;", 1, "Rc: ", "X#PR#L3"},
        {"earth resistance: probe Rp", "F;8;0;0;10;2.5;1.2k;3.4k;1;", 1, "Rp: ", "X#PR#L3"},
        {"earth variant: Re", "F;8;1;0;10;2.5;1.1;1.2k;3.4k;", 1, "Re: ", "X#PR#L3"},
        {"insulation: resistance", "F;55;1;2;500;1.00M;>199.9M;512;", 2, "R: ", "X#PR#L2"},
        {"insulation: test voltage", "F;55;1;2;500;1.00M;>199.9M;512;", 2, "Uiso: ", "X#PL#L3"},
        {"continuity", "F;56;1;0;2.00;0.21;0.20;0.22;", 2, "R: ", "X#PR#L2"},
        {"continuity: polarity", "F;56;1;0;2.00;0.21;0.20;0.22;", 2, "R+: ", "X#PR#L3"},
    };
    const ResultTexts texts = TestTexts();
    for (const Case& c : cases) {
        DocumentResults results;
        results.Decode(c.line, c.protocolVersion);
        DisplayContext context;
        context.texts = &texts;
        LineList generated;
        GenerateDisplayLines(results.Data(), context, generated);
        const std::vector<std::string> lines = generated.ToStrings();
        std::string found;
        for (const std::string& line : lines) {
            if (line.size() > 7 && line.compare(7, c.label.size(), c.label) == 0) found = line;
        }
        EXPECT_EQ(found.substr(0, 7), c.prefix)
            << c.title << ": " << ::testing::PrintToString(lines);
    }
}

// ---- table state and text form ----

struct Fixture {
    StructureDocument document;
    StructureNode* object = nullptr;
    StructureNode* block = nullptr;
    StructureNode* fuse = nullptr;
    ResultTexts texts = TestTexts();

    static TStructItemData Item(int id, int type, std::string name) {
        TStructItemData data;
        data.ID = id;
        data.Type = type;
        data.Name = std::move(name);
        return data;
    }
    StructureNode& Measurement(StructureNode& parent, int id, std::vector<std::string> fp,
                               std::string date) {
        TStructItemData data = Item(id, 23, "Meas " + std::to_string(id));
        data.FpLines = LineList(fp);
        data.ResultLines = {date, "X#PNhidden"};
        data.ProtVer = 2;
        return document.InsertChild(parent, std::move(data));
    }

    Fixture() {
        StructureNode& root = document.CreateRoot(Item(0, 0, "All"));
        object = &document.InsertChild(root, Item(1, 1, "Obj"));
        block = &document.InsertChild(*object, Item(2, 2, "Dist"));
        fuse = &document.InsertChild(*block, Item(3, 5, "F1"));
        Measurement(*fuse, 4,
                    {"F;51;0;0;1;0;231.4;230.9;0.5;50.0;", "F;55;1;2;500;1.00M;>199.9M;512;"},
                    "X#PD12.03.2024  10:15");
        // Measurements after the structure children, as downloads put them.
        Measurement(*block, 5, {"F;51;0;0;1;0;230.0;229.0;1.0;50.0;"}, "X#PD13.03.2024  09:00");
        context.texts = &texts;
        PrepareDocumentResults(document, results);
    }

    // Builds the table as a window does: the display lines of the shown items are made then.
    void Show(ResultTable& table, StructureNode* node, TableOptions options) {
        DisplayLineMaker lines(results, context);
        table.Build(document, node, options, lines);
    }
    // The fuse's measurement made an inspection, whose texts wrap at the column width, shown
    // in a table of the fuse.
    TStructItemData& ShowInspection(ResultTable& table) {
        TStructItemData& item = fuse->Child(0).data;
        item.FpLines = {"F;22;0;0;1;11;"};
        PrepareDocumentResults(document, results);
        Show(table, fuse, {true, DetailLevel::Full});
        return item;
    }
    // Display lines for a column narrow enough to wrap the inspection texts more.
    DisplayLineMaker NarrowLines() const {
        DisplayContext narrow = context;
        narrow.resultColumnWidth = kInspectionMargin + 80;
        return DisplayLineMaker(results, narrow);
    }
    LineList ShownLines(const TStructItemData& item) {
        LineList lines;
        DisplayLineMaker(results, context).ResultLinesOf(item, lines);
        return lines;
    }

    DocumentResults results;
    DisplayContext context;
};

// The group row's path: names from the top item down, " / " between them, "#" doubled; an
// empty name at the top adds no separator (it is joined as the names are). Chains deeper than
// the usual are gathered too.
TEST(ResultTable, PathTextOfChains) {
    struct Case {
        std::vector<std::string> names;  // from the top item down
        std::string path;
    };
    std::vector<std::string> deep;
    std::string deepPath;
    for (int k = 0; k < 40; ++k) {
        deep.push_back("L" + std::to_string(k));
        deepPath += (k == 0 ? "" : " / ") + deep.back();
    }
    const Case cases[] = {
        {{"Obj", "Dist", "F1", "Meas"}, "Obj / Dist / F1 / Meas"},
        {{"A#1", "B##"}, "A##1 / B####"},
        {{"", "x"}, "x"},
        {{"a", "", "x"}, "a /  / x"},
        {{"only"}, "only"},
        {deep, deepPath},
    };
    for (const Case& c : cases) {
        StructureDocument document;
        StructureNode* node = &document.CreateRoot(Fixture::Item(0, 0, "All"));
        int id = 1;
        for (const std::string& name : c.names)
            node = &document.InsertChild(*node, Fixture::Item(id++, 1, name));
        EXPECT_EQ(ResultTable::PathText(*node), c.path);
    }
}

TEST(ResultTable, SubItemsInTreeOrderWithGroupRows) {
    Fixture f;
    ResultTable table;
    f.Show(table, f.object, {true, DetailLevel::Full});
    // Meas 4: group + 2 measurements; Meas 5: group + 1.
    EXPECT_EQ(table.ShownItemCount(), 2);
    EXPECT_EQ(table.RowCount(), 1 + 3 + 2);
    const auto* m4 = &f.fuse->Child(0);
    const auto* m5 = &f.block->Child(1);
    EXPECT_EQ(m4->data.TableRow, 1);
    EXPECT_EQ(m5->data.TableRow, 4);
    EXPECT_EQ(m4->data.SubResultCount, 2);
    // The fuse's first measurement opens the block's group; a block's own first measurement
    // always opens a group.
    EXPECT_EQ(m4->data.TableHeaderRow, 1);
    EXPECT_EQ(m5->data.TableHeaderRow, 1);
    EXPECT_EQ(m5->data.TableSubHeaderRow, 0);

    const auto group = table.RowLines(1);
    ASSERT_EQ(group.size(), 4u);
    EXPECT_EQ(group[0], "X#PC2");
    EXPECT_EQ(group[1], "X#PS1");
    EXPECT_EQ(group[2], "X#PVObj / Dist / F1 / Meas 4#Cb#AR#K020");
    EXPECT_EQ(group[3], "X#PD12.03.2024  10:15");
    EXPECT_EQ(table.RowLines(4)[0], "X#PC2");
    EXPECT_EQ(table.RowLines(4)[1], "X#PS2");
    EXPECT_EQ(table.RowLines(2)[0], "X#PC1");
    EXPECT_EQ(table.RowLines(3)[0], "X#PC0");
    EXPECT_EQ(table.SpaceOf(1).textLines, 2);
    EXPECT_EQ(table.SpaceOf(2).textLines, 5);  // title, Uln, Ulpe, Unpe, f
}

TEST(ResultTable, GroupRowMarkFollowsTheParentsVerdict) {
    struct Case {
        std::uint8_t verdict;
        std::string groupLine;
    };
    const Case cases[] = {
        {0, "X#PVObj / Dist / F1 / Meas 4#Cb#AR#K023"},
        {1, "X#PVObj / Dist / F1 / Meas 4#Cb#AR#K020"},
        {7, "X#PVObj / Dist / F1 / Meas 4#Cb#AR#K022"},
        {2, "X#PVObj / Dist / F1 / Meas 4"},
        {3, "X#PVObj / Dist / F1 / Meas 4"},
        {5, "X#PVObj / Dist / F1 / Meas 4"},
    };
    Fixture f;
    ResultTable table;
    f.Show(table, f.fuse, {true, DetailLevel::Full});
    for (const Case& c : cases) {
        f.fuse->data.Verdict = c.verdict;
        EXPECT_EQ(table.RowLines(1)[2], c.groupLine) << int(c.verdict);
    }
}

TEST(ResultTable, WithoutSubItemsOnlyDirectMeasurementsAndHiddenItemsKeepNoRow) {
    Fixture f;
    ResultTable table;
    f.Show(table, f.block, {false, DetailLevel::Full});
    EXPECT_EQ(table.ShownItemCount(), 1);
    EXPECT_EQ(f.fuse->Child(0).data.TableRow, 0);
    EXPECT_EQ(f.fuse->Child(0).data.TableVisible, 0);
    EXPECT_EQ(f.block->Child(1).data.TableRow, 1);
    // The group number counts shown items only.
    EXPECT_EQ(table.RowLines(1)[1], "X#PS1");
}

TEST(ResultTable, LevelsFilterLinesAndLowKeepsOneRow) {
    Fixture f;
    ResultTable table;
    f.Show(table, f.fuse, {true, DetailLevel::Medium});
    EXPECT_EQ(table.SpaceOf(3).textLines, 2);  // insulation title and R; limits are level 3
    f.Show(table, f.fuse, {true, DetailLevel::Low});
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.SpaceOf(2).textLines, 2);  // the two titles
    const std::string text = CopyText(table, 1, 2, true, true, f.texts);
    EXPECT_EQ(text,
              "1\tObj / Dist / F1 / Meas 4      FAIL\r\n"
              "\t12.03.2024  10:15\r\n"
              "\tVoltage\r\n"
              "\tInsulation L/E      FAIL");
}

TEST(ResultTable, EmptySelectionAndNoMeasurements) {
    Fixture f;
    ResultTable table;
    f.Show(table, nullptr, {});
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_TRUE(table.RowLines(1).empty());
    EXPECT_EQ(ExportBytes(table, {}, f.texts), "");
}

TEST(TableText, CopyIndentsByLevelAndCopiesOnlyChosenColumns) {
    Fixture f;
    ResultTable table;
    f.Show(table, f.fuse, {true, DetailLevel::Full});
    EXPECT_EQ(CopyText(table, 3, 3, true, true, f.texts),
              "\tInsulation L/E      FAIL\r\n"
              "\t  R: >199.9MOhm  Um: 512V\r\n"
              "\t    Uiso: 500V\r\n"
              "\t    Limit: 1.00MOhm");
    EXPECT_EQ(CopyText(table, 1, 1, false, true, f.texts),
              "Obj / Dist / F1 / Meas 4      FAIL\r\n12.03.2024  10:15");
    EXPECT_EQ(CopyText(table, 1, 1, true, false, f.texts), "1");
}

TEST(TableText, ExportDelimitersAndLineEnds) {
    Fixture f;
    ResultTable table;
    f.Show(table, f.block, {false, DetailLevel::Low});
    const std::string body[] = {"No.", "Results",           "1", "Obj / Dist / Meas 5      OK",
                                "",    "13.03.2024  09:00", "",  "Voltage"};
    struct Case {
        ExportDelimiter delimiter;
        ExportLineEnd lineEnd;
        std::string d, e;
    };
    const Case cases[] = {{ExportDelimiter::Tab, ExportLineEnd::CrLf, "\t", "\r\n"},
                          {ExportDelimiter::Semicolon, ExportLineEnd::Lf, ";", "\n"},
                          {ExportDelimiter::Semicolon, ExportLineEnd::Cr, ";", "\r"}};
    for (const Case& c : cases) {
        std::string expected;
        for (int row = 0; row < 4; ++row) {
            expected += body[row * 2] + c.d + body[row * 2 + 1];
            if (row < 3) expected += c.e;
        }
        EXPECT_EQ(ExportBytes(table, {c.delimiter, c.lineEnd}, f.texts), expected);
    }
}

TEST(DocumentPass, ItemsKeepTheirStoredLinesAndTheTableShowsTheMadeOnesAfterThem) {
    Fixture f;
    TStructItemData& item = f.fuse->Child(0).data;
    const auto before = item.ResultLines;
    PrepareDocumentResults(f.document, f.results);
    EXPECT_EQ(item.ResultLines, before);
    const LineList shown = f.ShownLines(item);
    ASSERT_GT(shown.size(), 2u);
    EXPECT_EQ(shown[0], "X#PD12.03.2024  10:15");
    EXPECT_EQ(shown[1], "X#PNhidden");
    EXPECT_EQ(shown[2], "X#PR#L1Voltage");
    // A structure item has no display lines of its own.
    EXPECT_EQ(f.ShownLines(f.fuse->data), f.fuse->data.ResultLines);
}

// Older documents kept the display lines of items without function lines: nothing can make
// them again, so they must stay, however often the results are prepared.
TEST(DocumentPass, StoredDisplayLinesOfAnItemWithoutFunctionLinesStay) {
    Fixture f;
    TStructItemData& item = f.fuse->Child(0).data;
    item.FpLines.clear();
    item.ResultLines = {"X#PD01.02.2020  08:00",
                        "X#PR#L1Voltage",
                        "X#PR#L2Uln: 230V",
                        "X#PL#L3Limit: 1M",
                        "X#PNhidden",
                        "X#PVold group",
                        "X#PC2"};
    const auto stored = item.ResultLines;
    for (int pass = 0; pass < 2; ++pass) {
        PrepareDocumentResults(f.document, f.results);
        EXPECT_EQ(item.ResultLines, stored) << pass;
    }
    EXPECT_EQ(f.ShownLines(item), stored);
    ResultTable table;
    f.Show(table, f.fuse, {true, DetailLevel::Full});
    EXPECT_EQ(item.SubResultCount, 1);
    EXPECT_FALSE(table.Rewrap(DisplayLineMaker(f.results, f.context)));
}

// The room of each row at each level: a header line inside a measurement row takes none there
// (the group row shows it), charts count apart, and Medium leaves the curves out.
TEST(ResultTable, RowRoomAtEachLevel) {
    Fixture f;
    TStructItemData& item = f.fuse->Child(0).data;
    item.FpLines.clear();
    item.ResultLines = {"X#PR#L1Voltage", "X#PD01.02.2020  08:00", "X#PR#L2Uln: 230V",
                        "X#PL#L3Limit: 1M", "X#PU1;2;3"};
    const struct {
        DetailLevel level;
        RowSpace group, row;
    } cases[] = {{DetailLevel::Full, {2, 0}, {3, 1}},
                 {DetailLevel::Medium, {2, 0}, {2, 0}},
                 {DetailLevel::Low, {2, 0}, {1, 0}}};
    for (const auto& c : cases) {
        ResultTable table;
        f.Show(table, f.fuse, {true, c.level});
        ASSERT_EQ(table.RowCount(), 3) << int(c.level);
        EXPECT_EQ(table.SpaceOf(1).textLines, c.group.textLines) << int(c.level);
        EXPECT_EQ(table.SpaceOf(2).textLines, c.row.textLines) << int(c.level);
        EXPECT_EQ(table.SpaceOf(2).charts, c.row.charts) << int(c.level);
    }
}

// A stored line that reads like a made one stays in front of the made ones, every time.
TEST(DocumentPass, AStoredLineThatLooksMadeStaysInFront) {
    Fixture f;
    TStructItemData& item = f.fuse->Child(0).data;
    item.ResultLines = {"X#PD12.03.2024  10:15", "X#PR#L3stored note"};
    const LineList once = f.ShownLines(item);
    EXPECT_EQ(f.ShownLines(item), once);
    ASSERT_GT(once.size(), 2u);
    EXPECT_EQ(once[1], "X#PR#L3stored note");
    EXPECT_EQ(once[2], "X#PR#L1Voltage");
}

// Insulation testers get an empty header from the generator; a dated header the file carried
// stays in front of it and is what the group row shows.
TEST(DocumentPass, InsulationTesterKeepsItsDatedHeader) {
    for (const char* code : {"201", "202", "204", "206", "207"}) {
        Fixture f;
        TStructItemData& item = f.fuse->Child(0).data;
        item.FpLines = {std::string("F;") + code + ";0;1;1.2G;1000;1;1;1;1;1;x;a;b;"};
        item.ResultLines = {"X#PD12.03.2024  10:15", "X#PNhidden"};
        PrepareDocumentResults(f.document, f.results);
        const LineList shown = f.ShownLines(item);
        ASSERT_GE(shown.size(), 3u) << code;
        EXPECT_EQ(shown[0], "X#PD12.03.2024  10:15") << code;
        EXPECT_EQ(shown[2], "X#PD  ") << code;
        ResultTable table;
        f.Show(table, f.fuse, {true, DetailLevel::Full});
        EXPECT_EQ(table.RowLines(1).back(), "X#PD12.03.2024  10:15") << code;
        EXPECT_EQ(ResultLinesToSave(item.FpLines, shown),
                  (std::vector<std::string>{"X#PD12.03.2024  10:15", "X#PNhidden"}))
            << code;
    }
}

// The table makes a row's lines when the row is read, keeping those of the last item: rows
// read in any order must show their own item's lines.
TEST(ResultTable, EveryRowShowsItsOwnItemsLinesInAnyOrder) {
    Fixture f;
    constexpr int kFirst = 100000, kCount = 500;
    for (int id = kFirst; id < kFirst + kCount; ++id) {
        TStructItemData item = f.fuse->Child(0).data;
        item.ID = id;
        item.FpLines = {"F;51;0;0;1;0;" + std::to_string(id) + ";230.9;0.5;50.0;"};
        f.document.InsertChild(*f.fuse, std::move(item));
    }
    PrepareDocumentResults(f.document, f.results);
    ResultTable table;
    f.Show(table, f.fuse, {true, DetailLevel::Full});
    ASSERT_EQ(table.ShownItemCount(), 1 + kCount);
    const std::vector<std::string> firstRow = table.RowLines(2);
    for (std::size_t i = f.fuse->ChildCount() - 1; i > 0; --i) {
        const StructureNode& item = f.fuse->Child(i);
        const std::vector<std::string> row = table.RowLines(item.data.TableRow + 1);
        const std::string value = std::to_string(item.data.ID);
        ASSERT_TRUE(std::any_of(
            row.begin(), row.end(),
            [&](const std::string& line) { return line.find(value) != std::string::npos; }))
            << value << ": " << ::testing::PrintToString(row);
        ASSERT_EQ(table.FirstResultLine(item), "X#PD12.03.2024  10:15");
        ASSERT_EQ(table.RowLines(2), firstRow);
    }
}

// The table's rows take the room the layout made while reading says, and the lines it makes
// for them match: a layout made with the same texts and width equals the table's count, and
// lines a layout kept are the lines the table would make.
TEST(ResultTable, LayoutsMadeWhileReadingGiveTheSameTable) {
    for (const KeepDisplayLines keep : {KeepDisplayLines::No, KeepDisplayLines::Yes}) {
        SCOPED_TRACE(keep == KeepDisplayLines::Yes ? "lines kept" : "lines let go");
        Fixture f;
        ResultTable lazy;
        f.Show(lazy, f.object, {true, DetailLevel::Full});
        std::vector<RowSpace> spaces;
        for (std::int32_t row = 1; row < lazy.RowCount(); ++row)
            spaces.push_back(lazy.SpaceOf(row));
        ForEachInSubtree(*f.document.Root(), [&](StructureNode& node) {
            if (IsMeasurementType(node.data.Type))
                JudgeAndLayOut(node.data, f.results, f.context, keep);
        });
        ResultTable laidOut;
        f.Show(laidOut, f.object, {true, DetailLevel::Full});
        ASSERT_EQ(laidOut.RowCount(), lazy.RowCount());
        for (std::int32_t row = 1; row < laidOut.RowCount(); ++row) {
            EXPECT_EQ(laidOut.SpaceOf(row).textLines,
                      spaces[static_cast<std::size_t>(row - 1)].textLines);
            EXPECT_EQ(laidOut.RowLines(row), lazy.RowLines(row));
        }
    }
}

// Kept lines are shown only at the column width their wrapped texts were fitted to; at another
// width the table makes the lines again. (The function lines are taken away after keeping, so
// that the rows tell kept lines from lines made anew.)
TEST(ResultTable, KeptLinesAreShownOnlyAtTheirWidth) {
    Fixture f;
    ResultTable table;
    TStructItemData& item = f.ShowInspection(table);
    const std::vector<std::string> madeLines = table.RowLines(2);
    ASSERT_GT(madeLines.size(), 1u);

    JudgeAndLayOut(item, f.results, f.context, KeepDisplayLines::Yes);
    ASSERT_TRUE(item.Layout.KeepsLines());
    item.FpLines = {};
    f.Show(table, f.fuse, {true, DetailLevel::Full});
    EXPECT_EQ(table.RowLines(2), madeLines);

    table.Build(f.document, f.fuse, {true, DetailLevel::Full}, f.NarrowLines());
    // Made again from no function lines, the item has only its group row.
    EXPECT_EQ(table.ShownItemCount(), 1);
    EXPECT_EQ(table.RowCount(), 2);
}

// Inspection texts wrap at the column width; a narrower column that takes more lines asks for
// the table to be built again, the same width does not.
TEST(ResultTable, ANarrowerColumnThatWrapsMoreAsksForANewTable) {
    Fixture f;
    ResultTable table;
    f.ShowInspection(table);
    const std::int32_t wideRows = table.SpaceOf(2).textLines;
    EXPECT_FALSE(table.Rewrap(DisplayLineMaker(f.results, f.context)));
    EXPECT_TRUE(table.Rewrap(f.NarrowLines()));
    // Built again, the row takes the room of the narrower lines and shows them.
    table.Build(f.document, f.fuse, {true, DetailLevel::Full}, f.NarrowLines());
    EXPECT_GT(table.SpaceOf(2).textLines, wideRows);
    EXPECT_EQ(static_cast<std::int32_t>(table.RowLines(2).size()) - 1, table.SpaceOf(2).textLines);
    // A table built with the first width fits the texts to it again.
    f.Show(table, f.fuse, {true, DetailLevel::Full});
    EXPECT_EQ(table.SpaceOf(2).textLines, wideRows);
}

TEST(DocumentPass, VerdictsClimbToTheFuse) {
    Fixture f;
    EXPECT_EQ(f.fuse->Child(0).data.Verdict, 1);
    EXPECT_EQ(f.fuse->data.Verdict, 1);
}

TEST(InspectionWrap, LongTextIsWrappedWithContinuationPrefix) {
    const FixedPitchMeasure measure;
    const auto lines =
        WrapDisplayLine("X#PR#L2#FB", "one two three four five", 80, measure, true, 10);
    EXPECT_EQ(lines, (std::vector<std::string>{"X#PR#L2#FBone two", "X#PR#L2   #FBthree four",
                                               "X#PR#L2   #FBfive"}));
}

}  // namespace
}  // namespace tessaro::results
