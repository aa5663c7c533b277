/*
 * Builds LightReport pages from a site document made by report_fixture and measures them with
 * FixedMetrics. Texts() maps two keys to words and wraps every other key in angle brackets, so a
 * test can find a printed caption by its key. Built keeps a document together with the ResultTable
 * shown for its root. Each test builds a report and then walks the boxes of BuildPage for one or
 * more pages. The tests cover row order and placement against the footer, comments, an oversized
 * footer, an empty table, the width of the number column, detail levels, the header block and the
 * fallback for instrument data.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/reports/light_report.h"
#include "fixed_metrics.h"
#include "report_fixture.h"

namespace tessaro::reports {
namespace {

// Only "No_3" and "qrlPage_12" get real words, because the tests look for "No." and find the
// footer band through "Page". Every other key comes back as "<key>".
TextLookup Texts() {
    return [](std::string_view key) -> std::string {
        if (key == "No_3") return "No.";
        if (key == "qrlPage_12") return "Page";
        return "<" + std::string(key) + ">";
    };
}

LightReportContent Content() {
    LightReportContent content;
    content.header.OperatorLine1 = "Elektro M\xfcller";
    content.header.SiteLine1 =
        "Hauptstra\xdf"
        "e 5";
    content.header.Footer = "Footer text";
    content.header.InstrName = "VX Tester";
    content.reportDate = "13.12.2026";
    return content;
}

// The pointers point into page.boxes, so they are valid only while that Page lives.
std::vector<const TextBox*> TextsOf(const Page& page) {
    std::vector<const TextBox*> texts;
    for (const Box& box : page.boxes)
        if (const auto* text = std::get_if<TextBox>(&box)) texts.push_back(text);
    return texts;
}

bool HasText(const Page& page, std::string_view text) {
    for (const TextBox* box : TextsOf(page))
        if (box->text == text) return true;
    return false;
}

std::vector<const TableRowBox*> RowsOf(const Page& page) {
    std::vector<const TableRowBox*> rows;
    for (const Box& box : page.boxes)
        if (const auto* row = std::get_if<TableRowBox>(&box)) rows.push_back(row);
    return rows;
}

// The table is built from the document's root with the given detail level. The document stays
// alive in the same object as the table.
struct Built {
    StructureDocument document;
    results::ResultTable table;
    explicit Built(int fuses, results::DetailLevel detail = results::DetailLevel::Full) {
        FillSiteDocument(document, fuses);
        ShowTable(table, document, document.Root(), {true, detail});
    }
};

// With 150 circuits the report must run past two pages.
TEST(LightReport, EveryRowPrintsOnceWholeAndInsideTheBodyOfItsPage) {
    Built built(150);
    const FixedMetrics metrics;
    const LightReport report(built.table, Content(), metrics, Texts());
    ASSERT_GT(report.PageCount(), 2);

    // Row numbers start at 1. Rows whose space has no text lines and no charts are skipped,
    // because TableRowHeight gives them height 0 and they never print.
    std::int32_t expected = 1;
    for (int p = 0; p < report.PageCount(); ++p) {
        const Page page = report.BuildPage(p);
        // The footer band starts where the last row must end.
        int footerTop = page.height;
        for (const TextBox* text : TextsOf(page))
            if (text->text == "Page") footerTop = std::min(footerTop, text->box.y);
        for (const TableRowBox* row : RowsOf(page)) {
            while (built.table.SpaceOf(expected).textLines == 0 &&
                   built.table.SpaceOf(expected).charts == 0)
                ++expected;
            EXPECT_EQ(row->row, expected) << "page " << p + 1;
            // A row must end at least one footer line height above that band.
            EXPECT_LE(row->box.Bottom(), footerTop - metrics.LineHeight(FooterFont()))
                << "row " << row->row << " runs into the footer of page " << p + 1;
            EXPECT_EQ(row->box.height, metrics.TableRowHeight(built.table.SpaceOf(row->row)));
            ++expected;
        }
        const std::vector<const TableRowBox*> rows = RowsOf(page);
        ASSERT_FALSE(rows.empty());
        // A group row at the bottom of a page would be split from the results below it.
        EXPECT_FALSE(built.table.IsGroupRow(rows.back()->row))
            << "a group row ends page " << p + 1 << " without its results";
        // Title, column captions, footer and page number on every page; the title block on
        // page 1 only.
        EXPECT_TRUE(HasText(page, "<qrlPageHeader_50>"));
        EXPECT_TRUE(HasText(page, "No."));
        EXPECT_TRUE(HasText(page, "<Results_10>"));
        EXPECT_TRUE(HasText(page, "Footer text"));
        EXPECT_TRUE(
            HasText(page, std::to_string(p + 1) + " / " + std::to_string(report.PageCount())));
        EXPECT_EQ(HasText(page, "Elektro M\xfcller"), p == 0);
        EXPECT_EQ(HasText(page, "13.12.2026"), p == 0);
    }
    // Reaching RowCount here shows that every row with space was printed exactly once, in order.
    EXPECT_EQ(expected, built.table.RowCount());
}

// A report on three circuits without comments has no comment caption. With comments, both the
// caption and the text appear on the last page.
TEST(LightReport, CommentsFollowTheLastRowAndAreLeftOutWhenEmpty) {
    Built built(3);
    const FixedMetrics metrics;
    LightReportContent content = Content();
    EXPECT_FALSE(
        HasText(LightReport(built.table, content, metrics, Texts()).BuildPage(0), "<Comment_15>"));
    content.comments = {"All circuits tested.", "Kitchen socket replaced."};
    const LightReport report(built.table, content, metrics, Texts());
    const Page last = report.BuildPage(report.PageCount() - 1);
    EXPECT_TRUE(HasText(last, "<Comment_15>"));
    EXPECT_TRUE(HasText(last, "Kitchen socket replaced."));
}

// The footer of 200 letters is beyond the limit, so Lengths() reports it and no box carries the
// footer, not even a shortened one.
TEST(LightReport, ATooLongFooterIsDroppedNotClipped) {
    Built built(1);
    const FixedMetrics metrics;
    LightReportContent content = Content();
    content.header.Footer = std::string(200, 'F');
    const LightReport report(built.table, content, metrics, Texts());
    EXPECT_TRUE(report.Lengths().footerTooLong);
    EXPECT_EQ(report.Lengths().MessageKey(), "msgFooterLong_35");
    const Page page = report.BuildPage(0);
    for (const TextBox* text : TextsOf(page))
        EXPECT_NE(text->text, content.header.Footer);
}

// A document with no circuits still gives one page, numbered "1 / 1", with the title and no table
// rows.
TEST(LightReport, AnEmptyTableGivesOnePageWithTitleAndNoRows) {
    StructureDocument document;
    FillSiteDocument(document, 0);
    results::ResultTable table;
    ShowTable(table, document, document.Root());
    const FixedMetrics metrics;
    const LightReport report(table, Content(), metrics, Texts());
    ASSERT_EQ(report.PageCount(), 1);
    const Page page = report.BuildPage(0);
    EXPECT_TRUE(RowsOf(page).empty());
    EXPECT_TRUE(HasText(page, "1 / 1"));
}

// 600 circuits with two measurements each give 1200 numbered items. The column must hold the
// widest number, or the caption "No.", with the width of two letters to spare.
TEST(LightReport, NumberColumnHoldsTheHighestItemNumber) {
    Built built(600);  // 1200 measurements: four digits
    const FixedMetrics metrics;
    const LightReport report(built.table, Content(), metrics, Texts());
    const int letter = metrics.TextWidth("H", TableFont());
    EXPECT_GE(report.NumberColumnWidth(), 2 * letter + metrics.TextWidth("1200", TableFont()));
    EXPECT_GE(report.NumberColumnWidth(), metrics.TextWidth("No.", TableFont()) + 2 * letter);
}

// The same 200 circuits shown at the Low detail level must not take more pages than at Full.
TEST(LightReport, LowerDetailLevelsTakeFewerPages) {
    const FixedMetrics metrics;
    Built full(200, results::DetailLevel::Full);
    Built low(200, results::DetailLevel::Low);
    const int fullPages = LightReport(full.table, Content(), metrics, Texts()).PageCount();
    const int lowPages = LightReport(low.table, Content(), metrics, Texts()).PageCount();
    EXPECT_LE(lowPages, fullPages);
}

TEST(LightReport, OnlyTheFirstAndSecondHeaderLinesPrint) {
    Built built(1);
    const FixedMetrics metrics;
    LightReportContent content = Content();
    content.header.OperatorLine2 = "second";
    content.header.OperatorLine3 = "third line";
    content.header.SiteLine3 = "third site";
    const Page page = LightReport(built.table, content, metrics, Texts()).BuildPage(0);
    EXPECT_TRUE(HasText(page, "second"));
    EXPECT_FALSE(HasText(page, "third line"));
    EXPECT_FALSE(HasText(page, "third site"));
    for (const TextBox* text : TextsOf(page)) {
        if (text->text == "Elektro M\xfcller") {
            EXPECT_EQ(text->font.pixelSize, 16);
        }
        if (text->text == "second") {
            EXPECT_EQ(text->font.pixelSize, 13);
        }
    }
}

// The operator and test-site lines may be as long as the header dialog lets them be (36
// characters for the first lines, 45 for the second): each prints whole, wrapped inside its own
// column, above the next line and the rule under the block.
TEST(LightReport, HeaderLinesOfTheLongestAllowedLengthPrintWhole) {
    Built built(1);
    const FixedMetrics metrics;
    LightReportContent content = Content();
    content.header.OperatorLine1 = "Elektro Mustermann GmbH, Tel 0221 55";
    content.header.OperatorLine2 = "Musterweg 123a, 50667 Koeln, Tel 0221 1234567";
    content.header.SiteLine1 = "Wohnanlage Am Stadtgarten, Haus 12BC";
    content.header.SiteLine2 = "Stadtgartenstrasse 45-47, 50674 Koeln, Tel 02";
    ASSERT_EQ(content.header.OperatorLine1.size(), 36u);
    ASSERT_EQ(content.header.OperatorLine2.size(), 45u);
    ASSERT_EQ(content.header.SiteLine1.size(), 36u);
    ASSERT_EQ(content.header.SiteLine2.size(), 45u);
    const LightReport report(built.table, content, metrics, Texts());
    const Page page = report.BuildPage(0);
    // The right edge of the band is the left margin converted to dots plus the width of the band.
    const int bandRight = MmToDots(kLightMarginMm) + report.BandWidth();

    const TextBox* boxes[4] = {};
    const std::string lines[4] = {content.header.OperatorLine1, content.header.OperatorLine2,
                                  content.header.SiteLine1, content.header.SiteLine2};
    // The first rule of width 2 is taken as the rule under the header block, and its y1 gives the
    // line that no header text may pass.
    int ruleY = 0;
    for (const Box& box : page.boxes) {
        if (const auto* rule = std::get_if<LineBox>(&box); rule && rule->width == 2 && !ruleY)
            ruleY = rule->y1;
        const auto* text = std::get_if<TextBox>(&box);
        for (int i = 0; text && i < 4; ++i)
            if (text->text == lines[i]) boxes[i] = text;
    }
    ASSERT_GT(ruleY, 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(boxes[i], nullptr) << lines[i];
        const TextBox& box = *boxes[i];
        // A wrapped box is split again at its own width, so each printed line can be checked
        // against the box. An unwrapped box is one line.
        const std::vector<std::string> printed =
            box.wrap ? WrapText(box.text, box.font, box.box.width, metrics)
                     : std::vector<std::string>{box.text};
        for (const std::string& line : printed)
            EXPECT_LE(metrics.TextWidth(line, box.font), box.box.width) << lines[i];
        // The height of the box must hold every wrapped line, so nothing is cut off at the bottom.
        EXPECT_GE(box.box.height, static_cast<int>(printed.size()) * metrics.LineHeight(box.font))
            << lines[i];
        EXPECT_LE(box.box.Right(), bandRight) << lines[i];
        EXPECT_LE(box.box.Bottom(), ruleY) << lines[i];
    }
    // Operator lines keep left of the test-site lines; a first line stays above its second.
    for (int i : {0, 1})
        EXPECT_LE(boxes[i]->box.Right(), boxes[i + 2]->box.x) << lines[i];
    // For the operator line and the site line at index 0 and 2, each first line ends above its
    // second.
    for (int i : {0, 2})
        EXPECT_LE(boxes[i]->box.Bottom(), boxes[i + 1]->box.y) << lines[i];
}

// German labels are longer than the value columns would otherwise allow. Values must start to the
// right of the widest label in their column, and the model value lines up with the instrument
// name.
TEST(LightReport, InstrumentValuesStartAfterTheWidestLabel) {
    Built built(1);
    const FixedMetrics metrics;
    // Unlike Texts(), this lookup returns unknown keys without brackets.
    const TextLookup german = [](std::string_view key) -> std::string {
        if (key == "qrlType_8") return "Typ:";
        if (key == "qrlModel_8") return "Modell:";
        if (key == "qrlSerNo_12") return "Serien-Nr.:";
        if (key == "qrlProducer_12") return "Hersteller:";
        return std::string(key);
    };
    LightReportContent content = Content();
    content.header.ModelText = "VX 13";
    content.header.SerialNo = "12345678";
    const Page page = LightReport(built.table, content, metrics, german).BuildPage(0);
    // The box is returned by copy. A missing text records a failure and gives an empty TextBox, so
    // the test goes on running.
    const auto box = [&](std::string_view text) {
        for (const TextBox* found : TextsOf(page))
            if (found->text == text) return *found;
        ADD_FAILURE() << "no box " << text;
        return TextBox{};
    };
    const auto labelRight = [&](const TextBox& label) {
        return label.box.x + metrics.TextWidth(label.text, label.font);
    };
    EXPECT_GT(box("VX 13").box.x, labelRight(box("Modell:")));
    EXPECT_EQ(box("VX 13").box.x, box("VX Tester").box.x);
    EXPECT_GT(box("12345678").box.x, labelRight(box("Serien-Nr.:")));
    EXPECT_GT(box("12345678").box.x, labelRight(box("Hersteller:")));
}

// ContentOf takes the instrument name, model and firm data from instrumentData when the print
// header has none. A serial number stored in the print header is kept over the instrument's own,
// and the "\r" in the firm data passes through as it is.
TEST(LightReport, TheInstrumentBlockFallsBackToTheInstrumentData) {
    StructureDocument document;
    document.instrumentData.InstrName = "Installation tester";
    document.instrumentData.ModelText = "VX 13BT";
    document.instrumentData.SerialNo = "12345678";
    document.instrumentData.FirmData = "Varnel\rService";
    document.printHeader.SerialNo = "from the file";
    const PrintHeader header = ContentOf(document, "14.12.2026").header;
    EXPECT_EQ(header.InstrName, "Installation tester");
    EXPECT_EQ(header.ModelText, "VX 13BT");
    EXPECT_EQ(header.SerialNo, "from the file");
    EXPECT_EQ(header.FirmData, "Varnel\rService");
}

}  // namespace
}  // namespace tessaro::reports
