#pragma once

// The structure print: the tree of a document on paper, each item as its type icon and name,
// indented by level and joined to its parent by dotted connectors. Two forms share the rules:
//  - the one-column print, branch by branch (Blocks, lightning rods, MPE items, inverters and
//    distribution boards), with each circuit's judgement at the right, the chain of parents
//    repeated in grey at the top of every page and above every branch under another parent, and
//    a band with the document's name, the print date and the page number at the foot;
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

// A board inside a board is printed with its board and again as a branch of its own, so each
// board has its own section. Only this many levels of boards inside boards get one: a chain of
// boards nested deeper would print each level once per board above it.
inline constexpr int kSeparatelyPrintedBranchNesting = 3;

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
    std::int32_t id = 0;    // the item's ID, to tell items apart (none for "...")
};

// A column of a page (or a section of the one-column print's page): the grey path rows, then
// the items.
struct TreeColumn {
    std::vector<TreeRow> path;
    std::vector<TreeRow> rows;
};

// For the rows of `blocks` drawn one below the other (each block's path rows, then its items),
// the index in that sequence of the row each row's connector joins, or npos: the nearest row
// above one level up, with no row of a lower level between them.
std::vector<std::size_t> JoinedRows(const std::vector<TreeColumn>& blocks);

// What the foot of every page of the one-column print names besides the page number.
struct StructurePageBand {
    std::string documentName;  // 8-bit, as the document keeps names
    std::string printDate;     // already formatted in the program's language
};

// The printable area of the structure print on an A4 page (margins of the form).
Rect StructureBand(const Page& page);

// Draws columns side by side across `band` onto the page.
void DrawTreeColumns(Page& page, const Rect& band, const std::vector<TreeColumn>& columns,
                     const TreeMetrics& tree, bool judgements);
// Draws blocks one below the other in one column across `band`.
void DrawTreeBlocks(Page& page, const Rect& band, const std::vector<TreeColumn>& blocks,
                    const TreeMetrics& tree, bool judgements);

// Rows a column of the band holds.
int RowsPerColumn(const Rect& band, const TreeMetrics& tree);

class StructurePrint : public PageSource {
public:
    StructurePrint(const StructureDocument& document, const ReportMetrics& metrics,
                   const TextLookup& texts, StructurePageBand band = {});
    int PageCount() const override { return static_cast<int>(pages_.size()); }
    Page BuildPage(int index) const override;
    // The sections of a page, top to bottom.
    const std::vector<TreeColumn>& PageBlocks(int index) const {
        return pages_[static_cast<std::size_t>(index)];
    }
    // Items deeper than kDeepestPrintedLevel were left out.
    bool DepthCut() const { return depthCut_; }

private:
    void AddPageBand(Page& page, int index) const;

    TreeMetrics tree_;
    Page blank_;
    StructurePageBand band_;
    std::string pageLabel_;
    int bandLine_ = 0;
    std::vector<std::vector<TreeColumn>> pages_;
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
