#include "core/results/result_table.h"

#include <algorithm>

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

bool IsBlockType(int type) {
    return type >= 2 && type <= 4;
}

// Lines left out of a Low row.
bool LeftOutAtLow(char type) {
    constexpr std::string_view kTypes = "DUIWYQMK";
    return type != 0 && kTypes.find(type) != std::string_view::npos;
}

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

}  // namespace

void ResultTable::Clear() {
    entries_.clear();
    space_.clear();
    nextRow_ = 1;
}

void ResultTable::Build(StructureDocument& document, StructureNode* selected,
                        const TableOptions& options) {
    Clear();
    options_ = options;
    if (StructureNode* root = document.Root()) {
        ForEachInSubtree(*root, [](StructureNode& node) {
            TStructItemData& data = node.data;
            data.TableRow = 0;
            data.TableVisible = 0;
            data.TableHeaderRow = 0;
            data.TableSubHeaderRow = 0;
            data.TableHeaderDone = 0;
        });
    }
    if (selected == nullptr) return;
    if (IsMeasurementType(selected->data.Type)) {
        AddItem(*selected, true);
        return;
    }
    // Depth first without recursion; each level remembers whether it met a measurement yet.
    struct Level {
        StructureNode* node;
        std::size_t next;
        bool measurementSeen;
    };
    std::vector<Level> stack{{selected, 0, false}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.node->ChildCount()) {
            stack.pop_back();
            continue;
        }
        StructureNode& child = level.node->Child(level.next++);
        if (IsMeasurementType(child.data.Type)) {
            AddItem(child, !level.measurementSeen);
            level.measurementSeen = true;
        } else if (options_.subItems) {
            stack.push_back({&child, 0, false});
        }
    }
}

void ResultTable::MarkHeader(StructureNode& item, bool firstOfParent) {
    StructureNode* parent = item.Parent();
    if (!firstOfParent || parent == nullptr) return;
    const int type = parent->data.Type;
    if (type >= 1 && type <= 4) {
        item.data.TableHeaderRow = 1;
        if (IsBlockType(type)) parent->data.TableHeaderDone = 1;
        return;
    }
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
    item.data.TableSubHeaderRow = 1;
}

void ResultTable::AddItem(StructureNode& item, bool firstOfParent) {
    TStructItemData& data = item.data;
    Entry entry{&item, nextRow_, 1, {}, static_cast<std::int32_t>(space_.size())};
    bool hasHeaderText = false;
    for (std::size_t i = 0; i < data.ResultLines.size(); ++i) {
        const std::string_view line = data.ResultLines[i];
        if (IsTitleLine(line)) entry.titles.push_back(static_cast<std::int32_t>(i));
        if (!hasHeaderText && ReadLineHead(line).type == 'D') hasHeaderText = true;
    }
    data.SubResultCount = static_cast<std::int32_t>(entry.titles.size());
    data.TableRow = nextRow_;
    data.TableVisible = 1;
    MarkHeader(item, firstOfParent);

    space_.push_back({hasHeaderText ? 2 : 1, 0});
    const DetailLevel detail = options_.detail;
    if (detail == DetailLevel::Low) {
        if (!entry.titles.empty()) {
            RowSpace space;
            for (std::string_view line : data.ResultLines) {
                const LineHead head = ReadLineHead(line);
                if (!LeftOutAtLow(head.type)) CountLine(head, detail, space);
            }
            space_.push_back(space);
            entry.rowCount = 2;
        }
    } else {
        for (std::size_t k = 0; k < entry.titles.size(); ++k) {
            const std::size_t end = k + 1 < entry.titles.size()
                                        ? static_cast<std::size_t>(entry.titles[k + 1])
                                        : data.ResultLines.size();
            RowSpace space;
            for (std::size_t i = static_cast<std::size_t>(entry.titles[k]); i < end; ++i) {
                const LineHead head = ReadLineHead(data.ResultLines[i]);
                if (head.type == 'D') continue;
                if (detail == DetailLevel::Medium && (head.type == 'I' || head.type == 'U'))
                    continue;
                CountLine(head, detail, space);
            }
            space_.push_back(space);
        }
        entry.rowCount = 1 + static_cast<std::int32_t>(entry.titles.size());
    }
    nextRow_ += entry.rowCount;
    entries_.push_back(std::move(entry));
}

std::int32_t ResultTable::RowCount() const {
    return entries_.empty() ? 2 : nextRow_;
}

const ResultTable::Entry* ResultTable::EntryOf(std::int32_t row) const {
    if (row < 1 || row >= nextRow_) return nullptr;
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
    const Entry* entry = EntryOf(row);
    if (entry == nullptr) return {};
    return space_[static_cast<std::size_t>(entry->spaceBegin + (row - entry->firstRow))];
}

std::string ResultTable::PathText(const StructureNode& item) {
    std::vector<const StructureNode*> chain;
    for (const StructureNode* node = &item; node != nullptr && !node->IsRoot();
         node = node->Parent()) {
        chain.push_back(node);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += " / ";
        for (const char c : (*it)->data.Name) {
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
        const auto number = static_cast<std::int32_t>(entry - entries_.data()) + 1;
        lines.push_back("X#PS" + std::to_string(number));
        std::string group = "X#PV" + PathText(*entry->item);
        if (data.TableVisible && entry->item->Parent() != nullptr) {
            const std::uint8_t verdict = entry->item->Parent()->data.Verdict;
            for (const VerdictMark& mark : kVerdictMarks) {
                if (mark.verdict == verdict) group += mark.mark;
            }
        }
        lines.push_back(group);
        for (std::string_view line : data.ResultLines) {
            if (ReadLineHead(line).type == 'D') {
                lines.push_back(line);
                break;
            }
        }
        return;
    }
    if (options_.detail == DetailLevel::Low) {
        lines.push_back("X#PC1");
        for (std::string_view line : data.ResultLines) {
            if (!LeftOutAtLow(ReadLineHead(line).type)) lines.push_back(line);
        }
        return;
    }
    const auto k = static_cast<std::size_t>(offset - 1);
    if (k >= entry->titles.size()) return;
    lines.push_back(offset % 2 == 1 ? "X#PC1" : "X#PC0");
    const auto begin = static_cast<std::size_t>(entry->titles[k]);
    const std::size_t end = k + 1 < entry->titles.size()
                                ? static_cast<std::size_t>(entry->titles[k + 1])
                                : data.ResultLines.size();
    for (std::size_t i = begin; i < end; ++i) {
        const char type = ReadLineHead(data.ResultLines[i]).type;
        if (type == 'D') continue;
        if (options_.detail == DetailLevel::Medium && (type == 'I' || type == 'U')) continue;
        lines.push_back(data.ResultLines[i]);
    }
}

}  // namespace tessaro::results
