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

void DrawTreeColumns(Page& page, const Rect& band, const std::vector<TreeColumn>& columns,
                     const TreeMetrics& tree, bool judgements) {
    if (columns.empty()) return;
    const int columnWidth = band.width / static_cast<int>(columns.size());
    const int r = tree.rowHeight;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const TreeColumn& column = columns[c];
        const int left = band.x + static_cast<int>(c) * columnWidth + r;
        const int right = band.x + static_cast<int>(c + 1) * columnWidth;
        int y = band.y + r;
        // Where each drawn row's icon is, to join children to their parents.
        struct Drawn {
            int level, iconX, iconBottom;
        };
        std::vector<Drawn> drawn;
        auto place = [&](const TreeRow& row, bool grey) {
            const int iconX = left + std::max(0, row.level - 1) * tree.indent;
            if (row.elided) {
                // No item of its own: nothing to join, no icon.
                page.boxes.push_back(TextBox{{iconX, y, std::max(0, right - iconX), r},
                                             row.name,
                                             PathFont(),
                                             Align::Left,
                                             kGrey});
                y += r;
                return;
            }
            const int mid = y + r / 2;
            for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
                if (it->level < row.level) {
                    if (it->level == row.level - 1) {
                        const int x = it->iconX + tree.iconSize / 2;
                        const std::uint32_t colour = grey ? kGrey : kBlack;
                        page.boxes.push_back(
                            LineBox{x, it->iconBottom, x, mid, 1, LineStyle::Dotted, colour});
                        page.boxes.push_back(
                            LineBox{x, mid, iconX, mid, 1, LineStyle::Dotted, colour});
                    }
                    break;
                }
            }
            page.boxes.push_back(
                PictureBox{{iconX, y + (r - tree.iconSize) / 2, tree.iconSize, tree.iconSize},
                           "type:" + std::to_string(row.type),
                           grey});
            const int textX = iconX + Round(1.5 * tree.iconSize);
            const int judgementX = band.x + Round(0.75 * band.width);
            const int textRight = judgements && !row.judgement.empty() ? judgementX : right;
            page.boxes.push_back(TextBox{{textX, y, std::max(0, textRight - textX), r},
                                         grey ? "(" + row.name + ")" : row.name,
                                         grey ? PathFont() : StructureFont(),
                                         Align::Left,
                                         grey ? kGrey : kBlack});
            if (judgements && !row.judgement.empty()) {
                page.boxes.push_back(TextBox{
                    {judgementX, y, right - judgementX, r}, row.judgement, StructureFont()});
            }
            drawn.push_back({row.level, iconX, y + (r - tree.iconSize) / 2 + tree.iconSize});
            y += r;
        };
        for (const TreeRow& row : column.path)
            place(row, true);
        if (!column.path.empty()) {
            page.boxes.push_back(LineBox{band.x + static_cast<int>(c) * columnWidth + r / 2, y - 2,
                                         right, y - 2, 1, LineStyle::Dashed, kGrey});
        }
        for (const TreeRow& row : column.rows)
            place(row, false);
    }
}

// ---- the one-column print ----

StructurePrint::StructurePrint(const StructureDocument& document, const ReportMetrics& metrics,
                               const TextLookup& texts)
    : tree_(TreeMetrics::Measure(metrics)), blank_(A4Portrait()) {
    if (document.Root() == nullptr) return;
    struct Branch {
        std::vector<TreeRow> path;
        std::vector<TreeRow> items;
    };
    std::vector<Branch> branches;
    // The tree from the root down to the branch items; a branch item inside a branch (a
    // sub-board in a board) is printed with it. `ancestors` holds the nodes above the one at
    // hand, nearest last.
    struct Frame {
        const StructureNode* node;
        std::size_t nextChild;
    };
    std::vector<Frame> stack{{document.Root(), 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.nextChild >= frame.node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        const StructureNode& node = frame.node->Child(frame.nextChild++);
        const int level = static_cast<int>(stack.size());
        if (!IsBranchType(node.data.Type)) {
            if (level >= kDeepestPrintedLevel) {
                // A branch below the deepest printed level would not be printed anyway; only
                // whether one is there matters.
                ForEachInSubtree(node, [&](const StructureNode& below) {
                    depthCut_ = depthCut_ || IsBranchType(below.data.Type);
                });
            } else {
                stack.push_back({&node, 0});
            }
            continue;
        }
        Branch branch;
        std::vector<TreeRow> nearestFirst;
        for (std::size_t up = stack.size(); up-- > 1 && nearestFirst.size() < kRepeatedPathLevels;)
            nearestFirst.push_back(RowOf(*stack[up].node, static_cast<int>(up), nullptr));
        branch.path = CutPath(nearestFirst, stack.size() - 1 > kRepeatedPathLevels);
        for (const BranchItem& item : BranchOf(node, level, depthCut_))
            branch.items.push_back(RowOf(*item.node, item.level, &texts));
        if (!branch.items.empty()) branches.push_back(std::move(branch));
    }

    const int capacity = RowsPerColumn(StructureBand(blank_), tree_);
    std::size_t b = 0, i = 0;
    while (b < branches.size()) {
        TreeColumn page;
        page.path = branches[b].path;
        int rows = static_cast<int>(page.path.size());
        while (b < branches.size()) {
            const std::vector<TreeRow>& items = branches[b].items;
            // A path as deep as the page still leaves room for one item, so the print ends.
            while (i < items.size() && (rows < capacity || page.rows.empty())) {
                page.rows.push_back(items[i++]);
                ++rows;
            }
            if (i < items.size()) break;
            ++b;
            i = 0;
            if (rows >= capacity) break;
        }
        pages_.push_back(std::move(page));
    }
}

Page StructurePrint::BuildPage(int index) const {
    Page page = blank_;
    if (index < 0 || index >= PageCount()) return page;
    DrawTreeColumns(page, StructureBand(page), {pages_[static_cast<std::size_t>(index)]}, tree_,
                    true);
    return page;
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
