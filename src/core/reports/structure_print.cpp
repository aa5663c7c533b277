#include "core/reports/structure_print.h"

#include <algorithm>
#include <cmath>

#include "core/structure/item_types.h"
#include "core/text/language_texts.h"

namespace tessaro::reports {

namespace {

int Round(double value) {
    return static_cast<int>(std::nearbyint(value));
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

bool IsBranchType(std::int32_t type) {
    using namespace item_type;
    return type == kBlock || type == kLightningRod || type == kMpe || type == kInverter ||
           type == kDistBoardAn;
}

bool PrintsJudgement(std::int32_t type) {
    return (type >= item_type::kFuse && type <= item_type::kEarthing) ||
           type == item_type::kPanel || type == item_type::kString;
}

std::string JudgementText(std::uint8_t verdict, const TextLookup& texts) {
    if (!texts) return {};
    switch (verdict) {
        case 0:
            return texts(LanguageKey("text23_B"));
        case 7:
            return texts(LanguageKey("text22_B"));
        case 1:
            return texts(LanguageKey("text20_B"));
        default:
            return {};
    }
}

TreeRow RowOf(const StructureNode& node, int level, const TextLookup* texts) {
    TreeRow row{level, node.data.Type, node.Text(), {}};
    row.id = node.data.ID;
    if (texts && PrintsJudgement(node.data.Type))
        row.judgement = JudgementText(node.data.Verdict, *texts);
    return row;
}

// An item of a branch as it is printed, with its parent's index in the branch (kNone for the
// top).
struct BranchItem {
    const StructureNode* node;
    int level;
    std::size_t parent;
};

// The item and everything under it in tree order, measurement items (and whatever hangs below
// them) and items deeper than the print goes left out; `cut` is set when any item was left out
// for its depth. Walked without recursion and without asking a node for its level, both of
// which grow with the depth.
std::vector<BranchItem> BranchOf(const StructureNode& top, int topLevel, bool& cut) {
    std::vector<BranchItem> items;
    if (IsMeasurementType(top.data.Type)) return items;
    if (topLevel > kDeepestPrintedLevel) {
        cut = true;
        return items;
    }
    struct Frame {
        std::size_t index;  // in items
        std::size_t nextChild;
    };
    items.push_back({&top, topLevel, kNone});
    std::vector<Frame> stack{{0, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const BranchItem parent = items[frame.index];
        if (frame.nextChild >= parent.node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        const StructureNode& child = parent.node->Child(frame.nextChild++);
        if (IsMeasurementType(child.data.Type)) continue;
        if (parent.level + 1 > kDeepestPrintedLevel) {
            cut = true;
            continue;
        }
        items.push_back({&child, parent.level + 1, frame.index});
        stack.push_back({items.size() - 1, 0});
    }
    return items;
}

// The path rows of an item whose ancestors are given nearest first (the document root not
// among them): the nearest kRepeatedPathLevels, after a "..." row when there are more.
std::vector<TreeRow> CutPath(const std::vector<TreeRow>& nearestFirst, bool more) {
    std::vector<TreeRow> path;
    if (more && !nearestFirst.empty()) {
        TreeRow elided;
        elided.level = nearestFirst.back().level - 1;
        elided.name = "...";
        elided.elided = true;
        path.push_back(std::move(elided));
    }
    path.insert(path.end(), nearestFirst.rbegin(), nearestFirst.rend());
    return path;
}

TextFont PathFont() {
    TextFont font = StructureFont();
    font.italic = true;
    return font;
}

}  // namespace

bool ReachesBelowPrintedDepth(const StructureNode& top) {
    bool cut = false;
    BranchOf(top, top.Level(), cut);
    return cut;
}

TextFont StructureFont() {
    return {FontFamily::Sans, 12, true, false, false};
}

TreeMetrics TreeMetrics::Measure(const ReportMetrics& metrics) {
    const int h = metrics.LineHeight(StructureFont());
    TreeMetrics tree;
    tree.rowHeight = std::max(1, Round(1.15 * h));
    tree.iconSize = Round(1.05 * h);
    tree.indent = Round(1.5 * tree.rowHeight);
    return tree;
}

Rect StructureBand(const Page& page) {
    const int left = MmToDots(10.0);
    const int top = MmToDots(9.91);
    return {left, top, page.width - left - MmToDots(9.91), page.height - top - MmToDots(10.0)};
}

int RowsPerColumn(const Rect& band, const TreeMetrics& tree) {
    const int usable = band.height - tree.rowHeight - 3 * tree.rowHeight;
    return std::max(1, usable / tree.rowHeight);
}

std::vector<std::size_t> JoinedRows(const std::vector<TreeColumn>& blocks) {
    std::vector<std::size_t> joined;
    // Rows that can still take children: each one's level rises from the one below it.
    std::vector<std::pair<int, std::size_t>> open;
    auto take = [&](const TreeRow& row) {
        if (row.elided) {
            // No item of its own: it joins nothing and nothing joins it; what lies above it is
            // left behind.
            open.clear();
            joined.push_back(kNone);
            return;
        }
        while (!open.empty() && open.back().first >= row.level)
            open.pop_back();
        joined.push_back(!open.empty() && open.back().first == row.level - 1 ? open.back().second
                                                                             : kNone);
        open.emplace_back(row.level, joined.size() - 1);
    };
    for (const TreeColumn& block : blocks) {
        for (const TreeRow& row : block.path)
            take(row);
        for (const TreeRow& row : block.rows)
            take(row);
    }
    return joined;
}

namespace {

// Draws blocks one below the other from `top` in the column between `left` and `right`.
void DrawColumn(Page& page, const std::vector<TreeColumn>& blocks, int columnLeft, int right,
                int top, int judgementX, const TreeMetrics& tree, bool judgements) {
    const int r = tree.rowHeight;
    const int left = columnLeft + r;
    const std::vector<std::size_t> joined = JoinedRows(blocks);
    // Where each row's icon is, to join children to their parents.
    struct Drawn {
        int iconX, iconBottom;
    };
    std::vector<Drawn> drawn;
    drawn.reserve(joined.size());
    int y = top;
    auto place = [&](const TreeRow& row, bool grey) {
        const int iconX = left + std::max(0, row.level - 1) * tree.indent;
        const std::size_t parent = joined[drawn.size()];
        drawn.push_back({iconX, y + (r - tree.iconSize) / 2 + tree.iconSize});
        if (row.elided) {
            page.boxes.push_back(TextBox{{iconX, y, std::max(0, right - iconX), r},
                                         row.name,
                                         PathFont(),
                                         Align::Left,
                                         kGrey});
            y += r;
            return;
        }
        const int mid = y + r / 2;
        if (parent != kNone) {
            const int x = drawn[parent].iconX + tree.iconSize / 2;
            const std::uint32_t colour = grey ? kGrey : kBlack;
            page.boxes.push_back(
                LineBox{x, drawn[parent].iconBottom, x, mid, 1, LineStyle::Dotted, colour});
            page.boxes.push_back(LineBox{x, mid, iconX, mid, 1, LineStyle::Dotted, colour});
        }
        page.boxes.push_back(
            PictureBox{{iconX, y + (r - tree.iconSize) / 2, tree.iconSize, tree.iconSize},
                       "type:" + std::to_string(row.type),
                       grey});
        const int textX = iconX + Round(1.5 * tree.iconSize);
        const bool judged = judgements && !row.judgement.empty();
        const int textRight = judged ? judgementX : right;
        page.boxes.push_back(TextBox{{textX, y, std::max(0, textRight - textX), r},
                                     grey ? "(" + row.name + ")" : row.name,
                                     grey ? PathFont() : StructureFont(),
                                     Align::Left,
                                     grey ? kGrey : kBlack});
        if (judged) {
            page.boxes.push_back(
                TextBox{{judgementX, y, right - judgementX, r}, row.judgement, StructureFont()});
        }
        y += r;
    };
    for (const TreeColumn& block : blocks) {
        for (const TreeRow& row : block.path)
            place(row, true);
        if (!block.path.empty()) {
            page.boxes.push_back(
                LineBox{columnLeft + r / 2, y - 2, right, y - 2, 1, LineStyle::Dashed, kGrey});
        }
        for (const TreeRow& row : block.rows)
            place(row, false);
    }
}

}  // namespace

void DrawTreeColumns(Page& page, const Rect& band, const std::vector<TreeColumn>& columns,
                     const TreeMetrics& tree, bool judgements) {
    if (columns.empty()) return;
    const int columnWidth = band.width / static_cast<int>(columns.size());
    const int judgementX = band.x + Round(0.75 * band.width);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int left = band.x + static_cast<int>(c) * columnWidth;
        DrawColumn(page, {columns[c]}, left, left + columnWidth, band.y + tree.rowHeight,
                   judgementX, tree, judgements);
    }
}

void DrawTreeBlocks(Page& page, const Rect& band, const std::vector<TreeColumn>& blocks,
                    const TreeMetrics& tree, bool judgements) {
    DrawColumn(page, blocks, band.x, band.Right(), band.y + tree.rowHeight,
               band.x + Round(0.75 * band.width), tree, judgements);
}

// ---- the one-column print ----

namespace {

TextFont PageBandFont() {
    return {FontFamily::Sans, 10, false, false, false};
}

// A branch as the one-column print lays it out: its items, and the nearest levels above it for
// the grey path.
struct Section {
    const StructureNode* parent = nullptr;  // of the branch item
    std::vector<TreeRow> above;             // nearest first, the document root not among them
    bool moreAbove = false;                 // levels above `above` that are not kept
    std::vector<TreeRow> items;
    std::vector<std::size_t> parents;  // each item's parent in `items`, or kNone for the top
};

// The grey path above item `index` of a section, and whether it shows the section's parent.
std::vector<TreeRow> SectionPathOf(const Section& section, std::size_t index, bool& showsParent) {
    std::vector<TreeRow> nearestFirst;
    std::size_t up = section.parents[index];
    for (; up != kNone && nearestFirst.size() < kRepeatedPathLevels; up = section.parents[up])
        nearestFirst.push_back(section.items[up]);
    if (up != kNone) {
        showsParent = section.above.empty();
        return CutPath(nearestFirst, true);
    }
    std::size_t kept = 0;
    while (kept < section.above.size() && nearestFirst.size() < kRepeatedPathLevels)
        nearestFirst.push_back(section.above[kept++]);
    showsParent = section.above.empty() || kept > 0;
    return CutPath(nearestFirst, kept < section.above.size() || section.moreAbove);
}

}  // namespace

StructurePrint::StructurePrint(const StructureDocument& document, const ReportMetrics& metrics,
                               const TextLookup& texts, StructurePageBand band)
    : tree_(TreeMetrics::Measure(metrics)),
      blank_(A4Portrait()),
      band_(std::move(band)),
      pageLabel_(texts ? texts(LanguageKey("qrlPage_12")) : std::string("Page")),
      bandLine_(metrics.LineHeight(PageBandFont())) {
    if (document.Root() == nullptr) return;
    // Every branch item from the top, in tree order; a board inside a board is printed with it
    // and again as its own section, up to kSeparatelyPrintedBranchNesting levels of nesting.
    std::vector<Section> sections;
    struct Frame {
        const StructureNode* node;
        std::size_t nextChild;
        int nesting;  // branch items among the node and those above it
    };
    std::vector<Frame> stack{{document.Root(), 0, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.nextChild >= frame.node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        const StructureNode& node = frame.node->Child(frame.nextChild++);
        if (IsMeasurementType(node.data.Type)) continue;
        const int level = static_cast<int>(stack.size());
        const bool branch = IsBranchType(node.data.Type);
        const int nesting = frame.nesting + (branch ? 1 : 0);
        if (branch) {
            Section section;
            section.parent = frame.node;
            for (std::size_t up = stack.size();
                 up-- > 1 && section.above.size() < kRepeatedPathLevels;)
                section.above.push_back(RowOf(*stack[up].node, static_cast<int>(up), nullptr));
            section.moreAbove = stack.size() - 1 > section.above.size();
            for (const BranchItem& item : BranchOf(node, level, depthCut_)) {
                section.items.push_back(RowOf(*item.node, item.level, &texts));
                section.parents.push_back(item.parent);
            }
            if (!section.items.empty()) sections.push_back(std::move(section));
        }
        // Nothing below a board nested this deep gets a section of its own.
        if (nesting >= kSeparatelyPrintedBranchNesting) continue;
        if (level >= kDeepestPrintedLevel) {
            // A branch below the deepest printed level would not be printed anyway; only
            // whether one is there matters.
            ForEachInSubtree(node, [&](const StructureNode& below) {
                depthCut_ = depthCut_ || (&below != &node && IsBranchType(below.data.Type));
            });
            continue;
        }
        stack.push_back({&node, 0, nesting});
    }

    const int capacity = RowsPerColumn(StructureBand(blank_), tree_);
    std::vector<TreeColumn> page;
    int rows = 0;
    // The parent whose row the page shows for the branches under it: another branch under it
    // needs no path of its own.
    const StructureNode* shownParent = nullptr;
    auto endPage = [&] {
        pages_.push_back(std::move(page));
        page.clear();
        rows = 0;
        shownParent = nullptr;
    };
    for (const Section& section : sections) {
        std::size_t i = 0;
        while (i < section.items.size()) {
            TreeColumn block;
            bool showsParent = shownParent == section.parent;
            if (page.empty() || !showsParent) block.path = SectionPathOf(section, i, showsParent);
            // A path as deep as the page still leaves room for one item, so the print ends.
            if (!page.empty() && rows + static_cast<int>(block.path.size()) + 1 > capacity) {
                endPage();
                continue;
            }
            rows += static_cast<int>(block.path.size());
            while (i < section.items.size() && (rows < capacity || block.rows.empty())) {
                block.rows.push_back(section.items[i++]);
                ++rows;
            }
            page.push_back(std::move(block));
            shownParent = showsParent ? section.parent : nullptr;
            if (rows >= capacity) endPage();
        }
    }
    if (!page.empty()) endPage();
}

Page StructurePrint::BuildPage(int index) const {
    Page page = blank_;
    if (index < 0 || index >= PageCount()) return page;
    const Rect band = StructureBand(page);
    DrawTreeBlocks(page, band, pages_[static_cast<std::size_t>(index)], tree_, true);
    AddPageBand(page, index);
    return page;
}

void StructurePrint::AddPageBand(Page& page, int index) const {
    const Rect area = StructureBand(page);
    // Below the tree's last row, inside the three rows the tree leaves free at the foot.
    const int height = bandLine_ + bandLine_ / 2;
    const Rect band{area.x, area.Bottom() - height, area.width, height};
    page.boxes.push_back(FillBox{band, kLightGrey});
    page.boxes.push_back(LineBox{band.x, band.y, band.Right(), band.y, 1});
    const int pad = bandLine_ / 2;
    const int textY = band.y + (height - bandLine_) / 2;
    const int third = (band.width - 2 * pad) / 3;
    page.boxes.push_back(TextBox{
        {band.x + pad, textY, third, bandLine_}, band_.documentName, PageBandFont(), Align::Left});
    page.boxes.push_back(TextBox{{band.x + pad + third, textY, third, bandLine_},
                                 band_.printDate,
                                 PageBandFont(),
                                 Align::Centre});
    page.boxes.push_back(
        TextBox{{band.x + pad + 2 * third, textY, third, bandLine_},
                pageLabel_ + " " + std::to_string(index + 1) + " / " + std::to_string(PageCount()),
                PageBandFont(),
                Align::Right,
                kBlack,
                false,
                0,
                true});
}

// ---- the two-column layout ----

TwoColumnStructure::TwoColumnStructure(const StructureNode& object, const ReportMetrics& metrics,
                                       const Page& blank, const Rect& band)
    : tree_(TreeMetrics::Measure(metrics)), blank_(blank), band_(band) {
    for (const BranchItem& item : BranchOf(object, object.Level(), depthCut_)) {
        items_.push_back(RowOf(*item.node, item.level, nullptr));
        parents_.push_back(item.parent);
    }
    pageStarts_.push_back(1);
    int next = 1;
    ColumnsFrom(1, &next);
    while (next <= static_cast<int>(items_.size())) {
        pageStarts_.push_back(next);
        ColumnsFrom(next, &next);
    }
}

std::vector<TreeRow> TwoColumnStructure::PathOf(std::size_t index) const {
    std::vector<TreeRow> nearestFirst;
    std::size_t up = parents_[index];
    for (; up != kNone && nearestFirst.size() < kRepeatedPathLevels; up = parents_[up])
        nearestFirst.push_back(items_[up]);
    return CutPath(nearestFirst, up != kNone);
}

std::vector<TreeColumn> TwoColumnStructure::ColumnsFrom(int startIndex, int* nextStart) const {
    const int capacity = RowsPerColumn(band_, tree_);
    std::vector<TreeColumn> columns(2);
    std::size_t at = static_cast<std::size_t>(std::max(1, startIndex) - 1);
    for (std::size_t c = 0; c < columns.size() && at < items_.size(); ++c) {
        TreeColumn& column = columns[c];
        if (at > 0 || c > 0) column.path = PathOf(at);
        int rows = static_cast<int>(column.path.size());
        while (at < items_.size() && (rows < capacity || column.rows.empty())) {
            column.rows.push_back(items_[at++]);
            ++rows;
        }
    }
    if (nextStart) *nextStart = static_cast<int>(at) + 1;
    return columns;
}

Page TwoColumnStructure::BuildPage(int index) const {
    Page page = blank_;
    if (index < 0 || index >= PageCount()) return page;
    DrawTreeColumns(page, band_, ColumnsFrom(pageStarts_[static_cast<std::size_t>(index)]), tree_,
                    false);
    return page;
}

}  // namespace tessaro::reports
