#include "core/results/document_pass.h"

#include <algorithm>

#include "core/results/verdicts.h"

namespace tessaro::results {
namespace {

void RemoveGeneratedLines(TStructItemData& item) {
    const std::size_t count =
        std::min<std::size_t>(item.GeneratedLineCount, item.ResultLines.size());
    item.ResultLines.Truncate(item.ResultLines.size() - count);
    item.GeneratedLineCount = 0;
}

// Decodes the item's function lines once each: the ones that start with "F" make display
// lines, and every line the judge still needs is judged on the way.
void CollectLines(TStructItemData& item, DocumentResults& results, const DisplayContext& context,
                  LineList& out, MeasurementJudge* judge = nullptr) {
    DisplayContext itemContext = context;
    TGraphData_Solar graph;
    itemContext.graph = &graph;
    for (std::string_view line : item.FpLines) {
        const bool shown = !line.empty() && line.front() == 'F';
        const bool judged = judge != nullptr && !judge->Settled();
        if (!shown && !judged) continue;
        if (shown) graph = TGraphData_Solar{};
        const DecodeOutcome outcome = results.Decode(line, item.ProtVer, shown ? &graph : nullptr);
        if (judged) judge->Take(line, outcome, results.Data());
        if (!shown || outcome == DecodeOutcome::NotAFunctionLine ||
            outcome == DecodeOutcome::NoCode)
            continue;
        GenerateDisplayLines(results.Data(), itemContext, out);
    }
}

std::int32_t CountTitles(const LineList& lines) {
    return static_cast<std::int32_t>(std::count_if(lines.begin(), lines.end(), IsTitleLine));
}

// The structure tree as the verdict passes read it.
class VerdictTree {
public:
    using Item = StructureNode*;
    VerdictTree(StructureDocument& document, bool measurementsJudged)
        : document_(document), measurementsJudged_(measurementsJudged) {}

    Item Root() const { return document_.Root(); }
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
    EvaluateVerdicts(tree, results);
}

}  // namespace

namespace {

void ReplaceGeneratedLines(TStructItemData& item, DocumentResults& results,
                           const DisplayContext& context, MeasurementJudge* judge) {
    RemoveGeneratedLines(item);
    // Made apart and appended in one step, so that the item's lines grow once; the scratch
    // list keeps its room from item to item.
    thread_local LineList generated;
    generated.clear();
    CollectLines(item, results, context, generated, judge);
    item.ResultLines.ReserveMore(generated.size(), generated.TextSize());
    for (std::string_view line : generated)
        item.ResultLines.push_back(line);
    item.GeneratedLineCount = static_cast<std::uint32_t>(generated.size());
    CountSubResults(item);
}

}  // namespace

void GenerateItemLines(TStructItemData& item, DocumentResults& results,
                       const DisplayContext& context) {
    ReplaceGeneratedLines(item, results, context, nullptr);
}

void PrepareMeasurement(TStructItemData& item, DocumentResults& results,
                        const DisplayContext& context) {
    MeasurementJudge judge(item.ALineCode);
    ReplaceGeneratedLines(item, results, context, &judge);
    item.Verdict = judge.Verdict();
}

void MakeMeasurementLines(TStructItemData& item, DocumentResults& results,
                          const DisplayContext& context, LineList& lines) {
    MeasurementJudge judge(item.ALineCode);
    CollectLines(item, results, context, lines, &judge);
    item.Verdict = judge.Verdict();
}

void CountSubResults(TStructItemData& item) {
    item.SubResultCount = CountTitles(item.ResultLines);
}

std::size_t PrepareDocumentResults(StructureDocument& document, DocumentResults& results,
                                   const DisplayContext& context) {
    std::size_t count = 0;
    if (document.Root() == nullptr) return 0;
    ForEachInSubtree(*document.Root(), [&](StructureNode& node) {
        if (!IsMeasurementType(node.data.Type)) return;
        PrepareMeasurement(node.data, results, context);
        ++count;
    });
    RunVerdictPasses(document, results, true);
    return count;
}

bool RewrapInspectionTexts(StructureDocument& document, DocumentResults& results,
                           const DisplayContext& context) {
    bool changed = false;
    if (document.Root() == nullptr) return false;
    ForEachInSubtree(*document.Root(), [&](StructureNode& node) {
        TStructItemData& item = node.data;
        if (!IsMeasurementType(item.Type)) return;
        const bool wraps = std::any_of(item.FpLines.begin(), item.FpLines.end(), [](const auto& l) {
            return HasWrappedTexts(FunctionCodeOf(l));
        });
        if (!wraps) return;
        LineList fresh;
        CollectLines(item, results, context, fresh);
        if (item.GeneratedLineCount == fresh.size()) return;
        GenerateItemLines(item, results, context);
        changed = true;
    });
    return changed;
}

void EvaluateDocumentVerdicts(StructureDocument& document, DocumentResults& results) {
    RunVerdictPasses(document, results, false);
}

void EvaluateStructureVerdicts(StructureDocument& document, DocumentResults& results) {
    RunVerdictPasses(document, results, true);
}

}  // namespace tessaro::results
