/*
 * Checks the verdict rules one level at a time. MeasurementVerdict turns one measurement's result
 * lines and its optional A-line code into a verdict. EvaluateVerdicts walks a tree and writes a
 * verdict on every item, and StructureVerdict folds a list of verdicts into one. ResultLinesToSave
 * and OmitsHeaderLines decide which extra lines are kept when saving. The tree tests build a
 * vector-backed TestTree from index 0 down with Add, run EvaluateVerdicts once, and read the
 * written verdicts back. A DocumentResults rides along in each call and collects format errors
 * until they are taken.
 */
#include "core/results/verdicts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro::results {
namespace {

// A small stand-in for the document tree: items in a vector, children by index.
struct TestTree {
    struct Node {
        int type = 0;
        std::vector<std::string> lines;
        std::uint8_t aLineCode = kNoLineCode;
        // Starts at 99 rather than at any verdict the tests expect, so an item the evaluation
        // never wrote fails its check instead of passing by accident.
        std::uint8_t verdict = 99;
        std::vector<int> children;
    };
    using Item = int;
    // Ids are indexes into nodes, so the first Add returns 1 and each later one returns the next
    // index.
    std::vector<Node> nodes{Node{}};  // 0 is the root

    int Add(int parent, int type, std::vector<std::string> lines = {},
            std::uint8_t aLineCode = kNoLineCode) {
        // push_back may reallocate nodes, which is why the parent is reached by index only after
        // the push and no reference is held across it.
        nodes.push_back(Node{type, std::move(lines), aLineCode, 99, {}});
        const int id = static_cast<int>(nodes.size()) - 1;
        nodes[static_cast<std::size_t>(parent)].children.push_back(id);
        return id;
    }

    Item Root() const { return 0; }
    const std::vector<int>& Children(Item item) const { return At(item).children; }
    int Type(Item item) const { return At(item).type; }
    std::uint8_t Verdict(Item item) const { return At(item).verdict; }
    void SetVerdict(Item item, std::uint8_t verdict) { nodes[Index(item)].verdict = verdict; }
    const std::vector<std::string>& FpLines(Item item) const { return At(item).lines; }
    // Every item reports protocol version 1, the same version the MeasurementVerdict cases pass
    // directly.
    int ProtVer(Item) const { return 1; }
    std::uint8_t ALineCode(Item item) const { return At(item).aLineCode; }
    // No item has curve data here, so the graph accessor always gives null.
    TGraphData_Solar* Graph(Item) { return nullptr; }

private:
    static std::size_t Index(Item item) { return static_cast<std::size_t>(item); }
    const Node& At(Item item) const { return nodes[Index(item)]; }
};

constexpr int kObject = 1, kBlock = 2, kFuse = 5, kRcd = 6;
// The four result strings differ in their fourth field (0, 2, 3, 1), and kNoJudgement also leaves
// two value fields empty. The trailing comments give the status each maps to.
const std::string kPass = "F;51;0;0;1;0;230;230;0;50;";     // status 0
const std::string kFail = "F;51;0;2;1;0;230;230;0;50;";     // status 1
const std::string kOther = "F;51;0;3;1;0;230;230;0;50;";    // status 2
const std::string kNoJudgement = "F;51;0;1;1;0;230;;;50;";  // status 5
// The second field selects how a line is read: the 202 line judges nothing, and the 301 line reads
// as a pass from its text fields.
const std::string kInsulationTester = "F;202;0;1;1.2G;1000;1;1;1;1;1;x;a;b;";
const std::string kMachine = "F;301;1.5kV;x;10mA;2mA;PASS;y;";

TEST(MeasurementVerdict, FromTheStatusOfEachLine) {
    struct Case {
        std::vector<std::string> lines;
        std::uint8_t aLineCode;
        std::uint8_t expected;
    };
    // Worked traces: a pass then another judgement gives another judgement, and adding a failure
    // gives a failure. Reading stops at a failure, so an undecodable line after it is never
    // judged. An undecodable line before the failure gives undecodable. An A-line code replaces
    // the lines' verdict: 1 fails, 0 passes and 2 gives copied-other. A line that cannot be
    // decoded still gives undecodable, and so does a line that is too short.
    const Case cases[] = {
        {{}, kNoLineCode, kVerdictPassed},
        {{kPass}, kNoLineCode, kVerdictPassed},
        {{kPass, kOther}, kNoLineCode, kVerdictOther},
        {{kPass, kOther, kFail}, kNoLineCode, kVerdictFailed},
        {{kFail, "F;99;1;"}, kNoLineCode, kVerdictFailed},  // later lines are not judged
        {{kNoJudgement}, kNoLineCode, kVerdictOther},
        {{kInsulationTester}, kNoLineCode, kVerdictNothingToJudge},
        {{kMachine}, kNoLineCode, kVerdictPassed},
        {{kPass, "F;99;1;", kFail}, kNoLineCode, kVerdictUndecodable},
        {{"F;51"}, kNoLineCode, kVerdictUndecodable},
        {{kPass, kPass}, 1, kVerdictFailed},  // the "A" line overrides
        {{kFail}, 0, kVerdictPassed},
        {{kFail}, 2, kVerdictCopiedOther},
        {{"F;99;"}, 1, kVerdictUndecodable},
        {{"F;25;0;255;0.5;"}, kNoLineCode, kVerdictOther},  // 255 maps to status 3
        {{"F;202;0;2;1;"},
         kNoLineCode,
         kVerdictNothingToJudge},  // insulation testers judge nothing
    };
    for (const Case& c : cases) {
        // A fresh DocumentResults per case, since a format error raised by one case would
        // otherwise stay collected for the next.
        DocumentResults results;
        EXPECT_EQ(MeasurementVerdict(c.lines, 1, c.aLineCode, results), c.expected)
            << (c.lines.empty() ? "(none)" : c.lines.back()) << " A=" << int(c.aLineCode);
    }
}

// Trace: the RCD measurement (pass, other, fail) fails, so the RCD fails. The fuse passes on its
// own line but takes the RCD's failure. A Block or Object without a measurement of its own stays
// at nothing to judge. So does the quiet fuse, whatever fails below it, while its RCD child is
// still judged. The fuse with only an insulation-tester line also judges nothing.
TEST(EvaluateVerdicts, FailuresClimbThroughCircuitsNotIntoBlocks) {
    TestTree tree;
    DocumentResults results;
    const int object = tree.Add(0, kObject);
    const int block = tree.Add(object, kBlock);
    const int fuse = tree.Add(block, kFuse);
    const int fuseMeasurement = tree.Add(fuse, kTypeMeasurement, {kPass});
    const int rcd = tree.Add(fuse, kRcd);
    const int rcdMeasurement = tree.Add(rcd, kTypeMeasurement, {kPass, kOther, kFail});
    const int quiet = tree.Add(block, kFuse);  // nothing measured on it
    const int quietChild = tree.Add(quiet, kRcd);
    tree.Add(quietChild, kTypeMeasurement, {kFail});
    const int insulated = tree.Add(block, kFuse);
    tree.Add(insulated, kTypeMeasurement, {kInsulationTester});

    EvaluateVerdicts(tree, results);
    EXPECT_EQ(tree.Verdict(rcdMeasurement), kVerdictFailed);
    EXPECT_EQ(tree.Verdict(fuseMeasurement), kVerdictPassed);
    EXPECT_EQ(tree.Verdict(rcd), kVerdictFailed);
    EXPECT_EQ(tree.Verdict(fuse), kVerdictFailed);           // takes the failure of the RCD below
    EXPECT_EQ(tree.Verdict(block), kVerdictNothingToJudge);  // Blocks judge only their own
    EXPECT_EQ(tree.Verdict(object), kVerdictNothingToJudge);
    EXPECT_EQ(tree.Verdict(quiet), kVerdictNothingToJudge);  // 5 stays 5 whatever lies below
    EXPECT_EQ(tree.Verdict(quietChild), kVerdictFailed);
    EXPECT_EQ(tree.Verdict(insulated), kVerdictNothingToJudge);
}

// rcd1's own line gives another judgement. The deep fuse's A-line code 1 fails it despite its
// passing line, and rcd2 takes that failure. The fuse meets both and ends failed, because failure
// is worse than another judgement in either order.
TEST(EvaluateVerdicts, OtherJudgementsClimbAndFailureWins) {
    TestTree tree;
    DocumentResults results;
    const int fuse = tree.Add(0, kFuse);
    tree.Add(fuse, kTypeMeasurement, {kPass});
    const int rcd1 = tree.Add(fuse, kRcd);
    tree.Add(rcd1, kTypeMeasurement, {kOther});
    const int rcd2 = tree.Add(fuse, kRcd);
    tree.Add(rcd2, kTypeMeasurement, {kPass});
    const int deep = tree.Add(rcd2, kFuse);
    tree.Add(deep, kTypeMeasurement, {kPass}, 1);

    EvaluateVerdicts(tree, results);
    EXPECT_EQ(tree.Verdict(rcd1), kVerdictOther);
    EXPECT_EQ(tree.Verdict(deep), kVerdictFailed);
    EXPECT_EQ(tree.Verdict(rcd2), kVerdictFailed);
    EXPECT_EQ(tree.Verdict(fuse), kVerdictFailed);  // 7 from rcd1 first, then 1 from below rcd2
}

// One step of the climb: an item with its own measurement (or none: nothing to judge) and one
// child of the given type with its own measurement.
TEST(EvaluateVerdicts, EachPropagationRule) {
    // Local type numbers for item kinds the file-level constants do not name. kObjectItem has the
    // same value as kObject.
    constexpr int kObjectItem = 1, kLightningRod = 3, kMpe = 4, kConnection = 14, kRoom = 12;
    const std::vector<std::string> kNothing;
    struct Case {
        const char* rule;
        int type;
        std::vector<std::string> ownLines;  // empty: no measurement, verdict 5
        int childType;
        std::vector<std::string> childLines;
        std::uint8_t expected;
    };
    // The numbers in the rule names are verdict values: 0 passed, 1 failed, 5 nothing to judge, 7
    // another judgement. A circuit item at 0 takes a failed or other child, one at 7 takes only a
    // failure, and one at 1 or 5 keeps its value. Block, Lightning rod and MPE children are never
    // taken, and those types take nothing from below.
    const Case cases[] = {
        {"0 takes a failure", kFuse, {kPass}, kRcd, {kFail}, kVerdictFailed},
        {"0 takes another judgement", kFuse, {kPass}, kConnection, {kOther}, kVerdictOther},
        {"0 stays 0 over passes", kFuse, {kPass}, kRcd, {kPass}, kVerdictPassed},
        {"0 stays 0 over nothing judged", kFuse, {kPass}, kRcd, kNothing, kVerdictPassed},
        {"7 takes a failure", kRcd, {kOther}, kFuse, {kFail}, kVerdictFailed},
        {"7 stays 7 over passes", kRcd, {kOther}, kFuse, {kPass}, kVerdictOther},
        {"1 stays 1 over passes", kFuse, {kFail}, kRcd, {kPass}, kVerdictFailed},
        {"5 keeps 5 over a failure", kFuse, kNothing, kRcd, {kFail}, kVerdictNothingToJudge},
        {"5 keeps 5 over another", kRoom, kNothing, kFuse, {kOther}, kVerdictNothingToJudge},
        {"a Room is a circuit item too", kRoom, {kPass}, kFuse, {kFail}, kVerdictFailed},
        {"a Block below is skipped", kFuse, {kPass}, kBlock, {kFail}, kVerdictPassed},
        {"a Lightning rod below is skipped",
         kFuse,
         {kPass},
         kLightningRod,
         {kFail},
         kVerdictPassed},
        {"an MPE below is skipped", kFuse, {kPass}, kMpe, {kFail}, kVerdictPassed},
        {"an Object takes nothing", kObjectItem, {kPass}, kFuse, {kFail}, kVerdictPassed},
        {"a Block takes nothing", kBlock, {kPass}, kFuse, {kFail}, kVerdictPassed},
        {"a Lightning rod takes nothing", kLightningRod, {kPass}, kFuse, {kFail}, kVerdictPassed},
        {"an MPE takes nothing", kMpe, {kPass}, kRcd, {kOther}, kVerdictPassed},
    };
    for (const Case& c : cases) {
        TestTree tree;
        DocumentResults results;
        const int item = tree.Add(0, c.type);
        // Empty own lines add no measurement, which leaves the item at nothing to judge before the
        // climb.
        if (!c.ownLines.empty()) tree.Add(item, kTypeMeasurement, c.ownLines);
        const int child = tree.Add(item, c.childType);
        if (!c.childLines.empty()) tree.Add(child, kTypeMeasurement, c.childLines);
        EvaluateVerdicts(tree, results);
        EXPECT_EQ(tree.Verdict(item), c.expected) << c.rule;
    }
}

// What lies below a Block, Lightning rod or MPE does not climb through it either.
TEST(EvaluateVerdicts, NothingClimbsThroughASkippedItem) {
    // 3 and 4 are the Lightning rod and MPE types. The item between is judged as nothing, the RCD
    // below it is still judged, and its failure stops there instead of reaching the fuse.
    for (const int skipped : {kBlock, 3, 4}) {
        TestTree tree;
        DocumentResults results;
        const int fuse = tree.Add(0, kFuse);
        tree.Add(fuse, kTypeMeasurement, {kPass});
        const int between = tree.Add(fuse, skipped);
        const int below = tree.Add(between, kRcd);
        tree.Add(below, kTypeMeasurement, {kFail});
        EvaluateVerdicts(tree, results);
        EXPECT_EQ(tree.Verdict(below), kVerdictFailed) << skipped;
        EXPECT_EQ(tree.Verdict(between), kVerdictNothingToJudge) << skipped;
        EXPECT_EQ(tree.Verdict(fuse), kVerdictPassed) << skipped;
    }
}

// Nothing-to-judge entries are ignored, so an empty list or only 5s gives 5. Both 2 and 3 count as
// another judgement, and a 1 beats the 7 and the 0 beside it.
TEST(StructureVerdict, CountsOnlyJudgedMeasurements) {
    EXPECT_EQ(StructureVerdict({}), kVerdictNothingToJudge);
    EXPECT_EQ(StructureVerdict({5, 5}), kVerdictNothingToJudge);
    EXPECT_EQ(StructureVerdict({5, 0}), kVerdictPassed);
    EXPECT_EQ(StructureVerdict({0, 2}), kVerdictOther);
    EXPECT_EQ(StructureVerdict({3}), kVerdictOther);
    EXPECT_EQ(StructureVerdict({7, 1, 0}), kVerdictFailed);
}

// With an ordinary first line, the lines starting X#PR and X#PL are dropped and the rest kept. The
// insulation-tester codes also drop the two X#PD lines that carry nothing after the tag, while the
// dated X#PD line stays.
TEST(ResultLinesToSave, InsulationTestersLoseOnlyTheirEmptyHeaderLines) {
    const std::vector<std::string> lines = {
        "X#PD01.02.03  04:05", "X#PNx",     "D;1;2;", "A;1;2;", "X#PD  ", "X#PD",
        "X#PR#L2Uln: 230",     "X#PL#L3lim"};
    EXPECT_EQ(ResultLinesToSave({kPass}, lines),
              (std::vector<std::string>{"X#PD01.02.03  04:05", "X#PNx", "D;1;2;", "A;1;2;",
                                        "X#PD  ", "X#PD"}));
    for (const char* code : {"201", "202", "204", "206", "207"}) {
        const std::vector<std::string> fp = {std::string("F;") + code + ";0;1;"};
        EXPECT_TRUE(OmitsHeaderLines(fp)) << code;
        EXPECT_EQ(ResultLinesToSave(fp, lines),
                  (std::vector<std::string>{"X#PD01.02.03  04:05", "X#PNx", "D;1;2;", "A;1;2;"}));
    }
    EXPECT_FALSE(OmitsHeaderLines({}));
    // A later insulation-tester line does not count; only the first result line selects the rule.
    EXPECT_FALSE(OmitsHeaderLines({kPass, kInsulationTester}));  // the first line decides
}

// Decoding an unknown line sets a flag that later good lines do not clear. FormatError only reads
// it, while TakeFormatError reads and clears it, which is why the second take is false.
TEST(DocumentResults, FormatErrorCollectsUntilTaken) {
    DocumentResults results;
    results.Decode(kPass, 1);
    EXPECT_FALSE(results.FormatError());
    results.Decode("F;99;1;", 1);
    results.Decode(kPass, 1);
    EXPECT_TRUE(results.FormatError());
    EXPECT_TRUE(results.TakeFormatError());
    EXPECT_FALSE(results.TakeFormatError());
    // The key of the message shown for undecoded functions is a fixed text.
    EXPECT_EQ(UndecodedFunctionsMessageKey(), "msgNewFunct_35");
}

}  // namespace
}  // namespace tessaro::results
