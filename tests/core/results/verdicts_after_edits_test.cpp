// Verdicts follow every edit of the tree, not only an open or a download.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/results/document_pass.h"
#include "core/results/verdict_keeper.h"
#include "core/results/verdicts.h"
#include "core/storage/document_reader.h"
#include "core/structure/undoable_edits.h"

namespace tessaro::results {
namespace {

// Builds one structure item record: ID, PID (the parent, -1 for the top item), a fixed BID of -1,
// Name and Type, each ended by CRLF. Any extra lines follow as given, then a dashed line carrying
// the id. Item(3, 2, 5, "F1") is Fuse 3 under Block 2 with no lines of its own.
std::string Item(int id, int parent, int type, const std::string& name,
                 const std::string& lines = {}) {
    return "ID: " + std::to_string(id) + "\r\nPID: " + std::to_string(parent) +
           "\r\nBID: -1\r\nName: " + name + "\r\nType: " + std::to_string(type) + "\r\n" + lines +
           "----------" + std::to_string(id) + "\r\n";
}

// kPassLine and kFailLine differ only in the fourth field of the result string (0 against 2), and
// that field alone makes one measurement pass and the other fail.
const std::string kPassLine = "FP_String: F;51;0;0;1;0;230;230;0;50;\r\n";
const std::string kFailLine = "FP_String: F;51;0;2;1;0;230;230;0;50;\r\n";

// Object 1 with Block 2 (a passing measurement of its own, Fuse 3 with a failed measurement 4)
// and Block 5 (Fuse 6 with a passing measurement 7).
std::string Site() {
    // The header sections are empty, each closed by a dashed line, before the structure list.
    // Items are found by ID rather than by their order: measurement 8, Block 2's own pass, is
    // listed before Fuse 3.
    return "Version: 7\r\n$InstrumentData%\r\n------\r\n$HeaderOperator%\r\n------\r\n"
           "$HeaderInstrData%\r\n------\r\n$EndTableData%\r\n------\r\n\r\n$ReportComments%\r\n"
           "------\r\n$StructureItems%\r\n" +
           Item(1, -1, 1, "Object") + Item(2, 1, 2, "Board A") +
           Item(8, 2, kTypeMeasurement, "M", kPassLine) + Item(3, 2, 5, "F1") +
           Item(4, 3, kTypeMeasurement, "M", kFailLine) + Item(5, 1, 2, "Board B") +
           Item(6, 5, 5, "F2") + Item(7, 6, kTypeMeasurement, "M", kPassLine);
}

// Counts the items whose picture a tree view was told to draw again.
struct ChangedItems : StructureObserver {
    std::set<int32_t> ids;
    void ItemChanged(const StructureNode& item) override { ids.insert(item.data.ID); }
};

class VerdictsAfterEdits : public ::testing::Test {
protected:
    // Verdicts are prepared from the read text before the keeper and the observer are installed.
    // The assertions below check that starting state, so every later change comes from an edit.
    void SetUp() override {
        ASSERT_TRUE(ReadDocumentBytes(document, Site(), {}));
        DocumentResults results;
        PrepareDocumentResults(document, results);
        document.SetEditHooks(&keeper);
        document.AddObserver(&changed);
        ASSERT_EQ(VerdictOf(3), kVerdictFailed);
        ASSERT_EQ(VerdictOf(6), kVerdictPassed);
        ASSERT_EQ(VerdictOf(2), kVerdictPassed);  // a Block keeps its own measurement's verdict
        // Block 2 passes on its own measurement 8. The failure of Fuse 3 below it shows only as
        // the branch mark, because failures do not climb into a Block's verdict.
        ASSERT_EQ(BranchMark(*Node(2)), kVerdictFailed);
        // Only a pass lies under Block 5, which leaves no mark.
        ASSERT_EQ(BranchMark(*Node(5)), kVerdictNothingToJudge);
    }
    // Members are destroyed in reverse order, so changed goes before document; removing it here
    // keeps the document from pointing at a destroyed observer.
    void TearDown() override { document.RemoveObserver(&changed); }
    StructureNode* Node(int32_t id) { return document.FindById(id); }
    std::uint8_t VerdictOf(int32_t id) { return Node(id)->data.Verdict; }

    StructureDocument document{"All items"};
    VerdictKeeper keeper;
    ChangedItems changed;
};

TEST_F(VerdictsAfterEdits, ADraggedFailureTakesItsVerdictAlong) {
    // Measurement 4 moves from Fuse 3 to Fuse 6. Fuse 3 then has nothing measured, and Fuse 6
    // holds pass 7 and fail 4, so it takes the failure. The mark moves from Block 2 to Block 5.
    ASSERT_TRUE(DragDropWithUndo({document, *Node(4), document, Node(6)}).Succeeded());
    EXPECT_EQ(VerdictOf(3), kVerdictNothingToJudge);
    EXPECT_EQ(VerdictOf(6), kVerdictFailed);
    EXPECT_EQ(BranchMark(*Node(2)), kVerdictNothingToJudge);
    EXPECT_EQ(BranchMark(*Node(5)), kVerdictFailed);
    for (int32_t id : {2, 3, 5, 6})
        EXPECT_TRUE(changed.ids.contains(id)) << id;  // their pictures are drawn again

    // Straight under a Block, the failure is the Block's own.
    ASSERT_TRUE(DragDropWithUndo({document, *Node(4), document, Node(5)}).Succeeded());
    EXPECT_EQ(VerdictOf(5), kVerdictFailed);
    // With only measurement 7 left under it, Fuse 6 passes again.
    EXPECT_EQ(VerdictOf(6), kVerdictPassed);
    EXPECT_EQ(BranchMark(*Node(5)), kVerdictNothingToJudge);  // the verdict already says it
}

TEST_F(VerdictsAfterEdits, ADeleteAndItsUndoChangeTheVerdictsBack) {
    // Without measurement 4, Fuse 3 has nothing measured and no failure is left under Object 1, so
    // neither Block 2 nor the Object carries a mark.
    ASSERT_TRUE(DeleteItemWithUndo(document, Node(4)).Succeeded());
    EXPECT_EQ(VerdictOf(3), kVerdictNothingToJudge);
    EXPECT_EQ(BranchMark(*Node(2)), kVerdictNothingToJudge);
    EXPECT_EQ(BranchMark(*Node(1)), kVerdictNothingToJudge);

    // Cleared so that only the redraws caused by the undo are checked.
    changed.ids.clear();
    // Undo brings measurement 4 back, and the verdicts and the mark return with it through the
    // same edit hooks.
    ASSERT_TRUE(document.history.Undo(document));
    EXPECT_EQ(VerdictOf(3), kVerdictFailed);
    EXPECT_EQ(BranchMark(*Node(2)), kVerdictFailed);
    EXPECT_TRUE(changed.ids.contains(3));
    EXPECT_TRUE(changed.ids.contains(2));

    ASSERT_TRUE(document.history.Redo(document));
    EXPECT_EQ(VerdictOf(3), kVerdictNothingToJudge);
}

// Both documents are read from the same text, so their ids repeat and each lookup must go through
// its own document. Each document gets its own keeper.
TEST_F(VerdictsAfterEdits, ADropIntoAnotherDocumentJudgesBothDocuments) {
    StructureDocument other{"All items"};
    ASSERT_TRUE(ReadDocumentBytes(other, Site(), {}));
    DocumentResults results;
    PrepareDocumentResults(other, results);
    VerdictKeeper otherKeeper;
    other.SetEditHooks(&otherKeeper);

    // Fuse 3 and its failed measurement 4 leave document for Fuse 6 in other. The source loses
    // Block 2's mark, and the target gains one on Block 5.
    ASSERT_TRUE(DragDropWithUndo({document, *Node(3), other, other.FindById(6)}).Succeeded());
    EXPECT_EQ(BranchMark(*Node(2)), kVerdictNothingToJudge);
    EXPECT_EQ(other.FindById(6)->data.Verdict, kVerdictFailed);  // the fuse below it failed
    EXPECT_EQ(BranchMark(*other.FindById(5)), kVerdictFailed);
}

// Each case is checked in both argument orders, so WorseVerdict must not depend on order.
// Undecodable and copied-other verdicts both count as another judgement against a pass, and
// nothing to judge loses to any real verdict.
TEST(WorseVerdict, FailedThenToCheckThenPassedThenNothing) {
    struct Case {
        std::uint8_t a, b, worse;
    };
    const Case cases[] = {
        {kVerdictFailed, kVerdictOther, kVerdictFailed},
        {kVerdictPassed, kVerdictOther, kVerdictOther},
        {kVerdictPassed, kVerdictCopiedOther, kVerdictOther},
        {kVerdictUndecodable, kVerdictPassed, kVerdictOther},
        {kVerdictNothingToJudge, kVerdictPassed, kVerdictPassed},
        {kVerdictNothingToJudge, kVerdictNothingToJudge, kVerdictNothingToJudge},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorseVerdict(c.a, c.b), c.worse) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(WorseVerdict(c.b, c.a), c.worse) << int(c.b) << " " << int(c.a);
    }
}

}  // namespace
}  // namespace tessaro::results
