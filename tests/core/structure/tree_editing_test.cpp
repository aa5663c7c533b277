/*
 * Tests the editing operations on a StructureDocument tree: adding and naming items, deleting,
 * changing and redefining types, copying subtrees, and dragging items within a document or into
 * another one. Each of these is held to the level limit of ten and to which type may sit under
 * which. Documents are built with StartDocument and AddNamed, or with InsertChild where a test
 * needs items that editing calls would not make, such as Measurements or Undefined items. Further
 * tests cover the settings panel that fills the new-item template and stores edits, the name
 * history, observer notifications, limit-row order and freeing very deep trees.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/structure/settings_panel.h"
#include "core/structure/tree_editing.h"
#include "structure_test_support.h"

namespace tessaro {
namespace {

using namespace item_type;
using test::AddNamed;
using test::StartDocument;

// The Object that StartDocument creates is the root's first child; Objects added later come after
// it.
StructureNode& FirstObject(StructureDocument& document) {
    return document.Root()->Child(0);
}

TEST(NewDocument, HoldsRootZeroAndObjectOne) {
    StructureDocument document;
    StartDocument(document);
    StructureNode* root = document.Root();
    ASSERT_NE(root, nullptr);
    // The root has ID 0, ShowIndex -1 and no image; the Object gets ID 1 and the template name
    // "Object" numbered 1.
    EXPECT_EQ(root->data.ID, 0);
    EXPECT_EQ(root->data.Type, kRoot);
    EXPECT_EQ(root->data.ShowIndex, -1);
    EXPECT_EQ(root->Text(), "All items");
    EXPECT_EQ(root->Image(), -1);
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(FirstObject(document).data.ID, 1);
    EXPECT_EQ(FirstObject(document).Text(), "Object1");
    EXPECT_EQ(FirstObject(document).Image(), 9);
}

TEST(DefaultItemName, NumbersAfterTheLargestNumberAmongSiblings) {
    struct Case {
        std::vector<std::string> siblings;
        std::string base;
        std::string expected;
    };
    // The number after the base is one more than the largest numbered sibling, so Block1 and
    // Block3 give Block4, not the gap 2; "Fx", a bare "F" and "Other12" add nothing, and a parent
    // without children gives 1.
    const Case cases[] = {
        {{}, "Block", "Block1"},         {{"Block1", "Block3"}, "Block", "Block4"},
        {{"F1", "F7", "Fx"}, "F", "F8"}, {{"F", "F2"}, "F", "F3"},
        {{"Fuse9", "F1"}, "F", "F2"},  // "use9" is no number
        {{"Other12"}, "F", "F1"},
    };
    for (const Case& c : cases) {
        // A fresh document per case keeps earlier cases' siblings out.
        StructureDocument document;
        StartDocument(document);
        StructureNode& object = FirstObject(document);
        for (const std::string& name : c.siblings)
            AddNamed(document, object, kBlock, name);
        EXPECT_EQ(DefaultItemName(&object, c.base), c.expected) << c.base;
    }
}

TEST(AddItem, NamesTheNewItemAmongItsParentsChildren) {
    StructureDocument document;
    StartDocument(document);
    StructureNode& object = FirstObject(document);
    AddNamed(document, object, kBlock, "Block1");
    AddNamed(document, object, kBlock, "Block3");
    document.Template().Name = "Block";
    const EditResult added = AddItem(document, kBlock, &object);
    ASSERT_TRUE(added.Succeeded());
    // Siblings Block1 and Block3 make the new one Block4, and the edit marks the document
    // modified.
    EXPECT_EQ(added.item->Text(), "Block4");
    EXPECT_EQ(added.item->Parent(), &object);
    EXPECT_TRUE(document.modified);

    // Objects always go under the root.
    document.Template().Name = "Object";
    const EditResult object2 = AddItem(document, kObject, document.Root());
    EXPECT_EQ(object2.item->Parent(), document.Root());
    EXPECT_EQ(object2.item->Text(), "Object2");
}

TEST(AddItem, LevelTenIsAllowedElevenIsRefused) {
    StructureDocument document;
    StartDocument(document);
    StructureNode* parent = &FirstObject(document);  // level 1
    // Blocks at levels 2 to 10 all succeed, leaving parent as the deepest allowed item.
    for (int level = 2; level <= 10; ++level) {
        document.Template().Name = "Block";
        const EditResult result = AddItem(document, kBlock, parent);
        ASSERT_TRUE(result.Succeeded()) << level;
        EXPECT_EQ(result.item->Level(), level);
        parent = result.item;
    }
    const size_t before = document.ItemCount();
    const int32_t counter = document.IdCounter();
    const EditResult tooDeep = AddItem(document, kBlock, parent);
    EXPECT_EQ(tooDeep.outcome, EditOutcome::kTooDeep);
    EXPECT_EQ(tooDeep.MessageKey(), "msgMaxLevel_35");
    // A refused add leaves the item count and the ID counter as they were, so it uses up no ID.
    EXPECT_EQ(document.ItemCount(), before);
    EXPECT_EQ(document.IdCounter(), counter);
}

TEST(Identifiers, FreshAfterDeleteAndPositionsAfterRenumbering) {
    StructureDocument document;
    StartDocument(document);
    StructureNode& object = FirstObject(document);
    StructureNode& block = AddNamed(document, object, kBlock, "B");  // ID 2
    AddNamed(document, block, kFuse, "F1");                          // ID 3
    // Deleting B takes its child F1 with it, so neither ID is found afterwards.
    ASSERT_TRUE(DeleteItem(document, &block).Succeeded());
    EXPECT_EQ(document.FindById(2), nullptr);
    EXPECT_EQ(document.FindById(3), nullptr);
    StructureNode& again = AddNamed(document, object, kBlock, "B2");
    // IDs are not reused: after 2 and 3 are deleted the next item still gets 4, then F gets 5 and
    // B3 gets 6.
    EXPECT_EQ(again.data.ID, 4);
    StructureNode& fuse = AddNamed(document, again, kFuse, "F");
    StructureNode& second = AddNamed(document, object, kBlock, "B3");
    EXPECT_EQ(document.FindById(6), &second);

    std::vector<std::pair<int32_t, int32_t>> renumbered;
    // RenumberItems calls back once per item except the root, after the item has its new ID,
    // passing the old one; new IDs run from 1 in tree order, closing the gap the delete left.
    RenumberItems(document, [&](StructureNode& item, int32_t oldId) {
        renumbered.emplace_back(oldId, item.data.ID);
    });
    const std::vector<std::pair<int32_t, int32_t>> expected{{1, 1}, {4, 2}, {5, 3}, {6, 4}};
    EXPECT_EQ(renumbered, expected);
    EXPECT_EQ(object.data.PID, -1);
    EXPECT_EQ(object.data.BID, -1);
    // References follow the new numbers: the fuse's PID is 2, again's new ID, and B3's BID is 2 as
    // well.
    EXPECT_EQ(again.data.PID, 1);
    EXPECT_EQ(fuse.data.PID, 2);
    EXPECT_EQ(second.data.BID, 2);
    // FindById answers with the new IDs, so second, which was 6, is now found as 4.
    EXPECT_EQ(document.FindById(4), &second);
    EXPECT_EQ(document.FindById(3), &fuse);
}

TEST(DeleteItem, ConfirmationTextPutsTheNameFirstInGerman) {
    const TextLookup texts = test::FakeTexts({{"msgDelItemConfirm_3", "Delete"}});
    // The language name is passed in upper case; for DEUTSCH the item name comes before the text,
    // otherwise after it, with "?" at the end either way.
    EXPECT_EQ(DeleteConfirmationText(texts, "ENGLISH", "F1"), "Delete F1?");
    EXPECT_EQ(DeleteConfirmationText(texts, "DEUTSCH", "F1"), "F1 Delete?");
    EXPECT_EQ(DeleteConfirmationCaptionKey(), "mbcConfirmation_20");
}

TEST(DeleteItem, DeletingTheRootLeavesAFreshRoot) {
    StructureDocument document;
    StartDocument(document);
    AddNamed(document, FirstObject(document), kBlock, "B");
    // A null item means the root; deleting it leaves a new empty root as the only item.
    ASSERT_TRUE(DeleteItem(document, nullptr).Succeeded());
    ASSERT_NE(document.Root(), nullptr);
    EXPECT_EQ(document.Root()->ChildCount(), 0u);
    EXPECT_EQ(document.Root()->data.Type, kRoot);
    EXPECT_EQ(document.ItemCount(), 1u);
    EXPECT_EQ(document.FindById(1), nullptr);
}

struct DragFixture {
    StructureDocument document;
    StructureNode* object = nullptr;
    StructureNode* block1 = nullptr;
    StructureNode* block2 = nullptr;
    StructureNode* fuse = nullptr;
    StructureNode* rcd = nullptr;
    StructureNode* measurement = nullptr;
    DragFixture() {
        StartDocument(document);
        object = &document.Root()->Child(0);
        block1 = &AddNamed(document, *object, kBlock, "B1");
        block2 = &AddNamed(document, *object, kBlock, "B2");
        fuse = &AddNamed(document, *block1, kFuse, "F1");
        // The Measurement is made with InsertChild and typed afterwards, so it has no name; its
        // one result line is checked again after copies.
        measurement = &document.InsertChild(*fuse, TStructItemData{});
        measurement->data.Type = kMeasurement;
        measurement->data.ResultLines = {"X#PN#L1Loop"};
        rcd = &AddNamed(document, *block2, kRcd, "R1");
    }
};

TEST(DragAndDrop, AcceptanceRules) {
    DragFixture f;
    auto accepts = [&](StructureNode& dragged, StructureNode* target, bool moveMode = false) {
        // DragOver takes the source document and item, the target document and item, and the
        // move-mode flag, and answers whether the drop would be accepted.
        return DragOver({f.document, dragged, f.document, target, moveMode});
    };
    EXPECT_FALSE(accepts(*f.fuse, nullptr));
    EXPECT_FALSE(accepts(*f.fuse, f.block1)) << "its own parent";
    EXPECT_FALSE(accepts(*f.block1, f.fuse)) << "inside its own subtree";
    EXPECT_TRUE(accepts(*f.fuse, f.rcd)) << "an RCD in another branch";
    EXPECT_FALSE(accepts(*f.fuse, f.object)) << "the table refuses";
    EXPECT_TRUE(accepts(*f.block1, f.block2, true)) << "a sibling in move mode";
    EXPECT_FALSE(accepts(*f.fuse, f.rcd, true)) << "a non-sibling in move mode";
}

TEST(DragAndDrop, ReparentingMovesTheSubtreeAndKeepsIds) {
    DragFixture f;
    // Without move mode, dropping onto an item makes the dragged item its child.
    const EditResult result = DragDrop({f.document, *f.fuse, f.document, f.rcd});
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(result.item, f.fuse);
    EXPECT_EQ(f.fuse->Parent(), f.rcd);
    // The Measurement moves with its Fuse, which keeps its ID.
    EXPECT_EQ(f.measurement->Parent(), f.fuse);
    EXPECT_EQ(f.block1->ChildCount(), 0u);
    EXPECT_EQ(f.document.FindById(f.fuse->data.ID), f.fuse);
    // ShowIndex becomes the position in the tree.
    EXPECT_EQ(f.document.Root()->data.ShowIndex, 0);
    EXPECT_EQ(f.object->data.ShowIndex, 1);
}

TEST(DragAndDrop, MoveModeReordersSiblings) {
    DragFixture f;
    StructureNode* block3 = &AddNamed(f.document, *f.object, kBlock, "B3");
    // In move mode the dragged sibling takes the target's position and the others close up: B1
    // dropped on B3 ends last, then dropped on B2 ends first.
    ASSERT_TRUE(DragDrop({f.document, *f.block1, f.document, block3, true}).Succeeded());
    std::vector<std::string> names;
    for (const auto& child : f.object->Children())
        names.push_back(child->Text());
    EXPECT_EQ(names, (std::vector<std::string>{"B2", "B3", "B1"}));
    ASSERT_TRUE(DragDrop({f.document, *f.block1, f.document, f.block2, true}).Succeeded());
    names.clear();
    for (const auto& child : f.object->Children())
        names.push_back(child->Text());
    EXPECT_EQ(names, (std::vector<std::string>{"B1", "B2", "B3"}));
}

TEST(DragAndDrop, SubtreeDepthAgainstTheLevelLimit) {
    struct Case {
        int targetLevel;
        int subtreeDepth;
        bool accepted;
    };
    // Level 10 is the deepest; a subtree of depth d lands at targetLevel + 1 + d.
    const Case cases[] = {{8, 1, true},  {8, 2, false}, {9, 0, true},
                          {9, 1, false}, {3, 6, true},  {3, 7, false}};
    for (const Case& c : cases) {
        StructureDocument document;
        StartDocument(document);
        StructureNode* target = &FirstObject(document);
        // The chain of "T" blocks below the Object brings target down to targetLevel.
        for (int level = 2; level <= c.targetLevel; ++level)
            target = &AddNamed(document, *target, kBlock, "T");
        // The dragged block hangs directly under the Object, apart from the target's chain, so the
        // drop never lands inside its own subtree.
        StructureNode* dragged = &AddNamed(document, FirstObject(document), kBlock, "D");
        StructureNode* deepest = dragged;
        for (int i = 0; i < c.subtreeDepth; ++i)
            deepest = &AddNamed(document, *deepest, kBlock, "d");
        const EditResult result = DragDrop({document, *dragged, document, target});
        if (c.accepted) {
            EXPECT_TRUE(result.Succeeded()) << c.targetLevel << "/" << c.subtreeDepth;
            EXPECT_EQ(deepest->Level(), c.targetLevel + 1 + c.subtreeDepth);
        } else {
            EXPECT_EQ(result.outcome, EditOutcome::kTooDeep)
                << c.targetLevel << "/" << c.subtreeDepth;
            EXPECT_EQ(result.MessageKey(), "msgMaxLevel_35");
            // A refused drop leaves the dragged block under the Object.
            EXPECT_EQ(dragged->Parent(), &FirstObject(document));
        }
    }
}

TEST(DragAndDrop, BetweenDocumentsGivesNewIdsAndRemovesTheSource) {
    DragFixture source;
    StructureDocument target;
    StartDocument(target);
    StructureNode& targetBlock = AddNamed(target, FirstObject(target), kBlock, "TB");
    // Both flags are cleared so that the checks at the end see only what the drop set.
    target.modified = false;
    source.document.modified = false;
    // The copy takes new IDs from the target's counter in tree order: the Fuse gets counterBefore
    // + 1 and its Measurement counterBefore + 2.
    const int32_t counterBefore = target.IdCounter();

    const EditResult result = DragDrop({source.document, *source.fuse, target, &targetBlock});
    ASSERT_TRUE(result.Succeeded());
    StructureNode& copy = *result.item;
    EXPECT_EQ(copy.Parent(), &targetBlock);
    EXPECT_EQ(copy.Text(), "F1");
    EXPECT_EQ(copy.data.ID, counterBefore + 1);
    ASSERT_EQ(copy.ChildCount(), 1u);
    EXPECT_EQ(copy.Child(0).data.ID, counterBefore + 2);
    EXPECT_EQ(copy.Child(0).data.ResultLines, std::vector<std::string>{"X#PN#L1Loop"});
    EXPECT_EQ(target.FindById(counterBefore + 2), &copy.Child(0));
    // The Fuse is gone from the source's B1, so a drag between documents moves the subtree rather
    // than copying it.
    EXPECT_EQ(source.block1->ChildCount(), 0u);
    EXPECT_TRUE(source.document.modified);
    EXPECT_TRUE(target.modified);
}

TEST(ChangeType, FollowsTheTableAndTheNodeRules) {
    DragFixture f;
    StructureNode& sub = AddNamed(f.document, *f.block1, kBlock, "Sub");
    StructureNode& subFuse = AddNamed(f.document, sub, kFuse, "F");
    StructureNode& measurement = f.document.InsertChild(subFuse, TStructItemData{});
    measurement.data.Type = kMeasurement;
    StructureNode& other = AddNamed(f.document, *f.block1, kBlock, "Other");
    AddNamed(f.document, other, kRoom, "Room");

    EXPECT_TRUE(CanChangeType(sub, kFuse)) << "children are Fuses and Measurements only";
    EXPECT_FALSE(CanChangeType(other, kFuse)) << "a Room below";
    EXPECT_FALSE(CanChangeType(*f.block1, kFuse)) << "a Fuse cannot sit under an Object";
    // The root's type cannot change, nor can an item take its own type or a Measurement take any
    // other.
    EXPECT_FALSE(CanChangeType(*f.document.Root(), kObject));
    EXPECT_FALSE(CanChangeType(*f.block1, kBlock));
    EXPECT_FALSE(CanChangeType(measurement, kFuse));

    f.document.modified = false;
    const EditResult changed = ChangeType(f.document, sub, kFuse);
    ASSERT_TRUE(changed.Succeeded());
    EXPECT_EQ(sub.data.Type, kFuse);
    // The changed item now shows the Fuse's image.
    EXPECT_EQ(sub.Image(), 13);
    EXPECT_TRUE(f.document.modified);
    // Other still has a Room below it, so the same change is refused.
    EXPECT_EQ(ChangeType(f.document, other, kFuse).outcome, EditOutcome::kRefused);
}

TEST(ChangeType, RefusedBelowAnUndefinedItem) {
    StructureDocument document;
    StartDocument(document);
    StructureNode& undefined = document.InsertChild(FirstObject(document), TStructItemData{});
    undefined.data.Type = kUndefined;
    StructureNode& child = document.InsertChild(undefined, TStructItemData{});
    child.data.Type = kUndefined;
    // A child of an Undefined item cannot take a type, not even Block.
    EXPECT_FALSE(CanChangeType(child, kBlock));
}

TEST(RedefineAll, UndefinedItemsTakeTheTypeOfTheirLevel) {
    StructureDocument document;
    StartDocument(document);
    StructureNode* parent = document.Root();
    std::vector<StructureNode*> chain;
    // Each InsertChild goes one level deeper, so chain[i] sits at level i + 1.
    for (int level = 1; level <= 5; ++level) {
        TStructItemData record;
        record.Type = kUndefined;
        parent = &document.InsertChild(*parent, record);
        chain.push_back(parent);
    }
    RedefineAll(document);
    // RedefineAll gives level 1 Object, 2 Block, 3 Fuse and 4 Connection; at level 5 the item
    // stays Undefined.
    EXPECT_EQ(chain[0]->data.Type, kObject);
    EXPECT_EQ(chain[1]->data.Type, kBlock);
    EXPECT_EQ(chain[2]->data.Type, kFuse);
    EXPECT_EQ(chain[3]->data.Type, kConnection);
    EXPECT_EQ(chain[4]->data.Type, kUndefined);
}

TEST(CopySubtree, CopiesShareNothingWithTheirSource) {
    DragFixture f;
    // The text is set on the source before copying, so the copy starts with "board" and its change
    // must not reach back.
    f.block1->data.MutableRare().ProtocolData_DE.Data.Ensure().Texts_P2[0] = "board";
    StructureNode& copy = CopySubtree(*f.block1, *f.object, f.document, f.document);
    copy.data.MutableRare().ProtocolData_DE.Data.Ensure().Texts_P2[0] = "changed";
    // Child(0).Child(0) of the copied B1 is the copied Measurement under F1.
    copy.Child(0).Child(0).data.ResultLines.push_back("X#more");
    EXPECT_EQ(f.block1->data.Rare().ProtocolData_DE.Data.get()->Texts_P2[0], "board");
    // The source's Measurement still has only its one line.
    EXPECT_EQ(f.measurement->data.ResultLines.size(), 1u);
}

class RecordingObserver : public StructureObserver {
public:
    // Each event is recorded as text with the parent's or item's name and the index, so the whole
    // sequence compares in one check.
    std::vector<std::string> events;
    void ItemInserted(const StructureNode& parent, size_t index) override {
        events.push_back("insert " + parent.Text() + " " + std::to_string(index));
    }
    void ItemAboutToBeRemoved(const StructureNode& parent, size_t index) override {
        events.push_back("remove " + parent.Text() + " " + std::to_string(index));
    }
    void ItemAboutToBeMoved(const StructureNode& item, const StructureNode& newParent,
                            size_t index) override {
        events.push_back("move " + item.Text() + " to " + newParent.Text() + " " +
                         std::to_string(index));
    }
    void ItemChanged(const StructureNode& item) override {
        events.push_back("change " + item.Text());
    }
};

TEST(Observer, SeesInsertsRemovalsMovesAndChanges) {
    DragFixture f;
    RecordingObserver observer;
    f.document.AddObserver(&observer);
    AddNamed(f.document, *f.block2, kFuse, "F9");
    DragDrop({f.document, *f.fuse, f.document, f.rcd});
    ChangeType(f.document, *f.block1, kLightningRod);
    DeleteItem(f.document, f.block2);
    f.document.RemoveObserver(&observer);
    // Exactly four events: adding F9 is an insert at index 1 under B2, behind R1; the drag is one
    // move to index 0 under R1; the type change is one change; and deleting B2 is a single removal
    // from Object1 at index 1, with none for the items below it.
    const std::vector<std::string> expected{"insert B2 1", "move F1 to R1 0", "change B1",
                                            "remove Object1 1"};
    EXPECT_EQ(observer.events, expected);
}

TEST(SettingsPanel, NewItemsInheritTheSelectedItemsSettings) {
    StructureDocument document;
    StartDocument(document);
    StructureNode& block = AddNamed(document, FirstObject(document), kBlock, "B1");
    block.data.MutableSettings().Phase = "L1";
    block.data.MutableSettings().CrossSection = "2.5";
    block.data.MutableSettings().Comment = "kitchen";

    MemorySettingsStore settings;
    settings.WriteString("FUSE", "F");
    settings.WriteString("ELECTRODE", "E");
    StructureNames names =
        StructureNames::Open("/nonexistent/dir/names.ini", settings, test::FakeTexts());

    // PanelStateOf takes the selected item's settings, and FillTemplate puts them, with the
    // default name, into the template that AddItem reads.
    SettingsPanelState panel = PanelStateOf(block);
    FillTemplate(document, kFuse, panel, names);
    const EditResult fuse = AddItem(document, kFuse, &block);
    // The new Fuse is "F1", numbered from the "F" default.
    EXPECT_EQ(fuse.item->Text(), "F1");
    EXPECT_EQ(fuse.item->data.Settings().Phase, "L1");
    EXPECT_EQ(fuse.item->data.Settings().CrossSection, "2.5");
    EXPECT_EQ(fuse.item->data.Settings().Comment, "kitchen");
    EXPECT_EQ(fuse.item->data.Measures[0], 255);

    // A Lightning rod has no setting boxes: an Electrode under it inherits nothing but the comment.
    StructureNode& rod = AddNamed(document, FirstObject(document), kLightningRod, "LR");
    rod.data.MutableSettings().Phase = "L2";
    rod.data.MutableSettings().Comment = "roof";
    panel = PanelStateOf(rod);
    EXPECT_FALSE(panel.settingBoxesEnabled);
    FillTemplate(document, kElectrode, panel, names);
    const EditResult electrode = AddItem(document, kElectrode, &rod);
    EXPECT_EQ(electrode.item->Text(), "E1");
    EXPECT_EQ(electrode.item->data.Settings().Phase, "");
    EXPECT_EQ(electrode.item->data.Settings().Comment, "roof");
}

TEST(SettingsPanel, StoreSettingWritesTheTaggedField) {
    StructureDocument document;
    StartDocument(document);
    StructureNode& block = AddNamed(document, FirstObject(document), kBlock, "B1");
    SettingsPanelState panel = PanelStateOf(block);
    panel.values.Wiring = "NYM";
    panel.values.Number = "12";
    panel.measures[1] = 0x04;
    // Cleared so the check below shows that StoreSetting marks the document modified.
    document.modified = false;
    // Each call writes the field its PanelControl names from the panel values; the kMeasures call
    // also takes the measure number, 10, whose flag is then set.
    StoreSetting(document, &block, PanelControl::kWiring, panel);
    StoreSetting(document, &block, PanelControl::kNumber, panel);
    StoreSetting(document, &block, PanelControl::kMeasures, panel, 10);
    EXPECT_EQ(block.data.Settings().Wiring, "NYM");
    EXPECT_EQ(block.data.Settings().Number, "12");
    EXPECT_TRUE(block.data.MeasureIsSet(10));
    EXPECT_TRUE(document.modified);
    StoreSetting(document, nullptr, PanelControl::kWiring, panel);  // nothing selected: no effect
}

TEST(SettingsPanel, NameHistoryKeepsTheTenNewestAndANameTypedAgainReturns) {
    StructureDocument document;
    StartDocument(document);
    StructureNode& object = FirstObject(document);
    MemorySettingsStore settings;
    StructureNames names =
        StructureNames::Open("/nonexistent/dir/names.ini", settings, test::FakeTexts());
    auto leaveWith = [&](const std::string& name) {
        // LeaveName gets the old name beside the item, whose new name is what enters the history.
        const std::string before = object.data.Name;
        object.data.Name = name;
        LeaveName(document, object, before);
    };
    for (int i = 1; i <= 11; ++i)
        leaveWith("Name" + std::to_string(i));
    // Eleven names leave ten, newest first, with Name1, the oldest, dropped.
    ASSERT_EQ(document.nameHistory.size(), 10u);
    EXPECT_EQ(document.nameHistory.front(), "Name11");
    EXPECT_EQ(document.nameHistory.back(), "Name2");
    leaveWith("Name1");  // slipped out; typed again it is the newest
    EXPECT_EQ(document.nameHistory.front(), "Name1");
    // Suggestions begin with the history, newest first; with only "**" texts there are exactly ten
    // of them.
    const auto suggestions = NameSuggestions(document, names, kObject);
    EXPECT_EQ(suggestions.front(), "Name1");
    EXPECT_EQ(suggestions.size(), 10u);
    leaveWith("Name5");  // still among the ten: stays where it is
    EXPECT_EQ(document.nameHistory.front(), "Name1");
}

TEST(SettingsPanel, NameBoxIsDisabledForRootAndMeasurements) {
    DragFixture f;
    EXPECT_FALSE(PanelStateOf(*f.document.Root()).nameEnabled);
    EXPECT_FALSE(PanelStateOf(*f.measurement).nameEnabled);
    EXPECT_TRUE(PanelStateOf(*f.fuse).nameEnabled);
}

TEST(ReorderLimitRows, RowsFollowTheTreeAndTheBlockRowGoesLast) {
    DragFixture f;
    // ShowIndex is set by hand so that the row numbers 5 to 8 match B1, B2, F1 and R1.
    f.block1->data.ShowIndex = 5;
    f.block2->data.ShowIndex = 6;
    f.fuse->data.ShowIndex = 7;
    f.rcd->data.ShowIndex = 8;
    auto& rows = f.object->data.MutableRare().ProtocolData.Values.Ensure().LimitRows;
    auto row = [](int32_t number, LimitRowKind kind) {
        TLimitRow r;
        r.ItemNumber = number;
        r.RowKind = kind;
        return r;
    };
    rows = {row(1, LimitRowKind::kBlock), row(8, LimitRowKind::kRcd), row(99, LimitRowKind::kFuse),
            row(7, LimitRowKind::kFuse), row(5, LimitRowKind::kFuse)};
    ReorderLimitRows(*f.object);
    std::vector<int32_t> order;
    for (const TLimitRow& r : f.object->data.Rare().ProtocolData.Values.get()->LimitRows)
        order.push_back(r.ItemNumber);
    // Rows follow the tree order of the items whose ShowIndex equals their ItemNumber: B1 5, F1 7,
    // R1 8 (B2's 6 has no row). Row 99 matches no item and follows them, and the kBlock row 1 goes
    // last though it came first.
    EXPECT_EQ(order, (std::vector<int32_t>{5, 7, 8, 99, 1}));
}

TEST(StructureNode, DeepChainsAreFreedWithoutRecursion) {
    StructureDocument document;
    StartDocument(document);
    StructureNode* parent = &FirstObject(document);
    // Each item is a child of the one before it, giving a chain 200000 levels below the Object.
    for (int i = 0; i < 200000; ++i)
        parent = &document.InsertChild(*parent, TStructItemData{});
    EXPECT_EQ(FirstObject(document).SubtreeDepth(), 200000);
    // Freeing the chain with one nested call per level would need 200000 nested frames; afterwards
    // only the root is left.
    DeleteItem(document, &FirstObject(document));
    EXPECT_EQ(document.ItemCount(), 1u);
}

}  // namespace
}  // namespace tessaro
