#pragma once

// The verdict of every structure item, taken from the instrument's own judgements: nothing here
// compares a value with a limit.

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/results/document_results.h"
#include "core/results/result_records.h"

namespace tessaro::results {

// Verdict codes of an item.
inline constexpr std::uint8_t kVerdictPassed = 0;
inline constexpr std::uint8_t kVerdictFailed = 1;
inline constexpr std::uint8_t kVerdictCopiedOther = 2;  // from an "A" line; counts like 7
inline constexpr std::uint8_t kVerdictUndecodable = 3;
inline constexpr std::uint8_t kVerdictNothingToJudge = 5;
inline constexpr std::uint8_t kVerdictOther = 7;

// ALineCode when the item has no "A" line.
inline constexpr std::uint8_t kNoLineCode = 5;

// Item types the verdict passes look at.
inline constexpr int kTypeMeasurement = 23;
inline constexpr int kTypeGraphMeasurement = 24;
inline constexpr int kFirstCircuitType = 5;  // Fuses and below; 2 to 4 are Block, Lightning
                                             // rod and MPE, which keep their own verdict

inline bool IsMeasurementType(int type) {
    return type == kTypeMeasurement || type == kTypeGraphMeasurement;
}

// How the function line with this code takes part in a verdict.
enum class LineJudgement {
    Status,           // the Status of the record counts
    NothingToJudge,   // insulation testers: the measurement has nothing to judge
    LeavesUnchanged,  // no judgement of its own
};
struct JudgedCode {
    LineJudgement judgement;
    RecordId record;  // the record whose Status counts
};
JudgedCode JudgementOf(int functionCode);

// Judges a measurement's function lines one at a time, as they are decoded, so that a pass
// which decodes them anyway (the display lines) judges them on the way. `aLineCode` (not 5)
// replaces the judgement of every decodable line.
class MeasurementJudge {
public:
    explicit MeasurementJudge(std::uint8_t aLineCode) : aLineCode_(aLineCode) {}
    // The line just decoded into `data` with this outcome. Once settled (failed, or a line
    // this program cannot read), further lines change nothing and need not be decoded for it.
    void Take(std::string_view line, DecodeOutcome outcome, TResultsData& data);
    bool Settled() const { return settled_; }
    std::uint8_t Verdict() const { return verdict_; }

private:
    std::uint8_t aLineCode_;
    std::uint8_t verdict_ = kVerdictPassed;
    bool settled_ = false;
};

// Verdict of one measurement item from its function lines. Decodes into `results`, which keeps
// the last line.
std::uint8_t MeasurementVerdict(const LineList& fpLines, int protocolVersion,
                                std::uint8_t aLineCode, DocumentResults& results,
                                TGraphData_Solar* graph = nullptr);

// A structure item's verdict from the verdicts of its direct measurement children.
std::uint8_t StructureVerdict(const std::vector<std::uint8_t>& measurementVerdicts);

// A circuit item's verdict after one propagation step, from its own verdict and those of its
// counted children (not Blocks, Lightning rods, MPEs or measurements).
std::uint8_t PropagatedVerdict(std::uint8_t own, const std::vector<std::uint8_t>& childVerdicts);

// Sets the verdict of every item of a tree. `Tree` is any tree model that offers:
//   typename Tree::Item                                  a copyable handle
//   Item Root()                                          the invisible root
//   Children(Item)                                       a range of Items, in order
//   int Type(Item)                                       item type code 0 to 42
//   std::uint8_t Verdict(Item); void SetVerdict(Item, std::uint8_t)
//   const LineList& FpLines(Item)                        empty for all but measurements
//   int ProtVer(Item); std::uint8_t ALineCode(Item)
//   TGraphData_Solar* Graph(Item)                        may return nullptr
template <typename Tree>
void EvaluateVerdicts(Tree& tree, DocumentResults& results) {
    using Item = typename Tree::Item;
    // 1. Measurement items (every item's own function lines), unless a tree that offers
    // `bool MeasurementsJudged()` says they were judged while their display lines were made.
    bool judged = false;
    if constexpr (requires(const Tree& t) { t.MeasurementsJudged(); })
        judged = tree.MeasurementsJudged();

    // Depth first, children in order, without the root. A file may hold a chain of any depth,
    // so the walk keeps its own stack instead of recursing. Judged measurements are left out:
    // the passes below only read them as children, and they are most of a whole site.
    std::vector<Item> order;
    std::vector<Item> pending;
    auto pushChildren = [&](const Item& item) {
        const auto children = tree.Children(item);
        for (auto child = std::rbegin(children); child != std::rend(children); ++child)
            pending.push_back(*child);
    };
    pushChildren(tree.Root());
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        if (!judged || !IsMeasurementType(tree.Type(item))) order.push_back(item);
        pushChildren(item);
    }

    for (const Item& item : order) {
        if (judged) break;
        tree.SetVerdict(item, MeasurementVerdict(tree.FpLines(item), tree.ProtVer(item),
                                                 tree.ALineCode(item), results, tree.Graph(item)));
    }
    // 2. Structure items from their measurements.
    for (const Item& item : order) {
        if (IsMeasurementType(tree.Type(item))) continue;
        std::vector<std::uint8_t> verdicts;
        for (const Item& child : tree.Children(item)) {
            if (IsMeasurementType(tree.Type(child))) verdicts.push_back(tree.Verdict(child));
        }
        tree.SetVerdict(item, StructureVerdict(verdicts));
    }
    // 3. Failures and other judgements climb through the circuit items. Children come before
    // their parents in reverse order, so a deep chain settles in one pass instead of one per
    // level; a verdict only ever grows more severe, so the result is the same in any order.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto position = order.rbegin(); position != order.rend(); ++position) {
            const Item& item = *position;
            const int type = tree.Type(item);
            if (type < kFirstCircuitType || IsMeasurementType(type)) continue;
            std::vector<std::uint8_t> verdicts;
            for (const Item& child : tree.Children(item)) {
                const int childType = tree.Type(child);
                if ((childType >= 2 && childType <= 4) || IsMeasurementType(childType)) continue;
                verdicts.push_back(tree.Verdict(child));
            }
            const std::uint8_t next = PropagatedVerdict(tree.Verdict(item), verdicts);
            if (next != tree.Verdict(item)) {
                tree.SetVerdict(item, next);
                changed = true;
            }
        }
    }
}

}  // namespace tessaro::results
