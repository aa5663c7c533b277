#include "core/reports/structure_print.h"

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

TreeRow RowOf(const StructureNode& node, const TextLookup* texts) {
    TreeRow row{node.Level(), node.data.Type, node.Text(), {}};
    if (texts && PrintsJudgement(node.data.Type))
        row.judgement = JudgementText(node.data.Verdict, *texts);
    return row;
}

// A branch item inside a branch that is printed already (a sub-board in a board) was printed
// with it.
bool InsidePrintedBranch(const StructureNode& node) {
    for (const StructureNode* up = node.Parent(); up != nullptr; up = up->Parent()) {
        if (IsBranchType(up->data.Type)) return true;
    }
    return false;
}

// The item and everything under it, measurement items left out.
std::vector<const StructureNode*> BranchOf(const StructureNode& top) {
    std::vector<const StructureNode*> nodes;
    ForEachInSubtree(top, [&](const StructureNode& node) {
        if (IsMeasurementType(node.data.Type)) return;
        for (const StructureNode* up = node.Parent(); up != nullptr && up != &top;
             up = up->Parent()) {
            if (IsMeasurementType(up->data.Type)) return;
        }
        nodes.push_back(&node);
    });
    return nodes;
}

TextFont PathFont() {
    TextFont font = StructureFont();
    font.italic = true;
    return font;
}

}  // namespace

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
    ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
        if (!IsBranchType(node.data.Type) || InsidePrintedBranch(node)) return;
        Branch branch;
        std::vector<TreeRow> path;
        for (const StructureNode* up = node.Parent(); up != nullptr && !up->IsRoot();
             up = up->Parent())
            path.insert(path.begin(), RowOf(*up, nullptr));
        branch.path = std::move(path);
        for (const StructureNode* item : BranchOf(node))
            branch.items.push_back(RowOf(*item, &texts));
        branches.push_back(std::move(branch));
    });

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
    const std::vector<const StructureNode*> nodes = BranchOf(object);
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        items_.push_back(RowOf(*nodes[n], nullptr));
        std::size_t parent = kNone;
        for (std::size_t p = n; p-- > 0;) {
            if (nodes[p] == nodes[n]->Parent()) {
                parent = p;
                break;
            }
        }
        parents_.push_back(parent);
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
    std::vector<TreeRow> path;
    for (std::size_t up = parents_[index]; up != kNone; up = parents_[up])
        path.insert(path.begin(), items_[up]);
    return path;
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
