/*
 * Tests the undo history of a structure document. Each test starts from one Object under the root,
 * with the history cleared and modified reset, then edits only through the WithUndo functions and
 * checks what Undo and Redo bring back. The modified flag is checked against the state a
 * WriteDocument leaves, while SerializeDocument strings are used to compare whole document states.
 * The tests cover the limit on steps, refused edits, settings panel values, IDs after a save and
 * the names that steps report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/storage/document_writer.h"
#include "core/structure/undoable_edits.h"
#include "structure_test_support.h"

namespace tessaro {
namespace {

using namespace item_type;

class EditHistoryTest : public ::testing::Test {
protected:
    // Resetting modified and clearing the history after StartDocument makes the fresh document the
    // saved state, so its setup cannot be undone and any test's first Undo back to it clears
    // modified.
    EditHistoryTest() {
        test::StartDocument(document);
        object = &document.Root()->Child(0);
        document.modified = false;
        document.history.Clear(false);
    }
    StructureNode* AddBlock() {
        document.Template().Name = "Block";
        return AddItemWithUndo(document, kBlock, object).item;
    }
    void Rename(StructureNode& item, const std::string& name) {
        ApplyNameWithUndo(document, item, name, names, settings);
    }
    // Serializes without writing a file; the tests use the string to compare whole document
    // states.
    std::string Save() { return SerializeDocument(document); }

    StructureDocument document;
    StructureNode* object = nullptr;
    StructureNames names;
    MemorySettingsStore settings;
};

TEST_F(EditHistoryTest, KeepsTheNewestHundredSteps) {
    AddBlock();
    const std::string afterFirst = Save();
    for (int i = 0; i < 100; ++i)
        AddBlock();
    // Undo returns false once the history is empty; with 101 adds and room for a hundred steps the
    // count stops at 100, leaving the first Block in place.
    int undone = 0;
    while (document.history.Undo(document))
        ++undone;
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(Save(), afterFirst);   // the first step fell out of the history
    EXPECT_TRUE(document.modified);  // and with it the state of the file
}

TEST_F(EditHistoryTest, ModifiedFollowsTheSavedState) {
    StructureNode* block = AddBlock();
    EXPECT_TRUE(document.modified);
    document.history.Undo(document);
    EXPECT_FALSE(document.modified);
    document.history.Redo(document);
    EXPECT_TRUE(document.modified);

    // The file is removed at once: only the write's effect on the saved state matters here.
    const auto path = std::filesystem::temp_directory_path() / "tessaro_undo_clean_point.tsr";
    ASSERT_TRUE(WriteDocument(document, path));
    std::filesystem::remove(path);
    EXPECT_FALSE(document.modified);
    document.history.Undo(document);
    EXPECT_TRUE(document.modified);
    document.history.Redo(document);
    EXPECT_FALSE(document.modified);

    // Keystrokes after the save do not fold into a step before it.
    Rename(*block, "B");
    Rename(*block, "Bo");
    // The two renames fold into one step, so a single Undo goes back to the saved name and clears
    // modified.
    document.history.Undo(document);
    EXPECT_FALSE(document.modified);
    EXPECT_EQ(block->data.Name, "Block1");

    // A new edit after an undo past the saved state leaves no way back to it.
    document.history.Undo(document);
    // Adding after undoing past the saved state drops the redo steps, so undoing everything can no
    // longer reach the saved state.
    AddBlock();
    while (document.history.Undo(document)) {
    }
    EXPECT_TRUE(document.modified);
}

TEST_F(EditHistoryTest, RefusedEditsLeaveNoStep) {
    StructureNode& block = *AddBlock();
    document.history.Clear(false);
    document.modified = false;
    // Changing a Block to the type it already has is refused.
    EXPECT_FALSE(ChangeTypeWithUndo(document, block, kBlock).Succeeded());
    EXPECT_FALSE(
        DragDropWithUndo({document, block, document, object}).Succeeded());  // onto its parent
    // Stored with no item, so the setting has nothing to change and leaves no step.
    StoreSettingWithUndo(document, nullptr, PanelControl::kComment, PanelStateOf(block));
    Rename(block, block.data.Name);  // the name it has, chosen from the list
    EXPECT_FALSE(document.history.CanUndo());
    EXPECT_FALSE(document.modified);
}

TEST_F(EditHistoryTest, SettingsPanelValuesComeBack) {
    StructureNode& block = *AddBlock();
    SettingsPanelState panel = PanelStateOf(block);
    panel.values.Comment = "cellar";
    StoreSettingWithUndo(document, &block, PanelControl::kComment, panel);
    panel.measures[0] = 1;
    StoreSettingWithUndo(document, &block, PanelControl::kMeasures, panel, 0);
    // Only the measure step is undone; the comment stored in the step before stays.
    document.history.Undo(document);
    EXPECT_FALSE(block.data.MeasureIsSet(0));
    EXPECT_EQ(block.data.Settings().Comment, "cellar");
    document.history.Undo(document);
    EXPECT_EQ(block.data.Settings().Comment, "");
    document.history.Redo(document);
    document.history.Redo(document);
    EXPECT_EQ(block.data.Settings().Comment, "cellar");
    EXPECT_TRUE(block.data.MeasureIsSet(0));
}

// A save numbers the items afresh; an item that comes back must not share an ID with one that
// took its number meanwhile.
TEST_F(EditHistoryTest, ItemsThatComeBackAfterASaveKeepIdsUnique) {
    StructureNode& first = *AddBlock();
    StructureNode& second = *AddBlock();
    DeleteItemWithUndo(document, &first);
    // The save numbers the items afresh while first is deleted, so second may take first's old ID
    // before first comes back.
    Save();
    document.history.Undo(document);
    EXPECT_NE(first.data.ID, second.data.ID);
    EXPECT_EQ(document.FindById(first.data.ID), &first);
    EXPECT_EQ(document.FindById(second.data.ID), &second);
}

TEST_F(EditHistoryTest, StepsNameThemselves) {
    StructureNode& block = *AddBlock();
    // The key names the newest step that Undo would reverse; after one Undo the rename becomes the
    // redo step.
    EXPECT_EQ(document.history.UndoNameKey(), undo_step::kAdd);
    Rename(block, "Main");
    EXPECT_EQ(document.history.UndoNameKey(), undo_step::kRename);
    document.history.Undo(document);
    EXPECT_EQ(document.history.RedoNameKey(), undo_step::kRename);
    EXPECT_EQ(document.history.UndoNameKey(), undo_step::kAdd);
}

}  // namespace
}  // namespace tessaro
