#pragma once

// The structure print: the tree of a document on paper, each item as its type icon and name,
// indented by level and joined to its parent by dotted connectors. Two forms share the rules:
//  - the one-column print, branch by branch (Blocks, lightning rods, MPE items, inverters and
//    distribution boards), with each circuit's judgement at the right and the path of a branch
//    repeated in grey at the top of every page;
//  - the two-column layout of one Object for the certificate's structure sheet, which records
//    the first item of every page so that any page can be drawn again from its start.
// Measurement items never appear.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/reports/page.h"
#include "core/reports/report_metrics.h"
#include "core/structure/structure_document.h"
#include "core/structure/text_lookup.h"

namespace tessaro::reports {

TextFont StructureFont();

// Both prints stop at the depth the desktop's tree shows: a chain thousands of levels deep
// would otherwise fill pages beyond use. What lies deeper is left out, and the print says so.
inline constexpr int kDeepestPrintedLevel = kDeepestShownLevel;
// A path repeated at the top of a page or column shows at most this many of the nearest levels,
// after a "..." row when there are more: a deep item's path would otherwise fill every page
// (and the print would grow with the square of the depth).
inline constexpr std::size_t kRepeatedPathLevels = 2;

// Whether the branch of `top` holds printable items (no measurement items) deeper than
// kDeepestPrintedLevel.
bool ReachesBelowPrintedDepth(const StructureNode& top);

// Row height, icon size and indent, measured in the print font.
struct TreeMetrics {
    int rowHeight = 0;
    int iconSize = 0;
    int indent = 0;
    static TreeMetrics Measure(const ReportMetrics& metrics);
};

// One printed item.
struct TreeRow {
    int level = 0;  // level in the document tree (the root is 0)
    std::int32_t type = 0;
    std::string name;
    std::string judgement;  // empty when none is printed
    bool elided = false;    // stands for the levels of a path that are not shown ("...")
};

// A column of a page: the grey path rows, then the items.
struct TreeColumn {
    std::vector<TreeRow> path;
    std::vector<TreeRow> rows;
};

// The printable area of the structure print on an A4 page (margins of the form).
Rect StructureBand(const Page& page);

// Draws columns side by side across `band` onto the page.
void DrawTreeColumns(Page& page, const Rect& band, const std::vector<TreeColumn>& columns,
                     const TreeMetrics& tree, bool judgements);

// Rows a column of the band holds.
int RowsPerColumn(const Rect& band, const TreeMetrics& tree);

class StructurePrint : public PageSource {
public:
    StructurePrint(const StructureDocument& document, const ReportMetrics& metrics,
                   const TextLookup& texts);
    int PageCount() const override { return static_cast<int>(pages_.size()); }
    Page BuildPage(int index) const override;
    const TreeColumn& PageColumn(int index) const {
        return pages_[static_cast<std::size_t>(index)];
    }
    // Items deeper than kDeepestPrintedLevel were left out.
    bool DepthCut() const { return depthCut_; }

private:
    TreeMetrics tree_;
    Page blank_;
    std::vector<TreeColumn> pages_;
    bool depthCut_ = false;
};

// The two-column layout of one Object's branch.
class TwoColumnStructure : public PageSource {
public:
    // `band` is where the tree goes on the sheet.
    TwoColumnStructure(const StructureNode& object, const ReportMetrics& metrics, const Page& blank,
                       const Rect& band);
    int PageCount() const override { return static_cast<int>(pageStarts_.size()); }
    Page BuildPage(int index) const override;
    // Entry 0 is 1; entry j is the 1-based index of the first item of page j + 1.
    const std::vector<int>& PageStarts() const { return pageStarts_; }
    const TreeMetrics& Metrics() const { return tree_; }
    // The columns of a page drawn from any start index, as the sheet draws them.
    std::vector<TreeColumn> ColumnsFrom(int startIndex, int* nextStart = nullptr) const;
    // Items deeper than kDeepestPrintedLevel were left out.
    bool DepthCut() const { return depthCut_; }

private:
    std::vector<TreeRow> PathOf(std::size_t index) const;

    TreeMetrics tree_;
    Page blank_;
    Rect band_;
    std::vector<TreeRow> items_;
    std::vector<std::size_t> parents_;  // index of each item's parent in items_, or npos
    std::vector<int> pageStarts_;
    bool depthCut_ = false;
};

}  // namespace tessaro::reports
