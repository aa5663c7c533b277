/*
 * Decodes each measurement item's function lines to judge its verdict and to build or reuse its
 * display lines and layout, then carries verdicts up the structure tree. CollectLines is the one
 * decoding loop shared by display generation (DisplayLineMaker) and judging (JudgeMeasurement,
 * JudgeAndLayOut). DocumentResults holds the work area that each Decode fills and
 * GenerateDisplayLines reads, so generation must directly follow the decode of the same line.
 * PrepareDocumentResults handles every measurement item first and only then runs RunVerdictPasses,
 * where EvaluateVerdicts reads the tree through VerdictTree and MarkBranches folds the verdicts
 * into each node's branchVerdict.
 */
#include "core/results/document_pass.h"

#include <algorithm>

#include "core/results/result_table.h"
#include "core/results/verdicts.h"

namespace tessaro::results {
namespace {

// Decodes the item's function lines once each: the ones that start with "F" make display
// lines (when `out` is given), and every line the judge still needs is judged on the way.
void CollectLines(const TStructItemData& item, DocumentResults& results,
                  const DisplayContext* context, LineList* out, MeasurementJudge* judge) {
    // Reset before each shown line and handed to Decode, so the line's PV curve reaches
    // GenerateDisplayLines through itemContext.graph.
    TGraphData_Solar graph;
    DisplayContext itemContext;
    if (context != nullptr) {
        itemContext = *context;
        itemContext.graph = &graph;
    }
    for (std::string_view line : item.FpLines) {
        const bool shown = !line.empty() && line.front() == 'F';
        // Checked again for every line: once the judge is settled, lines that do not start with
        // "F" are skipped without being decoded.
        const bool judged = judge != nullptr && !judge->Settled();
        if (!shown && !judged) continue;
        if (shown) graph = TGraphData_Solar{};
        const DecodeOutcome outcome = results.Decode(line, item.ProtVer, shown ? &graph : nullptr);
        if (judged) judge->Take(line, outcome, results.Data());
        // Generation reads results.Data(), which only this line's Decode has filled; a line that
        // is no function line or decodes to no code adds no display lines.
        if (out == nullptr || !shown || outcome == DecodeOutcome::NotAFunctionLine ||
            outcome == DecodeOutcome::NoCode)
            continue;
        GenerateDisplayLines(results.Data(), itemContext, *out);
    }
}

// A column width as a layout keeps it.
std::uint16_t WrapWidthOf(int columnWidth) {
    return static_cast<std::uint16_t>(columnWidth);
}

// The width an item's layout is fitted to: the column's when it has wrapped texts, else none.
std::uint16_t WrapWidthOf(const TStructItemData& item, const DisplayContext& context) {
    // Zero marks a layout without width-dependent texts, which Fits accepts at any column width.
    return WrapsTexts(item) ? WrapWidthOf(context.resultColumnWidth) : 0;
}

// The structure tree as the verdict passes read it.
class VerdictTree {
public:
    using Item = StructureNode*;
    // Adapter through which EvaluateVerdicts reads and writes item verdicts; Graph gives null, so
    // decoding for verdicts gathers no curve.
    VerdictTree(StructureDocument& document, bool measurementsJudged)
        : document_(document), measurementsJudged_(measurementsJudged) {}

    Item Root() const { return document_.Root(); }
    // Copies the children's raw pointers into a new vector on each call; the nodes stay owned by
    // the tree.
    std::vector<Item> Children(Item item) const {
        std::vector<Item> children;
        children.reserve(item->ChildCount());
        for (const auto& child : item->Children())
            children.push_back(child.get());
        return children;
    }
    int Type(Item item) const { return item->data.Type; }
    std::uint8_t Verdict(Item item) const { return item->data.Verdict; }
    void SetVerdict(Item item, std::uint8_t verdict) const { item->data.Verdict = verdict; }
    const LineList& FpLines(Item item) const { return item->data.FpLines; }
    int ProtVer(Item item) const { return item->data.ProtVer; }
    std::uint8_t ALineCode(Item item) const { return item->data.ALineCode; }
    TGraphData_Solar* Graph(Item) const { return nullptr; }
    bool MeasurementsJudged() const { return measurementsJudged_; }

private:
    StructureDocument& document_;
    bool measurementsJudged_;
};

void RunVerdictPasses(StructureDocument& document, DocumentResults& results,
                      bool measurementsJudged) {
    if (document.Root() == nullptr) return;
    VerdictTree tree(document, measurementsJudged);
    // Item verdicts must be final before MarkBranches folds them, or branch marks would be built
    // from old verdicts.
    EvaluateVerdicts(tree, results);
    MarkBranches(document);
}

}  // namespace

// Severity runs failed 3, other codes 2, passed 1, nothing to judge 0, and a tie keeps a. Example:
// copied (2) against passed (1) gives copied, normalised to kVerdictOther.
std::uint8_t WorseVerdict(std::uint8_t a, std::uint8_t b) {
    // Copied (2) and undecodable (3) judgements count like "to check" for an item above.
    auto severity = [](std::uint8_t verdict) {
        switch (verdict) {
            case kVerdictFailed:
                return 3;
            case kVerdictPassed:
                return 1;
            case kVerdictNothingToJudge:
                return 0;
            default:
                return 2;
        }
    };
    auto normal = [](std::uint8_t verdict) {
        return verdict == kVerdictCopiedOther || verdict == kVerdictUndecodable ? kVerdictOther
                                                                                : verdict;
    };
    return severity(a) >= severity(b) ? normal(a) : normal(b);
}

void MarkBranches(StructureDocument& document) {
    if (document.Root() == nullptr) return;
    // Children before their parents, with a stack as deep as the tree rather than a list of
    // every item: a file may hold a chain of any depth, and a whole site a quarter million items.
    struct Visit {
        StructureNode* node;
        std::size_t next;  // the child to go into next
    };
    std::vector<Visit> path{{document.Root(), 0}};
    // Each node is reset when first entered, so marks from an earlier run do not survive.
    document.Root()->branchVerdict = kVerdictNothingToJudge;
    while (!path.empty()) {
        Visit& top = path.back();
        if (top.next < top.node->ChildCount()) {
            StructureNode& child = top.node->Child(top.next++);
            child.branchVerdict = kVerdictNothingToJudge;
            path.push_back({&child, 0});
            continue;
        }
        StructureNode& node = *top.node;
        path.pop_back();
        // The root is popped last and has no parent to fold into.
        if (path.empty()) break;
        StructureNode& parent = *path.back().node;
        // A measurement item gives its own verdict, any other node what its subtree gathered.
        // Example: a folder with a passed and a failed measurement ends up failed, and so does its
        // parent.
        const std::uint8_t below =
            IsMeasurementType(node.data.Type) ? node.data.Verdict : node.branchVerdict;
        parent.branchVerdict = WorseVerdict(parent.branchVerdict, below);
    }
}

// Only a failed or "other" branch is marked, and only when it is worse than the node's own
// verdict. Example: own passed, branch failed gives failed; own failed, branch failed gives
// nothing to judge.
std::uint8_t BranchMark(const StructureNode& node) {
    if (IsMeasurementType(node.data.Type)) return kVerdictNothingToJudge;
    const std::uint8_t own = WorseVerdict(node.data.Verdict, kVerdictNothingToJudge);
    const std::uint8_t branch = node.branchVerdict;
    if (branch != kVerdictFailed && branch != kVerdictOther) return kVerdictNothingToJudge;
    return WorseVerdict(own, branch) == own ? kVerdictNothingToJudge : branch;
}

// Takes a snapshot of every node's verdict and branch mark, reruns the passes with fresh
// DocumentResults, and returns the nodes where either value differs.
std::vector<StructureNode*> ReevaluateVerdicts(StructureDocument& document) {
    std::vector<StructureNode*> changed;
    if (document.Root() == nullptr) return changed;
    struct Before {
        StructureNode* node;
        std::uint8_t verdict;
        std::uint8_t branch;
    };
    std::vector<Before> before;
    before.reserve(document.ItemCount());
    ForEachInSubtree(*document.Root(), [&](StructureNode& node) {
        before.push_back({&node, node.data.Verdict, node.branchVerdict});
    });
    DocumentResults results;
    RunVerdictPasses(document, results, true);
    for (const Before& item : before) {
        if (item.node->data.Verdict != item.verdict || item.node->branchVerdict != item.branch)
            changed.push_back(item.node);
    }
    return changed;
}

void DisplayLineMaker::AppendDisplayLines(const TStructItemData& item, LineList& out) {
    if (!IsMeasurementType(item.Type)) return;
    // Kept lines are reused only when the layout was made for the current column width; otherwise
    // the item is decoded again.
    if (item.Layout.KeepsLines() && Fits(item.Layout)) {
        item.Layout.AppendKeptLines(out);
        return;
    }
    CollectLines(item, results_, &context_, &out, nullptr);
}

// The item's result lines come first, then its display lines.
void DisplayLineMaker::ResultLinesOf(const TStructItemData& item, LineList& out) {
    out.clear();
    for (std::string_view line : item.ResultLines)
        out.push_back(line);
    AppendDisplayLines(item, out);
}

// scratch_ is a member so that its room is reused from item to item.
DisplayLayout DisplayLineMaker::LayoutOf(const TStructItemData& item) {
    scratch_.clear();
    AppendDisplayLines(item, scratch_);
    return LayoutOfLines(item.ResultLines, scratch_, WrapWidthOf(item, context_));
}

// An empty layout never fits, so an item whose layout was cleared is always decoded again.
bool DisplayLineMaker::Fits(const DisplayLayout& layout) const {
    return !layout.Empty() && (layout.WrapWidth() == 0 ||
                               layout.WrapWidth() == WrapWidthOf(context_.resultColumnWidth));
}

bool WrapsTexts(const TStructItemData& item) {
    return IsMeasurementType(item.Type) &&
           std::any_of(item.FpLines.begin(), item.FpLines.end(),
                       [](std::string_view line) { return HasWrappedTexts(FunctionCodeOf(line)); });
}

void JudgeMeasurement(TStructItemData& item, DocumentResults& results) {
    MeasurementJudge judge(item.ALineCode);
    CollectLines(item, results, nullptr, nullptr, &judge);
    item.Verdict = judge.Verdict();
}

void JudgeAndLayOut(TStructItemData& item, DocumentResults& results, const DisplayContext& context,
                    KeepDisplayLines keep) {
    MeasurementJudge judge(item.ALineCode);
    // The lines are counted and let go; the scratch list keeps its room from item to item.
    thread_local LineList lines;
    lines.clear();
    CollectLines(item, results, &context, &lines, &judge);
    item.Verdict = judge.Verdict();
    // While a document is read, its layouts live with its items.
    RecordArena* arena = RecordArena::Current();
    // The layout is built from the result lines and the counted display lines; the display lines
    // are kept in it only when keep is Yes.
    item.Layout = LayoutOfLines(item.ResultLines, lines, WrapWidthOf(item, context), arena,
                                keep == KeepDisplayLines::Yes);
}

namespace {

// Runs prepare on every measurement item in the subtree, then the verdict passes once over the
// whole tree; returns how many measurement items were prepared.
template <typename Prepare>
std::size_t PrepareMeasurements(StructureDocument& document, DocumentResults& results,
                                const Prepare& prepare) {
    std::size_t count = 0;
    if (document.Root() == nullptr) return 0;
    ForEachInSubtree(*document.Root(), [&](StructureNode& node) {
        if (!IsMeasurementType(node.data.Type)) return;
        prepare(node.data);
        ++count;
    });
    RunVerdictPasses(document, results, true);
    return count;
}

}  // namespace

std::size_t PrepareDocumentResults(StructureDocument& document, DocumentResults& results) {
    return PrepareMeasurements(document, results, [&](TStructItemData& item) {
        JudgeMeasurement(item, results);
        // An empty layout makes DisplayLineMaker generate the item's lines again when they are
        // shown.
        item.Layout = {};
    });
}

std::size_t PrepareDocumentResults(StructureDocument& document, DocumentResults& results,
                                   const DisplayContext& context) {
    return PrepareMeasurements(
        document, results, [&](TStructItemData& item) { JudgeAndLayOut(item, results, context); });
}

// Differs from EvaluateStructureVerdicts only in the measurementsJudged flag that VerdictTree
// reports.
void EvaluateDocumentVerdicts(StructureDocument& document, DocumentResults& results) {
    RunVerdictPasses(document, results, false);
}

void EvaluateStructureVerdicts(StructureDocument& document, DocumentResults& results) {
    RunVerdictPasses(document, results, true);
}

}  // namespace tessaro::results
