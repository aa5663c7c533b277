/*
 * Builds and reads the grid behind a result table. Build walks the selected subtree, and AddItem
 * gives each shown measurement an Entry holding its first row and row count, then pushes one space
 * per row, so entries_ and space_ both stay in row order. Reading a row finds its entry by binary
 * search. RowLines then cuts that entry's result lines, which LinesOf makes once and caches, into
 * the group row or one measurement row. LayoutOfLines counts the room each title's block of lines
 * needs at every level of detail, and AddItem copies that room into space_.
 */
#include "core/results/result_table.h"

#include <algorithm>
#include <array>

#include "core/results/verdicts.h"

namespace tessaro::results {
namespace {

// Group row colours ("X#PC" + digit): a block's first measurements, a sub-group's first, the
// rest; measurement rows alternate between 1 and 0.
constexpr std::string_view kHeaderColor = "X#PC2";
constexpr std::string_view kSubHeaderColor = "X#PC3";
constexpr std::string_view kGroupColor = "X#PC4";

// The verdict shown at the right of a group row, by the verdict of the measurement's parent;
// any other verdict (nothing to judge, undecodable, copied from an "A" line) shows no mark.
struct VerdictMark {
    std::uint8_t verdict;
    std::string_view mark;
};
constexpr VerdictMark kVerdictMarks[] = {
    {kVerdictPassed, "#Cb#AR#K023"},
    {kVerdictOther, "#Cb#AR#K022"},
    {kVerdictFailed, "#Cb#AR#K020"},
};

// Parent types 2 to 4 are blocks: MarkHeader records on them whether a measurement below already
// took the header row.
bool IsBlockType(int type) {
    return type >= 2 && type <= 4;
}

// Lines left out of a Low row.
bool LeftOutAtLow(char type) {
    constexpr std::string_view kTypes = "DUIWYQMK";
    // LayoutOfLines and RowLines both use this, so the Low space that is counted matches the lines
    // a Low row shows; type 0 is never left out.
    return type != 0 && kTypes.find(type) != std::string_view::npos;
}

// Lines that are not display lines take no room; R and L lines take one text line only when their
// level is shown at `detail`.
void CountLine(const LineHead& head, DetailLevel detail, RowSpace& space) {
    if (!head.isDisplayLine) return;
    switch (head.type) {
        case 'R':
        case 'L':
            if (LevelShown(head.level, detail)) ++space.textLines;
            return;
        case 'V':
        case 'D':
            ++space.textLines;
            return;
        case 'M':
        case 'K':
        case 'U':
        case 'I':
        case 'W':
        case 'Y':
        case 'Q':
            ++space.charts;
            return;
        default:
            return;  // N, S, C and the frame lines G take no room of their own
    }
}

// Clamps to the range a packed Space holds: -3 becomes 0 and 70000 becomes 65535.
std::uint16_t Saturated(std::int32_t count) {
    return static_cast<std::uint16_t>(std::clamp<std::int32_t>(count, 0, UINT16_MAX));
}

DisplayLayout::Space Packed(const RowSpace& space) {
    return {Saturated(space.textLines), Saturated(space.charts)};
}

RowSpace Unpacked(const DisplayLayout::Space& space) {
    return {space.textLines, space.charts};
}

// The layout an item must have for a table made with `lines`: a new one when it has none or
// its wrapped texts were fitted to another width.
void EnsureLayout(TStructItemData& item, DisplayLineMaker& lines) {
    if (!lines.Fits(item.Layout)) item.Layout = lines.LayoutOf(item);
}

}  // namespace

// Indexes both lists as one, stored lines first, in a single pass. Low space counts every line
// that is not left out at Low, wherever it stands, while Full and Medium space is counted per
// title, from one title line up to the next.
DisplayLayout LayoutOfLines(const LineList& storedLines, const LineList& displayLines,
                            std::uint16_t wrapWidth, RecordArena* arena, bool keepLines) {
    const std::size_t count = storedLines.size() + displayLines.size();
    const auto line = [&](std::size_t i) {
        return i < storedLines.size() ? storedLines[i] : displayLines[i - storedLines.size()];
    };
    // Any D line makes the group row two text lines tall in AddItem.
    bool headerText = false;
    RowSpace low;
    // Called once per measurement of a whole site: the list keeps its room between calls.
    thread_local std::vector<DisplayLayout::Title> titles;
    titles.clear();
    RowSpace full, medium;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = line(i);
        const LineHead head = ReadLineHead(text);
        // A title line closes the previous title's counts before opening its own, so the title
        // line itself counts towards the new title.
        if (IsTitleLine(text)) {
            if (!titles.empty()) titles.back() = {Packed(full), Packed(medium)};
            titles.emplace_back();
            full = medium = RowSpace{};
        }
        if (head.type == 'D') headerText = true;
        if (!LeftOutAtLow(head.type)) CountLine(head, DetailLevel::Low, low);
        // Lines before the first title belong to no title, and D lines appear only in the group
        // row, so neither adds to Full or Medium space.
        if (titles.empty() || head.type == 'D') continue;
        CountLine(head, DetailLevel::Full, full);
        if (head.type != 'I' && head.type != 'U') CountLine(head, DetailLevel::Medium, medium);
    }
    // The last title is closed here, since no title line follows it.
    if (!titles.empty()) titles.back() = {Packed(full), Packed(medium)};
    return DisplayLayout(static_cast<std::uint32_t>(displayLines.size()), headerText, wrapWidth,
                         Packed(low), titles, keepLines ? &displayLines : nullptr, arena);
}

void ResultTable::Clear() {
    entries_.clear();
    space_.clear();
    // cached_ points into entries_, which was just emptied, so the cache is dropped with it.
    cached_ = nullptr;
    // Row 0 is the header row, so measurement rows start at 1.
    nextRow_ = 1;
}

void ResultTable::Build(StructureDocument& document, StructureNode* selected,
                        const TableOptions& options, const DisplayLineMaker& lines) {
    Clear();
    options_ = options;
    lines_.emplace(lines);
    if (StructureNode* root = document.Root()) {
        // Every item of the document loses its table fields, not only the selected subtree, so no
        // item keeps a row from an earlier table.
        ForEachInSubtree(*root, [](StructureNode& node) {
            TStructItemData& data = node.data;
            data.TableRow = 0;
            data.TableVisible = 0;
            data.TableHeaderRow = 0;
            data.TableSubHeaderRow = 0;
            data.TableHeaderDone = 0;
        });
    }
    // With nothing selected the table stays empty, and RowCount gives 2.
    if (selected == nullptr) return;
    // A whole site's table holds a hundred thousand entries: sized once, it never holds a
    // list and its doubled copy at the same time.
    std::size_t entries = 0, rows = 0;
    // The first pass only counts, summing RowsOf of each item's current layout, so both vectors
    // are reserved before the second pass fills them.
    ForEachShownMeasurement(*selected, [&](StructureNode& item, bool) {
        ++entries;
        rows += RowsOf(item.data.Layout);
    });
    entries_.reserve(entries);
    space_.reserve(rows);
    ForEachShownMeasurement(*selected,
                            [this](StructureNode& item, bool first) { AddItem(item, first); });
}

std::size_t ResultTable::RowsOf(const DisplayLayout& layout) const {
    // At Low all titles share one measurement row after the group row; otherwise each title has
    // its own row. Three titles take 2 rows at Low and 4 at Medium or Full, and no titles take 1
    // row at any level.
    if (options_.detail == DetailLevel::Low) return layout.TitleCount() > 0 ? 2 : 1;
    return 1 + layout.TitleCount();
}

template <typename Visit>
void ResultTable::ForEachShownMeasurement(StructureNode& selected, const Visit& visit) const {
    // A selected measurement shows only itself, counted as the first of its parent's.
    if (IsMeasurementType(selected.data.Type)) {
        visit(selected, true);
        return;
    }
    // Depth first without recursion; each level remembers whether it met a measurement yet.
    struct Level {
        StructureNode* node;
        std::size_t next;
        bool measurementSeen;
    };
    std::vector<Level> stack{{&selected, 0, false}};
    while (!stack.empty()) {
        Level& level = stack.back();
        // A level whose children have all been visited is dropped, and its parent's level resumes
        // at its next child.
        if (level.next >= level.node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        // `next` is advanced before any push_back, because push_back may reallocate the stack and
        // leave `level` dangling.
        StructureNode& child = level.node->Child(level.next++);
        if (IsMeasurementType(child.data.Type)) {
            visit(child, !level.measurementSeen);
            level.measurementSeen = true;
        } else if (options_.subItems) {
            // Only with subItems are non-measurement children entered; a child's subtree is walked
            // fully before its next sibling, which gives the expanded tree's order.
            stack.push_back({&child, 0, false});
        }
    }
}

void ResultTable::MarkHeader(StructureNode& item, bool firstOfParent) {
    StructureNode* parent = item.Parent();
    // Only the first measurement under each parent can open a header or sub-header row.
    if (!firstOfParent || parent == nullptr) return;
    const int type = parent->data.Type;
    // A parent of types 1 to 4 always gives a header row; when it is a block, later groups below
    // it get sub-header rows instead.
    if (type >= 1 && type <= 4) {
        item.data.TableHeaderRow = 1;
        if (IsBlockType(type)) parent->data.TableHeaderDone = 1;
        return;
    }
    // For parent types 5 to 10 the nearest block ancestor decides: the first such group under a
    // block takes the header row.
    if (type >= 5 && type <= 10) {
        StructureNode* block = parent->Parent();
        while (block != nullptr && !IsBlockType(block->data.Type))
            block = block->Parent();
        if (block == nullptr || !block->data.TableHeaderDone) {
            item.data.TableHeaderRow = 1;
            if (block != nullptr) block->data.TableHeaderDone = 1;
            return;
        }
    }
    // Reached for a parent of any other type, or for a type 5 to 10 parent whose block already had
    // its header.
    item.data.TableSubHeaderRow = 1;
}

const LineList& ResultTable::LinesOf(const Entry& entry) const {
    // Only one entry is cached: reading another item's rows remakes the lines and invalidates
    // views returned earlier.
    if (cached_ == &entry) return cachedLines_;
    lines_->ResultLinesOf(entry.item->data, cachedLines_);
    cachedTitles_.clear();
    cachedTypes_.clear();
    for (std::size_t i = 0; i < cachedLines_.size(); ++i) {
        const std::string_view line = cachedLines_[i];
        // RowLines reads cachedTitles_ and cachedTypes_ only after calling this, since both hold
        // the cached entry's values.
        if (IsTitleLine(line)) cachedTitles_.push_back(static_cast<std::uint32_t>(i));
        cachedTypes_.push_back(ReadLineHead(line).type);
    }
    cached_ = &entry;
    return cachedLines_;
}

void ResultTable::AddItem(StructureNode& item, bool firstOfParent) {
    TStructItemData& data = item.data;
    // The layout must be current before RowsOf reads its title count.
    EnsureLayout(data, *lines_);
    const DisplayLayout& layout = data.Layout;
    const Entry entry{&item, nextRow_, static_cast<std::int32_t>(RowsOf(layout))};
    data.SubResultCount = static_cast<std::int32_t>(layout.TitleCount());
    data.TableRow = nextRow_;
    data.TableVisible = 1;
    MarkHeader(item, firstOfParent);

    space_.push_back({static_cast<std::uint16_t>(layout.HeaderText() ? 2 : 1), 0});
    // The spaces pushed here must number exactly RowsOf rows, matching rowCount, or SpaceOf would
    // return another item's rows.
    if (options_.detail == DetailLevel::Low) {
        if (layout.TitleCount() > 0) space_.push_back(layout.Low());
    } else {
        const bool full = options_.detail == DetailLevel::Full;
        for (std::size_t k = 0; k < layout.TitleCount(); ++k) {
            const DisplayLayout::Title title = layout.TitleAt(k);
            space_.push_back(full ? title.full : title.medium);
        }
    }
    // Entries are appended with rising firstRow, which the binary search in EntryOf relies on.
    nextRow_ += entry.rowCount;
    entries_.push_back(entry);
}

std::string_view ResultTable::FirstResultLine(const StructureNode& item) const {
    const Entry* entry = EntryOf(item.data.TableRow);
    // An item that is not shown has TableRow 0, which EntryOf rejects; the item check also refuses
    // a row that belongs to another entry.
    if (entry == nullptr || entry->item != &item) return {};
    const LineList& lines = LinesOf(*entry);
    // The view points into cachedLines_, so reading another item's rows invalidates it.
    return lines.empty() ? std::string_view() : lines[0];
}

bool ResultTable::Rewrap(const DisplayLineMaker& lines) {
    lines_.emplace(lines);
    // The cached lines were made with the old maker.
    cached_ = nullptr;
    bool changed = false;
    for (const Entry& entry : entries_) {
        TStructItemData& item = entry.item->data;
        // Only the layouts are remade; rows and space_ stay as they are until the caller builds
        // again.
        if (lines_->Fits(item.Layout)) continue;
        DisplayLayout layout = lines_->LayoutOf(item);
        if (!layout.SameRoom(item.Layout)) changed = true;
        item.Layout = std::move(layout);
    }
    return changed;
}

std::int32_t ResultTable::RowCount() const {
    // An empty table still has header row 0 and one empty row 1.
    return entries_.empty() ? 2 : nextRow_;
}

const ResultTable::Entry* ResultTable::EntryOf(std::int32_t row) const {
    if (row < 1 || row >= nextRow_) return nullptr;
    // upper_bound finds the first entry starting after `row`, and the entry before it holds the
    // row. With entries starting at rows 1 and 4, row 3 finds the entry at 4 and steps back to the
    // entry at 1.
    auto it = std::upper_bound(entries_.begin(), entries_.end(), row,
                               [](std::int32_t r, const Entry& e) { return r < e.firstRow; });
    if (it == entries_.begin()) return nullptr;
    return &*std::prev(it);
}

const StructureNode* ResultTable::ItemOfRow(std::int32_t row) const {
    const Entry* entry = EntryOf(row);
    return entry ? entry->item : nullptr;
}

bool ResultTable::IsGroupRow(std::int32_t row) const {
    const Entry* entry = EntryOf(row);
    return entry != nullptr && entry->firstRow == row;
}

RowSpace ResultTable::SpaceOf(std::int32_t row) const {
    // One space per grid row, in row order: the grid asks for every row when it lays out.
    if (row < 1 || row >= nextRow_) return {};
    // space_ starts at row 1, so row r is at index r - 1.
    return Unpacked(space_[static_cast<std::size_t>(row - 1)]);
}

std::string ResultTable::PathText(const StructureNode& item) {
    // Tables ask this for every group row: the usual chain is gathered without allocating,
    // the text is sized once, and names go in whole unless they hold a "#".
    constexpr std::size_t kUsualDepth = 16;
    std::array<const StructureNode*, kUsualDepth> usual{};
    std::vector<const StructureNode*> deep;
    std::size_t depth = 0;
    std::size_t size = 0;
    // The walk stops below the root, so the root's name never appears in the path.
    for (const StructureNode* node = &item; node != nullptr && !node->IsRoot();
         node = node->Parent()) {
        if (depth < kUsualDepth) {
            usual[depth] = node;
        } else {
            // Past 16 levels the chain moves to the heap; the 16 nodes gathered so far are copied
            // first so the order stays from the item upwards.
            if (deep.empty()) deep.assign(usual.begin(), usual.end());
            deep.push_back(node);
        }
        ++depth;
        // The 3 covers the " / " separator; doubled "#" characters can still grow the string past
        // this size.
        size += node->data.Name.size() + 3;
    }
    const StructureNode* const* chain = deep.empty() ? usual.data() : deep.data();
    std::string path;
    path.reserve(size);
    // The chain is stored from the item upwards, so it is read backwards to start at the top item.
    for (std::size_t level = depth; level > 0; --level) {
        if (!path.empty()) path += " / ";
        const std::string& name = chain[level - 1]->data.Name;
        if (name.find('#') == std::string::npos) {
            path += name;
            continue;
        }
        // With the names "Site" and "A#1" in the chain, the path is "Site / A##1".
        for (const char c : name) {
            path += c;
            if (c == '#') path += '#';
        }
    }
    return path;
}

std::vector<std::string> ResultTable::RowLines(std::int32_t row) const {
    LineList lines;
    RowLines(row, lines);
    return lines.ToStrings();
}

void ResultTable::RowLines(std::int32_t row, LineList& lines) const {
    lines.clear();
    const Entry* entry = EntryOf(row);
    if (entry == nullptr) return;
    const TStructItemData& data = entry->item->data;
    const std::int32_t offset = row - entry->firstRow;
    if (offset == 0) {
        lines.push_back(data.TableHeaderRow      ? kHeaderColor
                        : data.TableSubHeaderRow ? kSubHeaderColor
                                                 : kGroupColor);
        // The group number is the entry's 1-based position, so the last entry's number equals
        // ShownItemCount.
        const auto number = static_cast<std::int32_t>(entry - entries_.data()) + 1;
        lines.push_back("X#PS" + std::to_string(number));
        std::string group = "X#PV" + PathText(*entry->item);
        // The mark follows the parent's verdict, not the item's own; every mark whose verdict
        // matches it is appended.
        if (data.TableVisible && entry->item->Parent() != nullptr) {
            const std::uint8_t verdict = entry->item->Parent()->data.Verdict;
            for (const VerdictMark& mark : kVerdictMarks) {
                if (mark.verdict == verdict) group += mark.mark;
            }
        }
        lines.push_back(group);
        // The group row also shows the item's first D line, which LayoutOfLines counted as the
        // row's second text line.
        const LineList& all = LinesOf(*entry);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (cachedTypes_[i] == 'D') {
                lines.push_back(all[i]);
                break;
            }
        }
        return;
    }
    const LineList& all = LinesOf(*entry);
    // At Low the single measurement row holds every line not left out, including title lines and
    // lines before the first title.
    if (options_.detail == DetailLevel::Low) {
        lines.push_back("X#PC1");
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (!LeftOutAtLow(cachedTypes_[i])) lines.push_back(all[i]);
        }
        return;
    }
    const auto k = static_cast<std::size_t>(offset - 1);
    // k is the title this row shows; a row past the last title is left empty.
    if (k >= cachedTitles_.size()) return;
    // Measurement rows alternate colours: offsets 1, 3 and so on get X#PC1, and offsets 2, 4 and
    // so on get X#PC0.
    lines.push_back(offset % 2 == 1 ? "X#PC1" : "X#PC0");
    // A title's lines run up to the next title line or to the end of the list.
    const std::size_t end = k + 1 < cachedTitles_.size() ? cachedTitles_[k + 1] : all.size();
    for (std::size_t i = cachedTitles_[k]; i < end; ++i) {
        const char type = cachedTypes_[i];
        if (type == 'D') continue;
        if (options_.detail == DetailLevel::Medium && (type == 'I' || type == 'U')) continue;
        lines.push_back(all[i]);
    }
}

}  // namespace tessaro::results
