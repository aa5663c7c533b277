#pragma once

// What a document needs after it has been read or downloaded before its results can be shown:
// every item's verdict. The display lines are not kept on the items: a whole site's display
// lines are as large as its file. Items keep their layout, and a result table makes the lines
// of the rows it shows (DisplayLineMaker).

#include <string>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/document_results.h"
#include "core/structure/structure_document.h"

namespace tessaro::results {

// Makes the display lines of measurement items from their function lines, with one set of
// texts, regional variant, measure and column width. It decodes into its own copy of the
// results' work area.
class DisplayLineMaker {
public:
    DisplayLineMaker(const DocumentResults& results, const DisplayContext& context)
        : results_(results), context_(context) {}

    // The item's display lines, appended to `out`; nothing for an item that is no measurement.
    // Lines its layout kept are taken as they are when the layout fits this maker: they must
    // have been made with this maker's texts and region.
    void AppendDisplayLines(const TStructItemData& item, LineList& out);
    // The lines the result table shows for the item: the stored ones, then the display lines
    // (`out` is emptied first, its room kept).
    void ResultLinesOf(const TStructItemData& item, LineList& out);
    // The layout of those lines, as a result table counts them.
    DisplayLayout LayoutOf(const TStructItemData& item);
    // Whether `layout` holds for the lines this maker makes: it was made, and any wrapped
    // texts were fitted to this maker's column width.
    bool Fits(const DisplayLayout& layout) const;
    const DisplayContext& Context() const { return context_; }

private:
    DocumentResults results_;
    DisplayContext context_;
    LineList scratch_;
};

// Whether a layout keeps the display lines it was made from (DisplayLayout::KeepsLines).
enum class KeepDisplayLines : bool { No, Yes };

// Whether the item's display lines depend on the width of the result column.
bool WrapsTexts(const TStructItemData& item);

// Judges a measurement item from its function lines. Every line that starts with "F" is
// decoded, as showing it would, so that the format error flag of `results` learns of every
// line this program cannot read.
void JudgeMeasurement(TStructItemData& item, DocumentResults& results);
// The same, and the item's layout from the same decode of each line; with `keep`, the layout
// keeps the lines too.
void JudgeAndLayOut(TStructItemData& item, DocumentResults& results, const DisplayContext& context,
                    KeepDisplayLines keep = KeepDisplayLines::No);

// Judges every measurement item and evaluates every verdict. Layouts made before are dropped
// (the function lines may have changed); a result table makes them again when it shows the
// item. The format error flag of `results` collects every line that did not decode; the
// caller shows the message once. Returns the number of measurement items.
std::size_t PrepareDocumentResults(StructureDocument& document, DocumentResults& results);
// The same, with every measurement laid out again for display lines made with `context`.
std::size_t PrepareDocumentResults(StructureDocument& document, DocumentResults& results,
                                   const DisplayContext& context);

// The worse of two verdicts as an item above them counts it: failed, then "to check" (7, which
// copied and undecodable verdicts become), then passed, then nothing to judge.
std::uint8_t WorseVerdict(std::uint8_t a, std::uint8_t b);
// Sets every item's branchVerdict: the worst verdict of the measurements anywhere below it.
void MarkBranches(StructureDocument& document);
// The mark a view shows beside an item's own verdict when a measurement below it was judged
// worse: failed (1) or "to check" (7); 5 when the branch says nothing the verdict does not.
std::uint8_t BranchMark(const StructureNode& node);
// After an edit of the tree (add, delete, move, drop, type change, undo, redo): the verdicts of
// the structure items and the branch marks from the measurements' own verdicts, which an edit
// of the tree does not change. Returns the items whose verdict or branch mark changed.
std::vector<StructureNode*> ReevaluateVerdicts(StructureDocument& document);

// The verdict passes over a structure document.
void EvaluateDocumentVerdicts(StructureDocument& document, DocumentResults& results);
// The same, for a document whose measurement items were all judged by JudgeMeasurement or
// JudgeAndLayOut.
void EvaluateStructureVerdicts(StructureDocument& document, DocumentResults& results);

}  // namespace tessaro::results
