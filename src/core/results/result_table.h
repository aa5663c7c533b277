#pragma once

// The table state of a document window's result table: which measurement items the selection
// shows, in which grid rows, with which lines per row. Row 0 is the header row.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/results/display_markup.h"
#include "core/results/document_pass.h"
#include "core/structure/structure_document.h"

namespace tessaro::results {

struct TableOptions {
    bool subItems = true;  // "SUB Items": the whole subtree, not only direct children
    DetailLevel detail = DetailLevel::Full;
};

// Space a grid row needs, in text lines and chart boxes.
struct RowSpace {
    std::int32_t textLines = 0;
    std::int32_t charts = 0;
};

// The layout of a measurement's result lines: its stored lines, then `displayLines` made
// from its function lines. `wrapWidth` is the width its wrapped texts were fitted to (0: none).
// `keepLines`: the layout keeps the display lines as well.
DisplayLayout LayoutOfLines(const LineList& storedLines, const LineList& displayLines,
                            std::uint16_t wrapWidth, RecordArena* arena = nullptr,
                            bool keepLines = false);

class ResultTable {
public:
    // Assigns table rows to the measurement items under `selected` (nothing when null) and
    // sets their table fields. Every other item of the document gets TableRow 0 and is marked
    // not visible. The items are taken in the order the tree shows them, so that a table with
    // "SUB Items" reads like the expanded tree. The table keeps a copy of `lines` and makes
    // each row's display lines when the row is read; an item's layout is made here when it has
    // none yet, or when its wrapped texts were fitted to another width.
    void Build(StructureDocument& document, StructureNode* selected, const TableOptions& options,
               const DisplayLineMaker& lines);
    void Clear();

    // 1 + the last assigned row; 2 when no measurement item is shown (row 1 empty).
    std::int32_t RowCount() const;
    // The number of measurement items shown.
    std::int32_t ShownItemCount() const { return static_cast<std::int32_t>(entries_.size()); }
    const TableOptions& Options() const { return options_; }

    // The lines of grid row r (1 to RowCount() - 1); empty for the empty row of an empty table.
    std::vector<std::string> RowLines(std::int32_t row) const;
    // The same into `lines` (emptied first, its room kept): the text form reads every row.
    void RowLines(std::int32_t row, LineList& lines) const;
    // The space row r takes at the current level (0 for the header row and the empty row).
    RowSpace SpaceOf(std::int32_t row) const;
    // Whether row r is the group row of a measurement item (its path and number).
    bool IsGroupRow(std::int32_t row) const;
    // The measurement item of row r, or null.
    const StructureNode* ItemOfRow(std::int32_t row) const;
    // The first result line of a shown item (stored or made), empty when it has none; valid
    // until the table is read again.
    std::string_view FirstResultLine(const StructureNode& item) const;
    // Makes the rows' lines with `lines` (another column width) from now on. Returns true when
    // that changes the room a shown item's rows take: the table must then be built again.
    bool Rewrap(const DisplayLineMaker& lines);
    // The largest group number, for the width of column 0.
    std::int32_t LargestGroupNumber() const { return ShownItemCount(); }

    // The item path shown in the group row: the names from the top item down to the item,
    // with "#" written as "##" so that a name cannot open a code.
    static std::string PathText(const StructureNode& item);

private:
    struct Entry {
        StructureNode* item;
        std::int32_t firstRow;  // the group row
        std::int32_t rowCount;  // group row and measurement rows
    };

    // The entry's result lines, stored and made, with the index of each title line and the type
    // of each line: made once for the last entry read, as painting and export read an item's
    // rows one after another.
    const LineList& LinesOf(const Entry& entry) const;
    const Entry* EntryOf(std::int32_t row) const;
    void AddItem(StructureNode& item, bool firstOfParent);
    // The measurements the table shows for `selected`, in order, each with whether it is the
    // first of its parent's.
    template <typename Visit>
    void ForEachShownMeasurement(StructureNode& selected, const Visit& visit) const;
    // The grid rows an item with this layout takes at the table's level of detail.
    std::size_t RowsOf(const DisplayLayout& layout) const;
    void MarkHeader(StructureNode& item, bool firstOfParent);

    std::vector<Entry> entries_;
    // Per grid row from row 1, in row order, as a layout keeps it.
    std::vector<DisplayLayout::Space> space_;
    // Makes the display lines; generating decodes into its work area, so reading a row that is
    // not cached changes it.
    mutable std::optional<DisplayLineMaker> lines_;
    mutable const Entry* cached_ = nullptr;
    mutable LineList cachedLines_;
    mutable std::vector<std::uint32_t> cachedTitles_;
    mutable std::vector<char> cachedTypes_;  // the type letter of each cached line
    std::int32_t nextRow_ = 1;
    TableOptions options_;
};

}  // namespace tessaro::results
