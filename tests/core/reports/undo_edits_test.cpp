/*
 * Checks that every undoable edit of a site document returns the saved bytes exactly to those just
 * opened on undo, and to those just edited on redo. SiteFileBytes builds and serializes a document
 * with two Objects and a created certificate, and each test reopens those bytes into an
 * OpenedSite. OpenedSite installs the certificate row keeper as the document's edit hooks for its
 * whole lifetime. Edits go through the *WithUndo calls, a CertificateModel or the certificate and
 * header functions. The tests then drive history.Undo/Redo and compare saves with FirstDifference.
 * Drags between two opened documents are checked for undoing together, and for being refused when
 * the other side changed or closed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "certificate_fixture.h"
#include "core/reports/certificate_hooks.h"
#include "core/reports/certificate_model.h"
#include "core/reports/report_edits.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/undoable_edits.h"

namespace tessaro::reports {
namespace {

using namespace item_type;

// Gives the reader a text lookup in which only the key AllItems_15 has a real text and every other
// key yields Unknown, so every read of the same bytes sees the same texts.
ReadOptions Options() {
    ReadOptions options;
    options.texts = [](std::string_view key) {
        return std::string(key == "AllItems_15" ? "All items" : "Unknown");
    };
    return options;
}

// Two Objects with a created certificate, typed entries, measurements, header and comments,
// written and opened again as a user would have it.
std::string SiteFileBytes() {
    StructureDocument site;
    TreeBuilder tree(site);
    site.printHeader.OperatorLine1 = "Sparks Ltd";
    site.reportComments = {"first line", "second line"};
    StructureNode& house = tree.Add(tree.Root(), kObject, "House");
    StructureNode& board = tree.Add(house, kBlock, "Board");
    StructureNode& kitchen = tree.Add(board, kFuse, "Kitchen");
    tree.Measurement(kitchen, LineMeasurement("0.45", "1.2k"));
    tree.Measurement(kitchen, LineMeasurement("0.52", "850"));
    tree.Measurement(kitchen, LoopMeasurement());
    tree.Measurement(kitchen, kInsulationMeasurement);
    StructureNode& bath = tree.Add(board, kFuse, "Bath");
    tree.Measurement(bath, LineMeasurement("0.3", "700"));
    StructureNode& rcd = tree.Add(board, kRcd, "RCD");
    tree.Measurement(rcd, kRcdMeasurement);
    tree.Add(house, kBlock, "Attic");
    StructureNode& garage = tree.Add(tree.Root(), kObject, "Garage");
    StructureNode& garageBoard = tree.Add(garage, kBlock, "Garage board");
    StructureNode& door = tree.Add(garageBoard, kFuse, "Door");
    tree.Measurement(door, kInsulationMeasurement);
    Sources sources;
    TFileProtData_DE table;
    // Pages are built in Create mode and the report data created from the root, so House, Board
    // and Garage board carry certificate data that the next lines can write into.
    BuildPages(site, &tree.Root(), BuildMode::Create, table, {});
    CreateReportData(site, tree.Root(), sources.Get());
    // at(1) throws if the Block has fewer than two rows; ARenameRenamesTheCertificatesBoardAndRow
    // reads this "3" back from the kitchen's row.
    ReportData(board.data).Rows_P2.at(1).Fields[3] = "3";
    ReportData(garageBoard.data).Rows_P2.at(1).Fields[2] = "NYM";
    ReportData(house.data).Texts_P1[3] = "Client";
    // Tests reopen these bytes rather than use this document, so every run starts from a document
    // that has gone through a read.
    return SerializeDocument(site);
}

// An opened site document with the certificate's row keeper, as a document window has it.
struct OpenedSite {
    StructureDocument document;
    Sources sources;
    // sources is declared before keeper, so it is already constructed when keeper is initialised
    // from sources.Get().
    CertificateRowKeeper keeper{sources.Get()};
    TFileProtData_DE table;
    // Passed to every CertificateModel built here; it stays null throughout.
    SettingsStore* lastUsed = nullptr;

    // A failed read is only reported, so the test goes on and fails later on a missing item or a
    // byte difference.
    explicit OpenedSite(const std::string& bytes) {
        EXPECT_TRUE(ReadDocumentBytes(document, bytes, Options()));
        document.SetEditHooks(&keeper);
    }
    // Members are destroyed in reverse order, so keeper goes before document; unhooking here,
    // before any member is destroyed, keeps the document from holding the keeper past its end.
    ~OpenedSite() { document.SetEditHooks(nullptr); }

    // Returns the first item with that name in ForEachItem's visiting order; any later item with
    // the same name is never returned.
    StructureNode& Find(const std::string& name) {
        StructureNode* found = nullptr;
        document.ForEachItem([&](StructureNode& node) {
            if (found == nullptr && node.data.Name == name) found = &node;
        });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Every byte check in these tests goes through this, so undo and redo are judged by the
    // serialized form and not by in-memory fields.
    std::string Save() { return SerializeDocument(document); }
    // The certificate window on the page of the named Object or Block.
    CertificateModel ModelOnPageOf(const std::string& name) {
        // Pages are rebuilt in Preview mode on each call, so the table reflects the current tree.
        // The search steps from page 1 until the shown page's itemNumber equals the item's
        // ShowIndex, and stays on the last page if none does.
        BuildPages(document, document.Root(), BuildMode::Preview, table, {});
        CertificateModel model(document, table, lastUsed);
        const std::int32_t number = Find(name).data.ShowIndex;
        for (int page = 1; page <= model.PageCount(); ++page) {
            model.ShowPage(page);
            if (model.ShownPage()->itemNumber == number) break;
        }
        return model;
    }
};

// The first line where two saves differ, so that a failure shows the field and not two files.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
    // Walks the common prefix; the empty string, which the macros expect, comes back only when
    // both strings have the same length and equal bytes.
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    if (at == actual.size() && at == expected.size()) return "";
    // The search starts one before the difference, so a differing newline is not taken as its own
    // line start. Example: saved "a\nbX" and wanted "a\nbY" give at 3 and lineStart 1, so from is
    // 2 and both sides show "bX" and "bY".
    const size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    // substr clamps its length at the string end, so the 40 extra characters may be fewer near the
    // end of a save.
    return "saved: \"" + actual.substr(from, at - from + 40) + "\"\nwanted: \"" +
           expected.substr(from, at - from + 40) + "\"";
}

// The EXPECT form lets a loop go on to its next check; the ASSERT form stops the test at the first
// difference.
#define EXPECT_SAME_BYTES(actual, expected) EXPECT_EQ(FirstDifference(actual, expected), "")
#define ASSERT_SAME_BYTES(actual, expected) ASSERT_EQ(FirstDifference(actual, expected), "")

// One user action, named for SCOPED_TRACE; each edit is meant to leave exactly one undo step,
// which the tests below rely on.
struct EditCase {
    const char* name;
    std::function<void(OpenedSite&)> edit;
};

// Built once as a static and shared by the single-edit test and the mixed session, which applies
// them in this order to one document.
const std::vector<EditCase>& EditCases() {
    static const std::vector<EditCase> cases = {
        {"add a circuit to a Block with rows",
         [](OpenedSite& s) {
             // AddItemWithUndo takes no name, so the template's Name is set before each add.
             s.document.Template().Name = "Fuse";
             AddItemWithUndo(s.document, kFuse, &s.Find("Board"));
         }},
        {"add a Block to an Object with a certificate",
         [](OpenedSite& s) {
             s.document.Template().Name = "Block";
             AddItemWithUndo(s.document, kBlock, &s.Find("House"));
         }},
        {"add an Object",
         [](OpenedSite& s) {
             s.document.Template().Name = "Object";
             // A null parent adds at the top level, where Objects sit.
             AddItemWithUndo(s.document, kObject, nullptr);
         }},
        {"rename, one keystroke at a time",
         [](OpenedSite& s) {
             StructureNames names;
             MemorySettingsStore settings;
             StructureNode& attic = s.Find("Attic");
             // Three renames on the same item in a row; the round-trip test then expects a single
             // Undo to empty the history, so they must merge into one step.
             for (const char* name : {"Atti", "Att", "Loft board"})
                 ApplyNameWithUndo(s.document, attic, name, names, settings);
         }},
        {"rename a circuit of a created certificate",
         [](OpenedSite& s) {
             StructureNames names;
             MemorySettingsStore settings;
             ApplyNameWithUndo(s.document, s.Find("Door"), "Gate", names, settings);
         }},
        {"change a type",
         [](OpenedSite& s) { ChangeTypeWithUndo(s.document, s.Find("RCD"), kFuse); }},
        {"drag a circuit to another Object's Block",
         [](OpenedSite& s) {
             // The braced argument lists the source document, the dragged item, the target
             // document and the target item, here across Objects within one document.
             DragDropWithUndo({s.document, s.Find("Bath"), s.document, &s.Find("Garage board")});
         }},
        {"reorder among siblings",
         [](OpenedSite& s) {
             // Same drop with a trailing true, for the reorder among siblings: RCD onto Kitchen
             // under the same Board.
             DragDropWithUndo({s.document, s.Find("RCD"), s.document, &s.Find("Kitchen"), true});
         }},
        {"drag a measurement to another circuit",
         [](OpenedSite& s) {
             // Child(0) is the first measurement added to Kitchen in SiteFileBytes, moved to the
             // Bath fuse.
             DragDropWithUndo(
                 {s.document, s.Find("Kitchen").Child(0), s.document, &s.Find("Bath")});
         }},
        {"certificate box shared by every sheet",
         [](OpenedSite& s) {
             CertificateModel model = s.ModelOnPageOf("House");
             // Three stores to one box, as typing would send them; like the rename, they must undo
             // as one step.
             for (const char* text : {"S", "Si", "Site 7"})
                 model.Store({ControlKind::Text, 1, 1}, text, true);
         }},
        {"certificate check box",
         [](OpenedSite& s) {
             s.ModelOnPageOf("House").StoreCheck({ControlKind::Check, 1, 9}, true, true);
         }},
        {"certificate grid cell",
         [](OpenedSite& s) {
             s.ModelOnPageOf("Board").Store({ControlKind::Circuits, 2, 0, 4, 1}, "2.5", true);
         }},
        {"certificate paste",
         [](OpenedSite& s) {
             CertificateModel model = s.ModelOnPageOf("Board");
             // BeginPaste and EndPaste bracket the three cell stores, which must then undo as one
             // step.
             model.BeginPaste();
             for (int row = 0; row < 3; ++row)
                 model.Store({ControlKind::Circuits, 2, 0, 2, row}, "NYM-J", true);
             model.EndPaste();
         }},
        {"create the certificate afresh",
         [](OpenedSite& s) {
             TFileProtData_DE table;
             // ASSERT inside a lambda returning void only leaves the lambda; the outer test still
             // goes on to its history checks.
             ASSERT_GT(BuildCertificate(s.document, &s.Find("House"), BuildMode::Create, table, {},
                                        s.sources.Get()),
                       0);
         }},
        {"print header and comments",
         [](OpenedSite& s) {
             // Starts from the document's current header texts, so only the first text and the
             // comments differ after the apply.
             HeaderTexts texts = HeaderTextsOf(s.document.printHeader);
             texts[0] = "Volt & Sons";
             ASSERT_TRUE(ApplyHeaderAndComments(s.document, texts, {"only line"}));
         }},
        {"delete a measurement",
         [](OpenedSite& s) { DeleteItemWithUndo(s.document, &s.Find("Kitchen").Child(1)); }},
        {"delete a circuit with its measurements",
         [](OpenedSite& s) { DeleteItemWithUndo(s.document, &s.Find("Kitchen")); }},
        {"delete a Block", [](OpenedSite& s) { DeleteItemWithUndo(s.document, &s.Find("Board")); }},
        {"delete the root", [](OpenedSite& s) { DeleteItemWithUndo(s.document, nullptr); }},
    };
    return cases;
}

TEST(UndoEdits, EveryEditUndoesToTheOpenedBytesAndRedoesToTheEditedOnes) {
    const std::string opened = SiteFileBytes();
    for (const EditCase& c : EditCases()) {
        SCOPED_TRACE(c.name);
        // A fresh document per case, so no case sees another's history or changes.
        OpenedSite site(opened);
        // Unless a plain open-and-save reproduces the bytes, the later byte comparisons could not
        // show what undo restored.
        ASSERT_SAME_BYTES(site.Save(), opened);
        c.edit(site);
        ASSERT_TRUE(site.document.history.CanUndo());
        EXPECT_TRUE(site.document.modified);
        const std::string edited = site.Save();
        // An edit that left the bytes unchanged would make the undo and redo checks pass
        // trivially.
        ASSERT_NE(edited, opened);
        ASSERT_TRUE(site.document.history.Undo(site.document));
        EXPECT_FALSE(site.document.history.CanUndo());  // keystrokes and paste cells are one step
        EXPECT_FALSE(site.document.modified);
        EXPECT_SAME_BYTES(site.Save(), opened);
        ASSERT_TRUE(site.document.history.Redo(site.document));
        EXPECT_SAME_BYTES(site.Save(), edited);
        // A second undo after redo shows the step can be replayed more than once.
        ASSERT_TRUE(site.document.history.Undo(site.document));
        EXPECT_SAME_BYTES(site.Save(), opened);
    }
}

// A rename reaches the created certificate: the board's name on sheet 2 and the circuit's row.
TEST(UndoEdits, ARenameRenamesTheCertificatesBoardAndRow) {
    OpenedSite site(SiteFileBytes());
    StructureNames names;
    MemorySettingsStore settings;
    StructureNode& board = site.Find("Board");
    StructureNode& kitchen = site.Find("Kitchen");
    // Finds the row by its ItemNumber matching the kitchen's ShowIndex. On a miss it records a
    // failure and returns an empty static row, so the field checks fail instead of reading through
    // a null reference.
    auto rowOfKitchen = [&]() -> const TFuseRCD_PrVal_DE& {
        for (const TFuseRCD_PrVal_DE& row : ReportData(board.data).Rows_P2)
            if (row.ItemNumber == kitchen.data.ShowIndex) return row;
        static const TFuseRCD_PrVal_DE none;
        ADD_FAILURE() << "no row for the kitchen";
        return none;
    };
    ApplyNameWithUndo(site.document, board, "Main board", names, settings);
    ApplyNameWithUndo(site.document, kitchen, "Cooking", names, settings);
    EXPECT_EQ(ReportData(board.data).Texts_P2[3], "Main board");
    EXPECT_EQ(rowOfKitchen().Fields[1], "Cooking");
    EXPECT_EQ(rowOfKitchen().Fields[3], "3");  // what the user typed in the row stays
    // Undo runs in reverse order: the kitchen rename first, then the board rename.
    ASSERT_TRUE(site.document.history.Undo(site.document));
    EXPECT_EQ(rowOfKitchen().Fields[1], "Kitchen");
    ASSERT_TRUE(site.document.history.Undo(site.document));
    EXPECT_EQ(ReportData(board.data).Texts_P2[3], "Board");
}

// A page box's text lives in the window's page table: undo and redo take it along with the
// step, keystroke by keystroke as one step.
TEST(UndoEdits, APageBoxTextFollowsUndoAndRedo) {
    OpenedSite site(SiteFileBytes());
    CertificateModel model = site.ModelOnPageOf("Board");
    // The box lives in the model's page table and not in the tree, so this shows the history also
    // restores what the window holds.
    const CertificateControl pageBox{ControlKind::Text, 2, PageBoxNumber(2)};
    // Captured before typing so that the undo can be checked against the box's prior value.
    const std::string shown = model.Value(pageBox);
    for (const char* text : {"p", "p.", "p. 7"})
        ASSERT_TRUE(model.Store(pageBox, text, true));
    EXPECT_EQ(model.Value(pageBox), "p. 7");
    ASSERT_TRUE(site.document.history.Undo(site.document));
    EXPECT_EQ(model.Value(pageBox), shown);
    // Empty history after one undo shows the three stores merged into one step.
    EXPECT_FALSE(site.document.history.CanUndo());
    ASSERT_TRUE(site.document.history.Redo(site.document));
    EXPECT_EQ(model.Value(pageBox), "p. 7");
}

// An edit under a Block refreshes the rows of that Block, and the refresh marks every circuit
// of it as taken into the certificate, also one the edit never touched: undo must unmark it.
TEST(UndoEdits, UndoUnmarksTheOtherCircuitsOfTheEditedBlock) {
    std::string opened;
    {
        OpenedSite site(SiteFileBytes());
        // Bath is left untouched by both edits below, which act on Kitchen and RCD under the same
        // Board.
        site.Find("Bath").data.MutableRare().ProtocolData_DE.Created = false;
        opened = site.Save();
    }
    const struct {
        const char* name;
        std::function<void(OpenedSite&)> edit;
    } cases[] = {
        {"delete a measurement of a fuse",
         [](OpenedSite& s) { DeleteItemWithUndo(s.document, &s.Find("Kitchen").Child(1)); }},
        {"delete the measurement of an RCD",
         [](OpenedSite& s) { DeleteItemWithUndo(s.document, &s.Find("RCD").Child(0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedSite site(opened);
        ASSERT_FALSE(site.Find("Bath").data.Rare().ProtocolData_DE.Created);
        c.edit(site);
        // Without this precondition the later check could pass even if the refresh never marked
        // Bath.
        ASSERT_TRUE(site.Find("Bath").data.Rare().ProtocolData_DE.Created)
            << "the refresh marked the untouched circuit";
        ASSERT_TRUE(site.document.history.Undo(site.document));
        EXPECT_FALSE(site.Find("Bath").data.Rare().ProtocolData_DE.Created);
        // The bytes check catches any other flag the refresh set and undo left behind.
        EXPECT_SAME_BYTES(site.Save(), opened);
    }
}

TEST(UndoEdits, AMixedSessionUndoesToTheOpenedBytes) {
    const std::string opened = SiteFileBytes();
    OpenedSite site(opened);
    std::vector<std::string> saves{opened};
    for (const EditCase& c : EditCases()) {
        // Every other case is applied in list order to the same document, each one acting on the
        // tree the earlier ones left.
        if (std::string(c.name) == "delete the root") continue;
        SCOPED_TRACE(c.name);
        c.edit(site);
        // saves[k] is the state after the k-th edit; saves[0] is the opened state.
        saves.push_back(site.Save());
    }
    // The k-th undo must bring back saves[k-1], which holds only if each edit made exactly one
    // step.
    for (size_t k = saves.size() - 1; k > 0; --k) {
        ASSERT_TRUE(site.document.history.Undo(site.document));
        ASSERT_SAME_BYTES(site.Save(), saves[k - 1]) << "undoing step " << k;
    }
    EXPECT_FALSE(site.document.history.CanUndo());
    EXPECT_FALSE(site.document.modified);
    // Redo then replays forward, the k-th redo matching saves[k].
    for (size_t k = 1; k < saves.size(); ++k) {
        ASSERT_TRUE(site.document.history.Redo(site.document));
        ASSERT_SAME_BYTES(site.Save(), saves[k]) << "redoing step " << k;
    }
}

// A move between documents is a step in each, undone and redone together from either side:
// the item is never lost to both nor left in both.
TEST(UndoEdits, ADragBetweenDocumentsIsUndoneInBothTogether) {
    const std::string opened = SiteFileBytes();
    // Both documents are opened from the same bytes, so the target's Garage board and the source's
    // Kitchen come from the same tree.
    OpenedSite source(opened);
    OpenedSite target(opened);
    const EditResult moved = DragDropWithUndo(
        {source.document, source.Find("Kitchen"), target.document, &target.Find("Garage board")});
    ASSERT_TRUE(moved.Succeeded());
    const std::string sourceEdited = source.Save();
    const std::string targetEdited = target.Save();
    ASSERT_NE(sourceEdited, opened);
    ASSERT_NE(targetEdited, opened);

    // Undo from the target also restores the source, which then has no step left of its own.
    ASSERT_TRUE(target.document.history.Undo(target.document));
    EXPECT_SAME_BYTES(target.Save(), opened);
    EXPECT_SAME_BYTES(source.Save(), opened);
    EXPECT_FALSE(source.document.history.CanUndo());
    // Redo from the source side redoes the move in both; the later undo and redo switch sides
    // again.
    ASSERT_TRUE(source.document.history.Redo(source.document));
    EXPECT_SAME_BYTES(target.Save(), targetEdited);
    EXPECT_SAME_BYTES(source.Save(), sourceEdited);
    ASSERT_TRUE(source.document.history.Undo(source.document));
    EXPECT_SAME_BYTES(target.Save(), opened);
    EXPECT_SAME_BYTES(source.Save(), opened);
    ASSERT_TRUE(target.document.history.Redo(target.document));
    EXPECT_SAME_BYTES(source.Save(), sourceEdited);
}

// When the other document cannot follow (it changed after the move, or it was closed), the
// undo is refused and says why; the item stays where it is.
TEST(UndoEdits, ADragBetweenDocumentsIsNotUndoneInOneAlone) {
    const std::string opened = SiteFileBytes();
    // The target lives outside the inner scope, so it outlives the source and can try its undo
    // after the source is closed.
    OpenedSite target(opened);
    std::string targetEdited;
    {
        OpenedSite source(opened);
        ASSERT_TRUE(DragDropWithUndo({source.document, source.Find("Kitchen"), target.document,
                                      &target.Find("Garage board")})
                        .Succeeded());
        targetEdited = target.Save();
        source.document.Template().Name = "Fuse";
        // This add lies above the move in the source's history, which is why the target's undo is
        // refused next.
        AddItemWithUndo(source.document, kFuse, &source.Find("Board"));
        const std::string sourceLater = source.Save();
        EXPECT_FALSE(target.document.history.Undo(target.document));
        EXPECT_EQ(target.document.history.Refusal(), StepRefusal::OtherDocument);
        EXPECT_SAME_BYTES(target.Save(), targetEdited);
        EXPECT_SAME_BYTES(source.Save(), sourceLater);
        // Undone back to the move there, the pair goes again.
        ASSERT_TRUE(source.document.history.Undo(source.document));
        ASSERT_TRUE(target.document.history.Undo(target.document));
        EXPECT_SAME_BYTES(source.Save(), opened);
        // Redoing leaves the move in place in both before the source is closed below.
        ASSERT_TRUE(target.document.history.Redo(target.document));
    }
    // The source was closed: the moved item stays in the target.
    EXPECT_FALSE(target.document.history.Undo(target.document));
    EXPECT_EQ(target.document.history.Refusal(), StepRefusal::OtherDocument);
    EXPECT_SAME_BYTES(target.Save(), targetEdited);
}

// A circuit dropped from another document onto a circuit here may carry the report number of a
// circuit of this Block: each keeps its own row, and the one here what the user typed in it.
TEST(UndoEdits, ACircuitFromAnotherDocumentTakesNoRowOfThisBlock) {
    const std::string opened = SiteFileBytes();
    OpenedSite source(opened);
    OpenedSite target(opened);
    StructureNode& board = target.Find("Board");
    StructureNode& rcd = target.Find("RCD");
    // Looks up the Board's row by ItemNumber matching an item's ShowIndex, returning null when
    // none matches.
    auto rowOf = [&](const StructureNode& item) -> TFuseRCD_PrVal_DE* {
        for (TFuseRCD_PrVal_DE& row : ReportData(board.data).Rows_P2)
            if (row.ItemNumber == item.data.ShowIndex) return &row;
        return nullptr;
    };
    ASSERT_NE(rowOf(rcd), nullptr);
    // A value typed by the user into the target RCD's row, which must survive the drop.
    rowOf(rcd)->Fields[3] = "7";
    // Both documents come from the same bytes, so the incoming RCD starts with the same ShowIndex
    // as the target's own RCD.
    ASSERT_EQ(source.Find("RCD").data.ShowIndex, rcd.data.ShowIndex);

    const EditResult moved = DragDropWithUndo(
        {source.document, source.Find("RCD"), target.document, &target.Find("Kitchen")});
    ASSERT_TRUE(moved.Succeeded());
    // A new ShowIndex is what lets rowOf tell the moved item's row from the target RCD's row.
    ASSERT_NE(moved.item->data.ShowIndex, rcd.data.ShowIndex);
    ASSERT_NE(rowOf(rcd), nullptr);
    EXPECT_EQ(rowOf(rcd)->Fields[1], "RCD");
    EXPECT_EQ(rowOf(rcd)->Fields[3], "7");
    ASSERT_NE(rowOf(*moved.item), nullptr);
    // The moved circuit gets a row of its own, without the "7" typed into the other.
    EXPECT_EQ(rowOf(*moved.item)->Fields[3], "");
}

}  // namespace
}  // namespace tessaro::reports
