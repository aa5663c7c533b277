#pragma once

// The light report: the short test report of a document. A title block from the print header
// on page 1, then one printed row per result table row at the table's detail level, then the
// report comments; every page has the report title, the column captions, the footer and
// "page x / y". Rows are never split across pages.

#include <cstdint>
#include <string>
#include <vector>

#include "core/reports/header_fit.h"
#include "core/reports/page.h"
#include "core/reports/report_metrics.h"
#include "core/results/result_table.h"
#include "core/structure/document_header.h"
#include "core/structure/text_lookup.h"

namespace tessaro::reports {

struct LightReportContent {
    PrintHeader header;                 // operator and test-site lines, footer, instrument lines
    std::string reportDate;             // the date the header dialog holds, already formatted
    std::vector<std::string> comments;  // the header dialog's comment lines
};

// The print font of the result table (the document's default result text style).
TextFont TableFont();

inline constexpr double kLightMarginMm = 10.0;

class LightReport : public PageSource {
public:
    // The table must stay alive and unchanged while pages are built.
    LightReport(const results::ResultTable& table, LightReportContent content,
                const ReportMetrics& metrics, TextLookup texts);

    // The length check that ran when the report was made: a too-long footer is not printed.
    const LengthCheck& Lengths() const { return lengths_; }
    int PageCount() const override { return static_cast<int>(pageStarts_.size()); }
    Page BuildPage(int index) const override;

    int BandWidth() const { return bandWidth_; }
    int NumberColumnWidth() const { return numberWidth_; }
    // The first table row printed on a page (1-based), for tests and the preview.
    std::int32_t FirstRowOfPage(int index) const;

private:
    struct Heights {
        int pageHeader = 0, title = 0, columnHeader = 0, footer = 0;
        // The operator and test-site lines wrap inside their columns: each row of the block is
        // as high as the longer of its two.
        int firstLines = 0, secondLines = 0;
    };
    struct HeaderColumns {
        int operatorLeft = 0, operatorWidth = 0, siteLeft = 0, siteWidth = 0;
    };
    HeaderColumns Columns() const;
    int WrappedHeight(const std::string& first, const std::string& second,
                      const TextFont& font) const;
    int DetailTop(int pageIndex) const;
    void AddPageHeader(Page& page) const;
    void AddTitle(Page& page, int top) const;
    void AddColumnHeader(Page& page, int top) const;
    void AddFooter(Page& page, int pageIndex) const;
    void AddSummaryBlock(Page& page, std::size_t block, int top) const;
    std::string Text(std::string_view key) const { return texts_ ? texts_(key) : std::string(); }

    const results::ResultTable& table_;
    LightReportContent content_;
    const ReportMetrics& metrics_;
    TextLookup texts_;
    LengthCheck lengths_;
    Page blank_;
    int margin_ = 0;
    int bandWidth_ = 0;
    int numberWidth_ = 0;
    int letterWidth_ = 0;
    Heights heights_;
    std::vector<int> blockHeights_;  // table rows 1.., then the summary blocks
    std::size_t rowBlocks_ = 0;
    std::vector<std::vector<std::string>> summaryBlocks_;  // heading + first line, then lines
    std::vector<std::size_t> pageStarts_;
};

}  // namespace tessaro::reports

namespace tessaro::reports {

// The light report's texts of a document: its print header and its report comments.
LightReportContent ContentOf(const StructureDocument& document, std::string reportDate);

}  // namespace tessaro::reports

namespace tessaro::reports {

// Width of the light report's bands (A4 less the margins), which footer and comment lines
// are measured against.
int LightBandWidth();

}  // namespace tessaro::reports
