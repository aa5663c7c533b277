/*
 * Lays out the light report. The constructor measures every band once, turns each result table row
 * and each wrapped comment line into a block of known height, and has FlowBlocks split those
 * blocks into pages, the first page having less room because of the title. BuildPage then builds
 * one page from the stored heights and page starts: frame, page title, the title block on page 1
 * only, column captions, that page's blocks in order and the footer. BuildPage is const and reads
 * only state set in the constructor, so pages can be built in any order.
 */
#include "core/reports/light_report.h"

#include <algorithm>
#include <cmath>

#include "core/reports/band_flow.h"
#include "core/text/language_texts.h"

namespace tessaro::reports {

namespace {

constexpr int kIndent = 8;  // left edge of the title block inside the band
constexpr int kGap = 4;

// Uses the current rounding mode, by default to nearest with halves to even, so 2.5 gives 2.
int Round(double value) {
    return static_cast<int>(std::nearbyint(value));
}

TextFont TitleFont() {
    return {FontFamily::Sans, 16, true, true, false};
}
TextFont HeadingFont() {
    return {FontFamily::Sans, 13, true, true, true};
}
TextFont LabelFont() {
    return {FontFamily::Sans, 13, false, true, true};
}
TextFont ValueFont() {
    return {FontFamily::Sans, 13, false, false, false};
}
TextFont FirstLineFont() {
    return {FontFamily::Sans, 16, true, false, false};
}
TextFont SecondLineFont() {
    return {FontFamily::Sans, 13, true, false, false};
}
TextFont CommentFont() {
    return {FontFamily::Sans, 12, false, false, false};
}
TextFont PageNumberFont() {
    return {FontFamily::Sans, 13, false, false, false};
}

// Instrument texts may hold carriage returns (the maker's address): they print as lines.
std::string WithLineFeeds(std::string text) {
    // Applied to the producer text both where the constructor counts its lines and where AddTitle
    // prints it.
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

}  // namespace

TextFont TableFont() {
    return {FontFamily::Mono, 13, false, false, false};
}

LightReport::LightReport(const results::ResultTable& table, LightReportContent content,
                         const ReportMetrics& metrics, TextLookup texts)
    : table_(table), content_(std::move(content)), metrics_(metrics), texts_(std::move(texts)) {
    // Page size, margin and band width are fixed for the report; everything below is measured once
    // against them.
    blank_ = A4Portrait();
    margin_ = MmToDots(kLightMarginMm);
    bandWidth_ = LightBandWidth();

    const TextFont tableFont = TableFont();
    // The width of one H in the monospaced table font is the letter unit used for padding and
    // gaps.
    letterWidth_ = metrics_.TextWidth("H", tableFont);
    // The number column is as wide as the larger of its caption and the largest group number, each
    // padded by a letter on both sides; with letters 8 wide, a caption 24 wide gives 40 and group
    // number 1234 gives 32 + 16 = 48, so 48.
    numberWidth_ = metrics_.TextWidth(Text("No_3"), tableFont) + 2 * letterWidth_;
    const int widest = 2 * letterWidth_ +
                       metrics_.TextWidth(std::to_string(table_.LargestGroupNumber()), tableFont);
    numberWidth_ = std::max(numberWidth_, widest);

    // Checked at the print share; AddFooter leaves out a footer found too wide here, while the
    // comment blocks below are made either way.
    lengths_ = CheckLengths(content_.header.Footer, content_.comments, bandWidth_, metrics_);

    const int valueLine = metrics_.LineHeight(ValueFont());
    heights_.pageHeader = metrics_.LineHeight(TitleFont()) + 2 * kGap;
    // The title height allows at least one line for the producer even when its text is empty.
    const int producerLines = static_cast<int>(
        WrapText(WithLineFeeds(content_.header.FirmData), ValueFont(), bandWidth_ / 2, metrics_)
            .size());
    const PrintHeader& h = content_.header;
    heights_.firstLines = WrappedHeight(h.OperatorLine1, h.SiteLine1, FirstLineFont());
    heights_.secondLines = WrappedHeight(h.OperatorLine2, h.SiteLine2, SecondLineFont());
    // The sum follows AddTitle step by step: gap, captions, both wrapped line pairs, the gaps
    // around the rule, instrument captions, the type row, the producer lines that begin on the
    // model row, and a closing gap; the two must change together.
    heights_.title = kGap + metrics_.LineHeight(HeadingFont()) + heights_.firstLines +
                     heights_.secondLines + 3 * kGap + metrics_.LineHeight(HeadingFont()) + kGap +
                     valueLine + std::max(1, producerLines) * valueLine + 2 * kGap;
    heights_.columnHeader = Round(1.33 * metrics_.LineHeight(tableFont));
    // Room for the footer text line and the page-number band, each one line plus a gap.
    heights_.footer = 2 * (metrics_.LineHeight(PageNumberFont()) + kGap);

    // A measurement's group row (its path and number) stays with the row of its results.
    std::vector<bool> keepWithNext;
    // Blocks begin at table row 1, so block i stands for row i + 1; FirstRowOfPage and BuildPage
    // add the 1 back.
    for (std::int32_t row = 1; row < table_.RowCount(); ++row) {
        blockHeights_.push_back(metrics_.TableRowHeight(table_.SpaceOf(row)));
        keepWithNext.push_back(table_.IsGroupRow(row));
    }
    // Blocks before rowBlocks_ are table rows and the rest are comment lines; BuildPage splits on
    // this count.
    rowBlocks_ = blockHeights_.size();

    std::string commentText;
    for (std::size_t i = 0; i < content_.comments.size(); ++i)
        commentText += (i ? "\n" : "") + content_.comments[i];
    if (!content_.comments.empty()) {
        const std::vector<std::string> lines =
            WrapText(commentText, CommentFont(), bandWidth_ - 2 * kIndent, metrics_);
        const int line = metrics_.LineHeight(CommentFont());
        const int heading = 2 * kGap + metrics_.LineHeight(HeadingFont());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Each wrapped line is its own block, so comments can break between any two lines, and
            // the first block also carries the heading's height so the heading is never left alone
            // at a page end.
            summaryBlocks_.push_back({lines[i]});
            blockHeights_.push_back(i == 0 ? heading + line : line);
        }
    }

    const int fixed = margin_ + heights_.pageHeader + heights_.columnHeader;
    const int bottom = blank_.height - margin_ - heights_.footer;
    // FlowBlocks gets the room for blocks on page 1 and on later pages; with bottom 1000, fixed
    // part 100 and title 300 these are 600 and 900. Its result, the first block of each page, sets
    // PageCount and what BuildPage draws.
    pageStarts_ =
        FlowBlocks(blockHeights_, bottom - fixed - heights_.title, bottom - fixed, keepWithNext);
}

std::int32_t LightReport::FirstRowOfPage(int index) const {
    // Requires an index below PageCount(); the block index is one less than the table row it
    // stands for.
    return static_cast<std::int32_t>(pageStarts_[static_cast<std::size_t>(index)]) + 1;
}

int LightReport::DetailTop(int pageIndex) const {
    // The same y that BuildPage reaches after the page header, the title on page 1, and the column
    // header.
    return margin_ + heights_.pageHeader + (pageIndex == 0 ? heights_.title : 0) +
           heights_.columnHeader;
}

void LightReport::AddPageHeader(Page& page) const {
    const std::string title = Text("qrlPageHeader_50");
    const int width = metrics_.TextWidth(title, TitleFont());
    // Centred in the band: with a band of 700 and a title 300 wide it starts 200 after the margin.
    page.boxes.push_back(TextBox{{margin_ + Round((bandWidth_ - width) / 2.0), margin_ + kGap,
                                  width, metrics_.LineHeight(TitleFont())},
                                 title,
                                 TitleFont()});
}

LightReport::HeaderColumns LightReport::Columns() const {
    HeaderColumns columns;
    columns.operatorLeft = margin_ + kIndent;
    // With margin 40, band 700 and kIndent 8: siteLeft = 40 + 354 - 15 = 379, operator column from
    // 48 and 327 wide, site column 40 + 700 - 8 - 379 = 353 wide.
    columns.siteLeft = margin_ + Round(bandWidth_ / 2.0 + kIndent / 2.0) - 15;
    columns.operatorWidth = columns.siteLeft - kGap - columns.operatorLeft;
    columns.siteWidth = margin_ + bandWidth_ - kIndent - columns.siteLeft;
    return columns;
}

int LightReport::WrappedHeight(const std::string& first, const std::string& second,
                               const TextFont& font) const {
    const HeaderColumns columns = Columns();
    const std::size_t lines =
        std::max(WrapText(first, font, columns.operatorWidth, metrics_).size(),
                 WrapText(second, font, columns.siteWidth, metrics_).size());
    // A pair of empty lines still takes one line, so the title height keeps the row.
    return static_cast<int>(std::max<std::size_t>(lines, 1)) * metrics_.LineHeight(font);
}

void LightReport::AddTitle(Page& page, int top) const {
    const PrintHeader& h = content_.header;
    const int left = margin_ + kIndent;
    // This siteLeft is the x of the site caption, 15 right of Columns().siteLeft, and `half` works
    // out equal to the operator value column's width.
    const int siteLeft = margin_ + Round(bandWidth_ / 2.0 + kIndent / 2.0);
    const int half = siteLeft - 15 - left - kGap;
    const HeaderColumns columns = Columns();
    // Adds one text box as high as all its wrapped lines when `wrap` is set, else one line high.
    auto text = [&](int x, int y, int width, std::string value, TextFont font, bool wrap) {
        const int lines =
            wrap ? static_cast<int>(WrapText(value, font, width, metrics_).size()) : 1;
        page.boxes.push_back(TextBox{{x, y, width, lines * metrics_.LineHeight(font)},
                                     std::move(value),
                                     font,
                                     Align::Left,
                                     kBlack,
                                     wrap});
    };
    int y = top + kGap;
    text(left, y, half, Text("qrlOperator_30"), HeadingFont(), false);
    text(siteLeft, y, half, Text("qrlTestSite_30"), HeadingFont(), false);
    y += metrics_.LineHeight(HeadingFont());
    // The dialog allows lines longer than half the band holds in these fonts: they wrap.
    text(columns.operatorLeft, y, columns.operatorWidth, h.OperatorLine1, FirstLineFont(), true);
    text(columns.siteLeft, y, columns.siteWidth, h.SiteLine1, FirstLineFont(), true);
    y += heights_.firstLines;
    text(columns.operatorLeft, y, columns.operatorWidth, h.OperatorLine2, SecondLineFont(), true);
    text(columns.siteLeft, y, columns.siteWidth, h.SiteLine2, SecondLineFont(), true);
    y += heights_.secondLines + kGap;
    page.boxes.push_back(LineBox{left, y, margin_ + bandWidth_ - kIndent, y, 2});
    y += 2 * kGap;

    // The instrument part has three columns: labels from the indent, serial number at 45 % and
    // date at 75 % of the band.
    const int dateLeft = margin_ + Round(0.75 * bandWidth_);
    const int serLeft = margin_ + Round(0.45 * bandWidth_);
    text(left, y, serLeft - left, Text("qrlInstrumentsData_30"), HeadingFont(), false);
    text(dateLeft, y, bandWidth_ / 4, Text("qrlTestDate_30"), HeadingFont(), false);
    y += metrics_.LineHeight(HeadingFont()) + kGap;

    // Values start after the widest label of their column, as the printing font measures it:
    // labels are as long as the language makes them ("Modell:", "Serien-Nr.:").
    const auto widest = [&](std::string_view first, std::string_view second) {
        return std::max(metrics_.TextWidth(Text(first), LabelFont()),
                        metrics_.TextWidth(Text(second), LabelFont())) +
               metrics_.TextWidth("  ", LabelFont());
    };
    const int typeWidth = metrics_.TextWidth(Text("qrlType_8"), LabelFont());
    // Values start after the larger of a multiple of the Type label's width and the widest label
    // plus two spaces; Type 40 wide, labels 40 and 60, two spaces 10 give max(72, 70) = 72.
    const int valueLeft =
        left + std::max(Round(1.8 * typeWidth), widest("qrlType_8", "qrlModel_8"));
    const int serValueLeft =
        serLeft + std::max(Round(2.5 * typeWidth), widest("qrlSerNo_12", "qrlProducer_12"));
    const int line = metrics_.LineHeight(ValueFont());
    text(left, y, valueLeft - left, Text("qrlType_8"), LabelFont(), false);
    text(valueLeft, y, serLeft - valueLeft - kGap, h.InstrName, ValueFont(), true);
    text(serLeft, y, serValueLeft - serLeft, Text("qrlSerNo_12"), LabelFont(), false);
    text(serValueLeft, y, dateLeft - serValueLeft - kGap, h.SerialNo, ValueFont(), true);
    // The date has no label of its own; the caption above its column names it.
    text(dateLeft, y, bandWidth_ / 4, content_.reportDate, ValueFont(), false);
    y += line;
    text(left, y, valueLeft - left, Text("qrlModel_8"), LabelFont(), false);
    text(valueLeft, y, serLeft - valueLeft - kGap, h.ModelText, ValueFont(), true);
    text(serLeft, y, serValueLeft - serLeft, Text("qrlProducer_12"), LabelFont(), false);
    // The producer value runs to the band's right edge and may wrap below the model row, which the
    // title height counts.
    text(serValueLeft, y, margin_ + bandWidth_ - serValueLeft, WithLineFeeds(h.FirmData),
         ValueFont(), true);
}

void LightReport::AddColumnHeader(Page& page, int top) const {
    TextFont font = TableFont();
    // Captions use the table font in bold but take the regular table font's line height.
    font.bold = true;
    const int h = metrics_.LineHeight(TableFont());
    // The captions sit a sixth of a line below the top of the header, which is about a third
    // taller than one line.
    const int y = top + Round(h / 6.0);
    page.boxes.push_back(TextBox{{margin_, y, numberWidth_, h}, Text("No_3"), font, Align::Centre});
    const int resultsLeft = margin_ + numberWidth_ + 4 * letterWidth_;
    page.boxes.push_back(
        TextBox{{resultsLeft, y, margin_ + bandWidth_ - resultsLeft, h}, Text("Results_10"), font});
    // The rule lies on the header's last row, so the first detail row at DetailTop starts just
    // below it.
    const int bottom = top + heights_.columnHeader - 1;
    page.boxes.push_back(LineBox{margin_, bottom, margin_ + bandWidth_, bottom, 1});
}

void LightReport::AddFooter(Page& page, int pageIndex) const {
    const int line = metrics_.LineHeight(PageNumberFont());
    int y = blank_.height - margin_ - heights_.footer;
    // The footer text is left out when it is empty or was found too wide; its line is reserved
    // either way, so the page-number band keeps its place.
    if (!lengths_.footerTooLong && !content_.header.Footer.empty()) {
        page.boxes.push_back(TextBox{{margin_, y + kGap / 2, bandWidth_, line},
                                     content_.header.Footer,
                                     FooterFont(),
                                     Align::Centre});
    }
    y += line + kGap;
    const Rect band{margin_, y, bandWidth_, line + kGap};
    page.boxes.push_back(FillBox{band, kLightGrey});
    page.boxes.push_back(LineBox{band.x, band.y, band.Right(), band.y, 1});
    page.boxes.push_back(LineBox{band.x, band.Bottom(), band.Right(), band.Bottom(), 1});
    const std::string label = Text("qrlPage_12");
    const int labelWidth = metrics_.TextWidth(label, PageNumberFont());
    // The label ends at the band centre and the number starts half a label width past it: band
    // 700, label 60 put the label at 290 and the number at 380.
    const int labelLeft = margin_ + Round(bandWidth_ / 2.0 - labelWidth);
    page.boxes.push_back(
        TextBox{{labelLeft, y + kGap / 2, labelWidth, line}, label, PageNumberFont()});
    // PageCount is fixed once the report is made, so every page can show the total.
    const std::string number = std::to_string(pageIndex + 1) + " / " + std::to_string(PageCount());
    const int numberLeft = labelLeft + Round(1.5 * labelWidth);
    page.boxes.push_back(
        TextBox{{numberLeft, y + kGap / 2, margin_ + bandWidth_ - numberLeft, line},
                number,
                PageNumberFont()});
}

void LightReport::AddSummaryBlock(Page& page, std::size_t block, int top) const {
    int y = top;
    // Only the first comment block draws the heading, matching the extra height the constructor
    // gave that block.
    if (block == 0) {
        y += 2 * kGap;
        const std::string heading = Text("Comment_15");
        page.boxes.push_back(TextBox{
            {margin_ + kIndent, y, bandWidth_ - 2 * kIndent, metrics_.LineHeight(HeadingFont())},
            heading,
            HeadingFont()});
        y += metrics_.LineHeight(HeadingFont());
    }
    // Each summary block holds exactly one wrapped line.
    page.boxes.push_back(TextBox{
        {margin_ + kIndent, y, bandWidth_ - 2 * kIndent, metrics_.LineHeight(CommentFont())},
        summaryBlocks_[block].front(),
        CommentFont()});
}

Page LightReport::BuildPage(int index) const {
    Page page = blank_;
    // An index out of range gives a blank page instead of reading past pageStarts_.
    if (index < 0 || index >= PageCount()) return page;
    page.boxes.push_back(
        FillBox{{margin_, margin_, bandWidth_, blank_.height - 2 * margin_}, kBlack, true});
    AddPageHeader(page);
    int y = margin_ + heights_.pageHeader;
    if (index == 0) {
        AddTitle(page, y);
        y += heights_.title;
    }
    AddColumnHeader(page, y);
    // DetailTop yields the same y as adding the column header's height here.
    y = DetailTop(index);
    const std::size_t first = pageStarts_[static_cast<std::size_t>(index)];
    // The last page runs to the end of all blocks, comment lines included.
    const std::size_t end = index + 1 < PageCount()
                                ? pageStarts_[static_cast<std::size_t>(index) + 1]
                                : blockHeights_.size();
    for (std::size_t block = first; block < end; ++block) {
        const int height = blockHeights_[block];
        // Blocks of zero height take no room and draw nothing.
        if (height <= 0) continue;
        // Row blocks become table row boxes carrying the table row number block + 1; the rest
        // index summaryBlocks_ from 0.
        if (block < rowBlocks_) {
            // Inside the page frame: a group row's fill must not cover its lines.
            page.boxes.push_back(TableRowBox{{margin_ + 1, y, bandWidth_ - 2, height},
                                             static_cast<std::int32_t>(block) + 1,
                                             numberWidth_});
        } else {
            AddSummaryBlock(page, block - rowBlocks_, y);
        }
        y += height;
    }
    AddFooter(page, index);
    return page;
}

}  // namespace tessaro::reports

namespace tessaro::reports {

LightReportContent ContentOf(const StructureDocument& document, std::string reportDate) {
    LightReportContent content;
    content.header = WithInstrumentLines(document.printHeader, document.instrumentData);
    content.reportDate = std::move(reportDate);
    content.comments = document.reportComments;
    // A trailing empty line of the memo prints nothing.
    while (!content.comments.empty() && content.comments.back().empty())
        content.comments.pop_back();
    return content;
}

}  // namespace tessaro::reports

namespace tessaro::reports {

int LightBandWidth() {
    // Each LightReport takes its bandWidth_ from this, so the lengths checked here and the printed
    // band match.
    return A4Portrait().width - 2 * MmToDots(kLightMarginMm);
}

}  // namespace tessaro::reports
