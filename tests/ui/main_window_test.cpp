/*
 * Drives the main window through the ShellTest fixture, using Trigger to fire named actions and
 * reading window_, messages_ and home_, to check the program as a user meets it: first-start
 * settings and captions, building structures from the toolbars, closing and quitting with save
 * questions, saving, reopening and importing files, drag and drop, undo and redo, shortcuts, the
 * names dialogs and start-up with broken data files. The answers in messages_.answers are taken in
 * order by the questions the window asks, and messages_.shown records every message, so each test
 * sets its answers before the action that asks. The StartUp tests and the SeededProfile fixture
 * instead build a profile folder and set TESSARO_HOME and TESSARO_DATA_DIR before
 * CreateAppContext, which must come after them.
 */
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <fstream>

#include "shell_fixture.h"
#include "support/generated_documents.h"
#include "ui/structure/names_dialogs.h"
#include "ui/structure/structure_tree_model.h"
#include "ui/structure/structure_tree_view.h"

namespace tessaro::ui {
namespace {

// Shorthand for node.Child(index) that keeps the chained lookups below short.
StructureNode& Child(StructureNode& node, size_t index) {
    return node.Child(index);
}

TEST_F(ShellTest, FirstStartChoosesGermanAndTheForcedModel) {
    // With no document open, the title is the program name followed by two spaces and nothing
    // else.
    EXPECT_EQ(window_->windowTitle(), QString("Varnel Desk  "));
    EXPECT_EQ(context_->settings->ReadString("Language", ""), "DEUTSCH");
    // A first start stores DEUTSCH with LangIndex 1 and the VX13 model in the settings.
    EXPECT_EQ(context_->settings->ReadInteger("LangIndex", -1), 1);
    EXPECT_EQ(context_->settings->ReadString("InstrModel", ""), "VX13");
    EXPECT_TRUE(window_->MdiArea()->subWindowList().isEmpty());
    // Every caption and hint comes from the language file.
    for (QAction* action : window_->findChildren<QAction*>()) {
        // Every QAction found anywhere under the window is checked, toolbar buttons included, on
        // both its text and its tooltip.
        EXPECT_FALSE(action->text().contains("**")) << action->objectName().toStdString();
        EXPECT_FALSE(action->toolTip().contains("**")) << action->objectName().toStdString();
    }
    for (QMenu* menu : window_->menuBar()->findChildren<QMenu*>()) {
        if (menu->objectName().isEmpty()) continue;  // Qt's own, e.g. the overflow menu
        // A named menu fails if its title is empty or contains the marker.
        EXPECT_FALSE(menu->title().isEmpty() || menu->title().contains("**"))
            << menu->objectName().toStdString();
    }
    // The commands this variant does not offer stay hidden.
    for (const char* hidden : {"mmFileShowTable", "mmFileDrawGraph", "mmFileImport",
                               "mmStructRedefAll", "mmConfigOptions", "tbnAddInverter_I"}) {
        // Each listed command must be invisible; the menu entry mmStrAddInverter stays visible
        // although the toolbar button tbnAddInverter_I is hidden.
        EXPECT_FALSE(window_->Action(hidden)->isVisible()) << hidden;
    }
    EXPECT_TRUE(window_->Action("mmStrAddInverter")->isVisible());
    // The help index entry is hidden in this variant as well.
    EXPECT_FALSE(window_->Action("mmHelpIndex")->isVisible());
}

TEST_F(ShellTest, ANewDocumentHasARootAndAnObjectAndTheToolbarFollowsTheSelection) {
    // With no document open, Save is disabled; the new document enables it.
    EXPECT_FALSE(window_->Action("tbnSave")->isEnabled());
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    ASSERT_NE(document, nullptr);
    // The title sits on the MDI frame around the document widget, not on the widget; new documents
    // are numbered from 1.
    EXPECT_EQ(document->parentWidget()->windowTitle(), QString("Struktur1"));
    StructureNode* root = document->Document().Root();
    ASSERT_EQ(root->ChildCount(), 1u);
    EXPECT_EQ(Child(*root, 0).data.Name, "Objekt1");
    EXPECT_TRUE(window_->Action("tbnSave")->isEnabled());

    // The root is selected: only Objects may be added there.
    EXPECT_TRUE(window_->Action("tbnAddObject_I")->isEnabled());
    // With the root selected, only adding an Object is possible: adding a fuse and deleting the
    // root are both disabled.
    EXPECT_FALSE(window_->Action("tbnAddFuse_I")->isEnabled());
    EXPECT_FALSE(window_->Action("tbnDelete_I")->isEnabled());

    // Selecting the Object makes adding a Block possible; the first Block takes the default name
    // Verteiler1.
    document->SelectNode(&Child(*root, 0));
    Trigger("tbnAddBlock_I");
    StructureNode& object = Child(*root, 0);
    ASSERT_EQ(object.ChildCount(), 1u);
    EXPECT_EQ(object.Child(0).data.Name, "Verteiler1");
    document->SelectNode(&object.Child(0));
    Trigger("tbnAddFuse_I");
    Trigger("tbnAddFuse_I");  // the selection stays on the Block
    ASSERT_EQ(object.Child(0).ChildCount(), 2u);
    // The second fuse under the same Block is named F2, so numbering continues from the first
    // fuse.
    EXPECT_EQ(object.Child(0).Child(1).data.Name, "F2");
    // With the Block still selected, deleting is enabled in the G toolbar as well.
    EXPECT_TRUE(window_->Action("tbnDelete_G")->isEnabled());
    EXPECT_FALSE(window_->Action("tbnAddFloor_G")->isEnabled());  // floors belong to Objects
    // Every added item marks the document as changed.
    EXPECT_TRUE(document->IsModified());
}

TEST_F(ShellTest, TheEleventhLevelIsRefusedWithAMessage) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    StructureNode* node = &Child(*document->Document().Root(), 0);  // level 1
    document->SelectNode(node);
    Trigger("tbnAddBlock_I");
    node = &node->Child(0);  // level 2
    // Each pass selects the deepest Block, adds one under it and steps down, so after the loop
    // node sits at level 10.
    for (int level = 3; level <= 10; ++level) {
        document->SelectNode(node);
        Trigger("tbnAddBlock_I");
        node = &node->Child(0);
        ASSERT_EQ(node->Level(), level);
    }
    // Adding below level 10 must leave node without children and show msgMaxLevel_35 as the last
    // message.
    document->SelectNode(node);
    Trigger("tbnAddBlock_I");
    EXPECT_EQ(node->ChildCount(), 0u);
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgMaxLevel_35"));
}

TEST_F(ShellTest, DeletingAsksFirstAndNamesTheItemInTheGermanOrder) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    StructureNode* object = &Child(*document->Document().Root(), 0);
    document->SelectNode(object);
    // No keeps the Object; the question reads the item's name first, then the language's text,
    // then a question mark.
    messages_.answers = {Answer::No};
    Trigger("tbnDelete_I");
    EXPECT_EQ(document->Document().Root()->ChildCount(), 1u);
    EXPECT_EQ(messages_.shown.back().text,
              "Objekt1 " + context_->Text("msgDelItemConfirm_3") + "?");
    // Yes removes the Object, leaving the root empty.
    messages_.answers = {Answer::Yes};
    Trigger("tbnDelete_I");
    EXPECT_EQ(document->Document().Root()->ChildCount(), 0u);
}

TEST_F(ShellTest, ClosingANewDocumentAsksToSaveItAndCancelKeepsIt) {
    Trigger("mmStructNew");
    // Cancel to the save question keeps the document open.
    messages_.answers = {Answer::Cancel};
    Trigger("mmFileClose");
    EXPECT_EQ(window_->OpenDocumentCount(), 1);
    // The language's question, then the document's name once.
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgWantSaveFile_50") + "\n\nStruktur1");
    // No closes the never-saved document without saving it.
    messages_.answers = {Answer::No};
    Trigger("mmFileClose");
    EXPECT_EQ(window_->OpenDocumentCount(), 0);
    // No: the question about changes is not asked as well.
    EXPECT_EQ(messages_.shown.size(), 2u);
    // With no document left, Save is disabled again.
    EXPECT_FALSE(window_->Action("tbnSave")->isEnabled());
}

TEST_F(ShellTest, ShutdownStopsWhenOneDocumentRefusesToClose) {
    Trigger("mmStructNew");
    Trigger("mmStructNew");
    // Yes to quitting; the active document answers No (close), the next one Cancel.
    messages_.answers = {Answer::Yes, Answer::No, Answer::Cancel};
    // The first document is closed by its No before the second's Cancel stops the shutdown, so
    // close returns false with one document left.
    EXPECT_FALSE(window_->close());
    EXPECT_EQ(window_->OpenDocumentCount(), 1);
    // A later close asks only the quit question; No ends it there and keeps the remaining
    // document.
    messages_.answers = {Answer::No};
    EXPECT_FALSE(window_->close());  // No to quitting keeps everything
    EXPECT_EQ(window_->OpenDocumentCount(), 1);
}

TEST_F(ShellTest, TheWindowMenuListsAtMostTwelveDocuments) {
    // Thirteen new documents, one more than the Window menu lists.
    for (int i = 0; i < 13; ++i)
        Trigger("mmStructNew");
    window_->RefreshMenus();
    int visible = 0;
    int checked = 0;
    for (QAction* action : window_->WindowMenu()->actions()) {
        // Only the checkable entries stand for documents; the menu's other commands are skipped.
        if (!action->isCheckable()) continue;
        visible += action->isVisible() ? 1 : 0;
        checked += action->isChecked() ? 1 : 0;
    }
    // Twelve of the thirteen document entries are visible, and exactly one is checked.
    EXPECT_EQ(visible, 12);
    EXPECT_EQ(checked, 1);
}

TEST_F(ShellTest, ToolbarsWrapIntoANewRowInANarrowWindow) {
    const auto bars = window_->findChildren<QToolBar*>();
    // The window has exactly four toolbars.
    ASSERT_EQ(bars.size(), 4);
    // At 1400 pixels wide all four toolbars fit in one row at y 0; processEvents lets the layout
    // run after each resize.
    window_->resize(1400, 700);
    QApplication::processEvents();
    for (QToolBar* bar : bars)
        EXPECT_EQ(bar->y(), 0) << bar->objectName().toStdString();
    // At 600 pixels wide at least one toolbar must wrap below, so the largest y must be above 0.
    window_->resize(600, 700);
    QApplication::processEvents();
    int maxTop = 0;
    for (QToolBar* bar : bars)
        maxTop = std::max(maxTop, bar->y());
    EXPECT_GT(maxTop, 0);
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// Builds a small installation and, when TESSARO_SCREENSHOTS names a folder, saves a picture of
// the window there for a person to look at.
TEST_F(ShellTest, ASmallInstallationDrawsTreeAndPanel) {
    // A fixed size large enough that all nine rows fit in the tree's viewport at once.
    window_->resize(1200, 760);
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    StructureNode* object = &document->Document().Root()->Child(0);
    document->SelectNode(object);
    // The Block becomes object->Child(0); with it selected, a fuse and then an RCD are added as
    // its children 0 and 1.
    Trigger("tbnAddBlock_I");
    document->SelectNode(&object->Child(0));
    Trigger("tbnAddFuse_I");
    Trigger("tbnAddRCD_I");
    // The RCD, object->Child(0).Child(1), gets its own fuse as child 0.
    document->SelectNode(&object->Child(0).Child(1));
    Trigger("tbnAddFuse_I");
    // With the Object selected, the MPE becomes its child 1 and the floor its child 2, because the
    // selection stays on the Object after each add.
    document->SelectNode(object);
    Trigger("tbnAddMPE_I");
    Trigger("tbnAddFloor_G");
    // The floor, object->Child(2), gets the room.
    document->SelectNode(&object->Child(2));
    Trigger("tbnAddRoom_G");
    document->TreeView()->expandAll();
    // object->Child(0).Child(1).Child(0) is the fuse under the RCD, the second of the two fuses.
    StructureNode* selected = &object->Child(0).Child(1).Child(0);
    document->SelectNode(selected);
    QApplication::processEvents();
    const QImage image = window_->grab().toImage();
    EXPECT_GT(image.width(), 0);

    // The tree: every item has a row in view, and the badges of the fuses are drawn.
    StructureTreeView* tree = document->TreeView();
    int rows = 0;
    const StructureNode& root = *document->Document().Root();
    // Every node from the root down is visited; each must have a valid row that lies inside the
    // viewport, and the visits are counted.
    ForEachInSubtree(root, [&](const StructureNode& node) {
        const QRect row = tree->visualRect(document->TreeModel()->IndexOf(&node));
        EXPECT_TRUE(row.isValid() && tree->viewport()->rect().intersects(row)) << node.Text();
        ++rows;
    });
    EXPECT_EQ(rows, 9);  // root, object, block, fuse, RCD, the RCD's fuse, MPE, floor, room
    const QImage treeImage = tree->viewport()->grab().toImage();
    // Only pixels of exactly this colour are counted in the grabbed viewport.
    const QColor fuseBadge(0xb0, 0x3a, 0x2e);
    int fusePixels = 0;
    for (int y = 0; y < treeImage.height(); ++y) {
        for (int x = 0; x < treeImage.width(); ++x) {
            if (treeImage.pixelColor(x, y) == fuseBadge) ++fusePixels;
        }
    }
    // More than 80 such pixels, 40 for each of the two fuse badges, are required.
    EXPECT_GT(fusePixels, 2 * 40) << "two fuse badges";
    // The panel: the selected item's name and its type.
    EXPECT_EQ(document->NameBox()->currentText(), QString::fromStdString(selected->Text()));
    EXPECT_TRUE(document->NameBox()->isEnabled());
    EXPECT_TRUE(document->NameBox()->isVisible());
    // The names dialogs are built and grabbed only when pictures are wanted, so they do not run in
    // normal test runs.
    if (const char* folder = std::getenv("TESSARO_SCREENSHOTS")) {
        image.save(QString::fromLocal8Bit(folder) + "/shell-small-installation.png");
        TfrmStructNames names(*context_, messages_);
        names.show();
        QApplication::processEvents();
        names.grab().save(QString::fromLocal8Bit(folder) + "/structure-names.png");
        TfrmInstallation installation(*context_);
        installation.show();
        QApplication::processEvents();
        installation.grab().save(QString::fromLocal8Bit(folder) + "/installation-names.png");
    }
}

}  // namespace
}  // namespace tessaro::ui

#include <QDropEvent>
#include <QMimeData>

namespace tessaro::ui {
namespace {

// Drops the source document's selected item onto target in the target document's tree, as a
// mouse drag ends.
bool DropOnto(TfrmChildForm& source, TfrmChildForm& target, const StructureNode& targetNode) {
    // Sends the events a mouse drag sends on its way to the target row and returns false when the
    // target refuses the item, without dropping it.
    StructureTreeView* view = target.TreeView();
    const QModelIndex index = target.TreeModel()->IndexOf(&targetNode);
    // Scrolling first makes the row's visual rect lie within the viewport, so its centre is a
    // point the view can hit-test.
    view->scrollTo(index);
    const QPoint position = view->visualRect(index).center();
    QMimeData mime;
    // The payload is the source document's serial and the selected node's ID, joined by a colon,
    // in the view's own MIME type, so the target view can find the item even in another document.
    mime.setData(StructureTreeView::kMimeType,
                 QByteArray::number(source.Serial()) + ":" +
                     QByteArray::number(source.SelectedNode()->data.ID));
    QDragEnterEvent enter(position, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(position, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    // A drag move that is not accepted means the target refuses the item at this row; no drop is
    // sent.
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(position), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    // True only means the drop was delivered; callers check the trees for the result.
    return true;
}

TEST_F(ShellTest, AFuseDraggedToAnotherDocumentMovesThereWithANewId) {
    Trigger("mmStructNew");
    TfrmChildForm* first = window_->ActiveDocument();
    StructureNode* object = &first->Document().Root()->Child(0);
    first->SelectNode(object);
    Trigger("tbnAddBlock_I");
    first->SelectNode(&object->Child(0));
    Trigger("tbnAddFuse_I");
    Trigger("tbnAddFuse_I");
    // Expanding the tree makes every row, and so every drop target, visible.
    first->TreeView()->expandAll();

    Trigger("mmStructNew");
    TfrmChildForm* second = window_->ActiveDocument();
    ASSERT_NE(first, second);
    StructureNode* otherObject = &second->Document().Root()->Child(0);
    second->SelectNode(otherObject);
    Trigger("tbnAddBlock_I");
    StructureNode* otherBlock = &otherObject->Child(0);
    second->TreeView()->expandAll();
    // The second document's counter before the drop; the moved fuse must get an ID above it, new
    // to that document.
    const int32_t highestId = second->Document().IdCounter();

    // object->Child(0).Child(1) is the second fuse, F2.
    StructureNode* fuse = &object->Child(0).Child(1);
    first->SelectNode(fuse);
    // A fuse cannot go directly under an Object.
    EXPECT_FALSE(DropOnto(*first, *second, *otherObject));
    // Dropping on the other document's Block is allowed, and the fuse keeps its name there.
    ASSERT_TRUE(DropOnto(*first, *second, *otherBlock));
    ASSERT_EQ(otherBlock->ChildCount(), 1u);
    EXPECT_EQ(otherBlock->Child(0).data.Name, "F2");
    EXPECT_GT(otherBlock->Child(0).data.ID, highestId);
    // The fuse leaves the first document, and both documents are marked as changed.
    EXPECT_EQ(object->Child(0).ChildCount(), 1u);  // gone from the first document
    EXPECT_TRUE(first->IsModified());
    EXPECT_TRUE(second->IsModified());
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

TEST_F(ShellTest, SavedDocumentsReopenOnceAndTheRecentListHoldsEachFileOnce) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    StructureNode* object = &document->Document().Root()->Child(0);
    document->SelectNode(object);
    Trigger("tbnAddBlock_I");
    const QString folder = QString::fromStdString(home_.string());
    const QString a = folder + "/A.TSR";
    const QString b = folder + "/B.TSR";
    // Saving under A sets the frame's title to the file name alone and clears the change mark;
    // saving the same document again under B changes its file.
    ASSERT_TRUE(window_->SaveDocumentAs(document, a));
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->parentWidget()->windowTitle(), QString("A.TSR"));
    ASSERT_TRUE(window_->SaveDocumentAs(document, b));
    Trigger("mmFileClose");
    ASSERT_EQ(window_->OpenDocumentCount(), 0);

    TfrmChildForm* firstA = window_->OpenDocument(a);
    ASSERT_NE(firstA, nullptr);
    // A and B are opened once each, giving two windows.
    ASSERT_NE(window_->OpenDocument(b), nullptr);
    // Opening A again, under another spelling too, brings its window to the front.
    EXPECT_EQ(window_->OpenDocument(folder + "/./A.TSR"), firstA);
    EXPECT_EQ(window_->OpenDocument(a), firstA);
    EXPECT_EQ(window_->OpenDocumentCount(), 2);
    // Reopening A activates its existing window, which is why the active document is firstA.
    EXPECT_EQ(window_->ActiveDocument(), firstA);
    // Saving A, saving B, then opening A, B, A: each file once, the newest first.
    EXPECT_EQ(window_->RecentFiles().Newest(1), a.toStdString());
    EXPECT_EQ(window_->RecentFiles().Newest(2), b.toStdString());
    // Newest(3) is empty because only the two distinct files are in the list.
    EXPECT_EQ(window_->RecentFiles().Newest(3), "");
    TfrmChildForm* reopened = window_->ActiveDocument();
    // The reopened A holds one Object with the Block Verteiler1, read back from the file.
    ASSERT_EQ(reopened->Document().Root()->ChildCount(), 1u);
    EXPECT_EQ(reopened->Document().Root()->Child(0).Child(0).data.Name, "Verteiler1");
    window_->RefreshMenus();
    // After refreshing the menus, Save is enabled for the opened document.
    EXPECT_TRUE(window_->Action("mmFileSave")->isEnabled());
}

TEST_F(ShellTest, OpeningAMissingOrBrokenFileSaysSoAndOpensNothing) {
    // A path that does not exist returns null and shows msgFileNotExist_35.
    EXPECT_EQ(window_->OpenDocument("/nonexistent/x.TSR"), nullptr);
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgFileNotExist_35"));
    const auto broken = home_ / "broken.TSR";
    { std::ofstream(broken) << "Version: 7x\r\n"; }
    EXPECT_EQ(window_->OpenDocument(QString::fromStdString(broken.string())), nullptr);
    EXPECT_EQ(window_->OpenDocumentCount(), 0);
    EXPECT_FALSE(messages_.shown.back().text.isEmpty());
}

TEST_F(ShellTest, AFileThatIsNoDocumentOpensNothingAndSaveNeverWritesOverAPartlyReadOne) {
    const auto picture = home_ / "photo.TSR";
    // The length is given because the bytes contain zero bytes; they are no document, so opening
    // fails with a message starting msgFileUnreadable_35.
    const std::string pictureBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR and more", 24);
    { std::ofstream(picture, std::ios::binary) << pictureBytes; }
    EXPECT_EQ(window_->OpenDocument(QString::fromStdString(picture.string())), nullptr);
    EXPECT_EQ(window_->OpenDocumentCount(), 0);
    EXPECT_TRUE(messages_.shown.back().text.startsWith(context_->Text("msgFileUnreadable_35")));

    std::ifstream in(std::string(TESSARO_TEST_DATA_DIR) + "/storage/site_v7.tsr", std::ios::binary);
    std::string site((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    site.replace(site.find("$StructureItems%"), 16, "$StructurItems%");
    const auto damaged = home_ / "damaged.TSR";
    { std::ofstream(damaged, std::ios::binary) << site; }
    TfrmChildForm* document = window_->OpenDocument(QString::fromStdString(damaged.string()));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(messages_.shown.back().text.startsWith(context_->Text("msgFileIncomplete_35")));
    EXPECT_TRUE(messages_.shown.back().text.contains("line 39"));
    messages_.answers = {Answer::No};
    // With No as the answer, SaveDocument refuses, shows msgSaveIncomplete_35, and the file stays
    // byte for byte as it was written.
    EXPECT_FALSE(window_->SaveDocument(document));
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgSaveIncomplete_35"));
    std::ifstream again(damaged, std::ios::binary);
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
        site);
}

TEST_F(ShellTest, AnImportFileOpensAsANewUnsavedDocument) {
    const QString file = QString(TESSARO_TEST_DATA_DIR) + "/storage/import.kvt";
    TfrmChildForm* document = window_->OpenDocument(file);
    ASSERT_NE(document, nullptr);
    // The import is opened under a .TSR path but counts as not yet saved, and it must hold more
    // than one item.
    EXPECT_FALSE(document->IsSaved());
    EXPECT_TRUE(document->Path().endsWith(".TSR"));
    EXPECT_GT(document->Document().ItemCount(), 1u);
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// Start-up before any document: a program folder whose language file is missing ends the
// program with the built-in "Language Error !".
TEST(StartUp, AMissingLanguageFileEndsTheProgram) {
    const auto folder = std::filesystem::temp_directory_path() / "tessaro-no-language";
    // Removing the folder first keeps a leftover from an earlier run from supplying a language
    // file.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    // Only the main settings file is copied, so the language file it names is absent.
    std::filesystem::copy_file(std::filesystem::path(TESSARO_SOURCE_DATA_DIR) / "Varnel_Main.ini",
                               folder / "data" / "Varnel_Main.ini");
    // Both variables must be set before CreateAppContext reads them.
    setenv("TESSARO_HOME", (folder / "home").c_str(), 1);
    setenv("TESSARO_DATA_DIR", (folder / "data").c_str(), 1);
    auto context = CreateAppContext();
    ScriptedMessages messages;
    TfrmMainForm window(*context, messages);
    // StartUp fails with exactly one message, the built-in text, since no language texts could be
    // loaded.
    EXPECT_FALSE(window.StartUp());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QString("Language Error !"));
    // Nothing was named after the missing texts: no default names, no names file.
    EXPECT_EQ(context->settings->ReadString("FUSE", ""), "");
    EXPECT_EQ(context->settings->ReadString("OBJECT", ""), "");
    EXPECT_FALSE(std::filesystem::exists(context->paths.UserNamesFile()));
    unsetenv("TESSARO_DATA_DIR");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tessaro::ui

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/common/file_io.h"

namespace tessaro::ui {
namespace {

TEST_F(ShellTest, ClosingTheLastDocumentDisablesTheAddAndReportCommands) {
    Trigger("mmStructNew");
    EXPECT_TRUE(window_->Action("tbnAddObject_I")->isEnabled());
    EXPECT_TRUE(window_->Action("mmFilePROCreate")->isEnabled());
    // No to the save question closes the new document without saving.
    messages_.answers = {Answer::No};
    Trigger("mmFileClose");
    ASSERT_EQ(window_->OpenDocumentCount(), 0);
    // With no document open, each of these commands must be disabled.
    for (const char* name : {"tbnAddObject_I", "tbnAddObject_G", "mmStrAddObject", "tbnDelete_I",
                             "mmFilePROCreate", "mmFilePROPreview", "tbnMoveMode"}) {
        EXPECT_FALSE(window_->Action(name)->isEnabled()) << name;
    }
}

// Answers the next modal file dialog: with a path it is accepted with that file, without one
// it is cancelled.
void AnswerNextFileDialog(const QString& path) {
    // A zero timer runs once the modal dialog's own event loop is spinning, so this must be called
    // before the action that opens the dialog; if no QFileDialog is modal by then, the assertion
    // fails inside the lambda.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // The path is selected first; accept is then invoked by name on the dialog.
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

TEST_F(ShellTest, ACancelledSaveAsDoesNotStopALaterSaveOnClose) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    AnswerNextFileDialog(QString());
    // Cancelling Save As leaves the new document unsaved.
    Trigger("mmFileSaveAs");
    EXPECT_FALSE(document->IsSaved());

    const QString path =
        QString::fromStdString((context_->paths.ResultsFolder() / "Hall.TSR").string());
    // Yes to the save question on close opens the file dialog again; it is answered with Hall.TSR
    // in the results folder, and that file must exist afterwards.
    messages_.answers = {Answer::Yes};
    AnswerNextFileDialog(path);
    Trigger("mmFileClose");
    EXPECT_EQ(window_->OpenDocumentCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(path.toStdString()));
}

// Save As cancelled from the menu on a saved document, then a change: closing the window or
// the program with Save writes the file and closes, whichever way the close comes.
TEST_F(ShellTest, ACancelledSaveAsOnASavedDocumentLetsALaterCloseSave) {
    // Each case names its file, the answers its close takes and how the close is made; Exit takes
    // two Yes answers, one to quitting and one to saving.
    struct Case {
        const char* name;
        const char* file;
        std::deque<Answer> answers;  // the questions the close asks
        std::function<void()> close;
    };
    const Case cases[] = {
        {"File, Close", "close.TSR", {Answer::Yes}, [this] { Trigger("mmFileClose"); }},
        {"Exit", "exit.TSR", {Answer::Yes, Answer::Yes}, [this] { EXPECT_TRUE(window_->close()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trigger("mmStructNew");
        TfrmChildForm* document = window_->ActiveDocument();
        document->SelectNode(&document->Document().Root()->Child(0));
        const auto file = home_ / c.file;
        // Saving first makes the document a saved one before the Save As is cancelled.
        ASSERT_TRUE(window_->SaveDocumentAs(document, QString::fromStdString(file.string())));
        AnswerNextFileDialog(QString());
        Trigger("mmFileSaveAs");
        // The Block added after the cancelled Save As marks the document as changed.
        Trigger("tbnAddBlock_I");
        ASSERT_TRUE(document->IsModified());

        messages_.answers = c.answers;
        c.close();
        EXPECT_EQ(window_->OpenDocumentCount(), 0);
        EXPECT_TRUE(messages_.answers.empty()) << "every expected question was asked";
        const auto bytes = ReadFileBytes(file);
        ASSERT_TRUE(bytes);
        // Verteiler1 is the new Block's name, so finding it in the file shows the change was
        // written.
        EXPECT_NE(bytes->find("Verteiler1"), std::string::npos) << "the change reached the file";
    }
}

// File > Export as spreadsheet writes the measurements the table shows; a name without an
// ending takes the chosen kind's.
TEST_F(ShellTest, ExportAsSpreadsheetWritesTheShownMeasurements) {
    TfrmChildForm* document =
        window_->OpenDocument(QString(TESSARO_TEST_DATA_DIR) + "/results/site.tsr");
    ASSERT_NE(document, nullptr);
    document->SelectNode(document->Document().Root());
    // Command state is refreshed after selecting the root so the export action matches the
    // selection before it is triggered.
    window_->UpdateCommandState();
    const std::filesystem::path target = context_->paths.userDataDir / "site";
    // The chosen name has no ending; the file must appear with .xlsx added.
    AnswerNextFileDialog(QString::fromStdString(target.string()));
    Trigger("mmFileExportSheet");
    const auto bytes = ReadFileBytes(target.string() + ".xlsx");
    ASSERT_TRUE(bytes);
    // An xlsx file is a zip package, whose bytes begin with PK.
    EXPECT_TRUE(bytes->starts_with("PK")) << "a zip package";
}

TEST_F(ShellTest, CancellingStructureNamesKeepsTheStoredDefaults) {
    // Type 2 is the Block, whose stored default name, followed by a number, names new Blocks.
    const std::string stored = context_->names->DefaultNameOf(2);
    {
        TfrmStructNames names(*context_, messages_);
        names.BoxOfType(2)->setEditText("HALLE");
        // Rejecting the dialog throws the typed HALLE away.
        names.reject();
    }
    EXPECT_EQ(context_->names->DefaultNameOf(2), stored);
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    document->SelectNode(&document->Document().Root()->Child(0));
    Trigger("tbnAddBlock_I");
    // A new Block takes the stored name with 1 appended.
    EXPECT_EQ(document->Document().Root()->Child(0).Child(0).data.Name, stored + "1");

    // OK keeps what was typed.
    {
        TfrmStructNames names(*context_, messages_);
        names.BoxOfType(2)->setEditText("HALLE");
        // Accepting the dialog stores HALLE as the Block's default name.
        names.accept();
    }
    EXPECT_EQ(context_->names->DefaultNameOf(2), "HALLE");
}

TEST_F(ShellTest, EnteringANamesBoxAgainDisablesAddName) {
    TfrmStructNames names(*context_, messages_);
    names.show();
    // The dialog must be the active window for setFocus to take effect; processEvents delivers the
    // focus changes.
    QApplication::setActiveWindow(&names);
    QApplication::processEvents();
    QComboBox* block = names.BoxOfType(2);
    block->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(block->hasFocus());
    block->setEditText("HALLE 7");
    // Typing into the focused box enables Add Name.
    EXPECT_TRUE(names.AddNameButton()->isEnabled());
    // Leaving for a button and coming back is entering the box again.
    names.AddNameButton()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(names.AddNameButton()->isEnabled());
    block->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(names.AddNameButton()->isEnabled());
    // Another box becomes the current one; typing in the Block box no longer counts.
    names.BoxOfType(1)->setFocus();
    QApplication::processEvents();
    block->setEditText("HALLE 8");
    EXPECT_FALSE(names.AddNameButton()->isEnabled());
    names.reject();
}

// Add Name with a name the names file could not give back: a message, and the list and the
// typed text stay as they were so that the user can correct it.
TEST_F(ShellTest, AddNameRefusesANameTheNamesFileCannotKeep) {
    // Add Name needs a focused names box with text in it, as the steps below set up.
    TfrmStructNames names(*context_, messages_);
    names.show();
    QApplication::setActiveWindow(&names);
    QApplication::processEvents();
    QComboBox* block = names.BoxOfType(2);
    block->setFocus();
    QApplication::processEvents();
    const int entries = block->count();
    // This name contains an equals sign; Add Name is still enabled, and clicking it shows
    // msgNameNotStorable_35.
    block->setEditText("HALLE=7");
    ASSERT_TRUE(names.AddNameButton()->isEnabled());
    names.AddNameButton()->click();
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_EQ(messages_.shown.back().text, context_->Text("msgNameNotStorable_35"));
    // The list keeps its count and the box keeps the typed text, so the user can correct it.
    EXPECT_EQ(block->count(), entries);
    EXPECT_EQ(block->currentText(), QString("HALLE=7"));
    names.reject();
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// Leaving the name box records its text in the document's name history, also when the name
// was picked from the suggestions rather than typed.
TEST_F(ShellTest, LeavingTheNameBoxRecordsTheNameInTheHistory) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    // The window must be active for the focus changes below to take effect.
    QApplication::setActiveWindow(window_.get());
    StructureNode& object = document->Document().Root()->Child(0);
    document->SelectNode(&object);
    QComboBox* nameBox = document->NameBox();
    nameBox->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(nameBox->hasFocus());
    // Moving focus to the tree leaves the name box, which records the unchanged name as the only
    // history entry.
    document->TreeView()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(document->Document().nameHistory.size(), 1u);
    EXPECT_EQ(document->Document().nameHistory.front(), object.data.Name);

    ASSERT_GT(nameBox->count(), 0);
    nameBox->setFocus();
    QApplication::processEvents();
    const QString picked = nameBox->itemText(0);
    // Picking entry 0 renames the Object at once, before the box is left.
    nameBox->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(QString::fromStdString(object.data.Name), picked);
    document->TreeView()->setFocus();
    QApplication::processEvents();
    // Leaving the box again puts the picked name at the front of the history.
    EXPECT_EQ(QString::fromStdString(document->Document().nameHistory.front()), picked);
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// A main settings file without a section for the current language: the user is told once at
// start-up, and the Language dialog offers English alone.
TEST(StartUp, ASettingsFileWithoutTheCurrentLanguageIsReportedOnce) {
    const auto folder = std::filesystem::temp_directory_path() / "tessaro-no-language-section";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "data");
    const std::filesystem::path source(TESSARO_SOURCE_DATA_DIR);
    // The language and names files are copied so that only the main file is unusual.
    for (const char* file : {"Deutsch.ini", "English.ini", "StructureNames.ini"}) {
        std::filesystem::copy_file(source / file, folder / "data" / file);
    }
    {
        // The main settings file written here has a section for ENGLISH only.
        std::ofstream(folder / "data" / "Varnel_Main.ini")
            << "[Varnel Desk]\r\n[ENGLISH]\r\nfile=English.ini\r\n";
    }
    setenv("TESSARO_HOME", (folder / "home").c_str(), 1);
    setenv("TESSARO_DATA_DIR", (folder / "data").c_str(), 1);
    auto context = CreateAppContext();
    ScriptedMessages messages;
    TfrmMainForm window(*context, messages);
    // Start-up still succeeds, with exactly one message, msgLangError_30.
    ASSERT_TRUE(window.StartUp());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, context->Text("msgLangError_30"));
    QAction* language = window.Action("mmConfigLanguage");
    // The scheduled rejection closes the Language dialog once it is modal; opening the dialog must
    // add no further message.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog) dialog->reject();
    });
    language->trigger();
    EXPECT_EQ(messages.shown.size(), 1u);
    unsetenv("TESSARO_DATA_DIR");
    std::filesystem::remove_all(folder);
}

TEST_F(ShellTest, AChainOfTwoHundredThousandLevelsOpensShowsAndSaves) {
    const int depth = 200000;
    // DeepChainDocument builds a chain depth items long, whose deepest item has ID depth at level
    // depth.
    const std::string file = test_support::DeepChainDocument(depth);
    const auto deep = home_ / "deep.TSR";
    { std::ofstream(deep, std::ios::binary) << file; }
    TfrmChildForm* document = window_->OpenDocument(QString::fromStdString(deep.string()));
    ASSERT_NE(document, nullptr);
    StructureNode* deepest = document->Document().FindById(depth);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->Level(), depth);
    // The view stops at a depth its recursive layout survives; the deepest item is reached
    // through its deepest shown ancestor.
    document->SelectNode(deepest);
    QApplication::processEvents();
    ASSERT_NE(document->SelectedNode(), nullptr);
    // Selecting the deepest item lands on its ancestor at kDeepestShownLevel, and IsInside
    // confirms that the deepest item lies below it.
    EXPECT_EQ(document->SelectedNode()->Level(), StructureTreeModel::kDeepestShownLevel);
    EXPECT_TRUE(deepest->IsInside(*document->SelectedNode()));
    // The root is selected before saving.
    document->SelectNode(document->Document().Root());
    QApplication::processEvents();
    const auto copy = home_ / "deep-copy.TSR";
    ASSERT_TRUE(window_->SaveDocumentAs(document, QString::fromStdString(copy.string())));
    // The copy reopens with all 200000 levels intact.
    TfrmChildForm* reopened = window_->OpenDocument(QString::fromStdString(copy.string()));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->Document().FindById(depth), nullptr);
    EXPECT_EQ(reopened->Document().FindById(depth)->Level(), depth);
}

}  // namespace
}  // namespace tessaro::ui

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "core/common/file_io.h"
#include "ui/qt_translations.h"

namespace tessaro::ui {
namespace {

// A name longer than the box's typing limit is shown whole and is never cut by the box.
TEST_F(ShellTest, ALongNameIsShownWholeAndOnlyTheUsersEditChangesIt) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    QApplication::setActiveWindow(window_.get());
    StructureNode* object = &document->Document().Root()->Child(0);
    document->SelectNode(object);
    Trigger("tbnAddBlock_I");
    // 27 characters, beyond the box's 16-character typing limit.
    const std::string longName = "House with a very long name";
    // The name is set directly on the data; selecting the Block and then the Object again makes
    // the panel load it.
    object->data.Name = longName;
    document->SelectNode(&object->Child(0));
    document->SelectNode(object);
    QComboBox* nameBox = document->NameBox();
    EXPECT_EQ(nameBox->currentText().toStdString(), longName);
    nameBox->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(nameBox->hasFocus());
    EXPECT_EQ(object->data.Name, longName) << "focus alone changes nothing";
    // Moving the cursor to the end and pressing Backspace removes only the last character, which
    // reaches the name at once: 26 characters.
    nameBox->lineEdit()->end(false);
    QTest::keyClick(nameBox, Qt::Key_Backspace);
    EXPECT_EQ(object->data.Name, longName.substr(0, longName.size() - 1));
    // A short name keeps the 16-character limit for typing.
    StructureNode* block = &object->Child(0);
    document->SelectNode(block);
    nameBox->setFocus();
    QApplication::processEvents();
    nameBox->lineEdit()->selectAll();
    // Typing 26 characters over the selected short name keeps only the first 16, A name longer th.
    QTest::keyClicks(nameBox, "A name longer than sixteen");
    EXPECT_EQ(block->data.Name, "A name longer th");
    document->TreeView()->setFocus();
    QApplication::processEvents();
}

// Ctrl+N, Del and F2, and the "*" of a document with unsaved changes; none of them writes a
// setting.
TEST_F(ShellTest, DesktopShortcutsAndTheUnsavedChangesMark) {
    // The settings file's bytes before the test, or empty when there is no file, are compared with
    // the bytes at the end.
    const auto settingsBefore = std::filesystem::exists(context_->paths.settingsFile)
                                    ? ReadFileBytes(context_->paths.settingsFile).value_or("")
                                    : std::string();
    QApplication::setActiveWindow(window_.get());
    // Ctrl+N on the active main window creates a document, which starts without the change mark.
    QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(window_->OpenDocumentCount(), 1);
    TfrmChildForm* document = window_->ActiveDocument();
    QWidget* frame = document->parentWidget();
    EXPECT_FALSE(frame->windowTitle().endsWith("*")) << frame->windowTitle().toStdString();

    StructureNode* object = &document->Document().Root()->Child(0);
    document->SelectNode(object);
    Trigger("tbnAddBlock_I");
    // The added Block puts a * at the end of the frame's title.
    EXPECT_TRUE(frame->windowTitle().endsWith("*")) << frame->windowTitle().toStdString();

    // F2 in the tree goes to the name box; Del asks and deletes; on the root it does nothing.
    StructureTreeView* tree = document->TreeView();
    document->SelectNode(&object->Child(0));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    // F2 in the tree moves focus to the name box's line edit.
    EXPECT_TRUE(document->NameBox()->lineEdit()->hasFocus());
    tree->setFocus();
    messages_.answers = {Answer::No};
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(object->ChildCount(), 1u);
    messages_.answers = {Answer::Yes};
    // Yes to the second Del removes the Block.
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(object->ChildCount(), 0u);
    document->SelectNode(document->Document().Root());
    const size_t asked = messages_.shown.size();
    // Del on the root asks nothing and deletes nothing.
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(messages_.shown.size(), asked);
    EXPECT_EQ(document->Document().Root()->ChildCount(), 1u);

    // Saving clears the mark.
    const QString path = QString::fromStdString((home_ / "S.TSR").string());
    ASSERT_TRUE(window_->SaveDocumentAs(document, path));
    // After saving, the title is the file name alone, without the *.
    EXPECT_EQ(frame->windowTitle(), QString("S.TSR"));
    for (const char* name :
         {"mmFileSave", "mmFileSaveAs", "mmFileClose", "mmFileOpen", "mmStructNew"}) {
        EXPECT_FALSE(window_->Action(name)->shortcut().isEmpty()) << name;
    }
    // Save As is bound to Ctrl+Shift+S.
    EXPECT_EQ(window_->Action("mmFileSaveAs")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    messages_.answers = {};
    // No answers are scripted; Ctrl+W must close the saved document.
    QTest::keyClick(window_.get(), Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(window_->OpenDocumentCount(), 0);
    const auto settingsAfter = std::filesystem::exists(context_->paths.settingsFile)
                                   ? ReadFileBytes(context_->paths.settingsFile).value_or("")
                                   : std::string();
    EXPECT_EQ(settingsAfter, settingsBefore);
}

// The German program's standard buttons speak German.
TEST(ToolkitTranslations, TheGermanProgramsStandardButtonsAreGerman) {
    const QLocale before;
    // The translator is null when the German translations are not available; the test is skipped
    // only when the qtbase_de.qm file is really missing.
    QTranslator* translator = InstallToolkitTranslations(*QCoreApplication::instance(), "DEUTSCH");
    if (translator == nullptr &&
        !QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
        GTEST_SKIP() << "the toolkit's German translations are not installed";
    }
    ASSERT_NE(translator, nullptr);
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The & marks the mnemonic letter.
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QString("&Ja"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), QString("&Nein"));
    EXPECT_EQ(QLocale().language(), QLocale::German);
    // The translator is removed and deleted and the default locale restored, so later tests see
    // the previous state.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(before);
    // ENGLISH and an unknown language key install nothing.
    EXPECT_EQ(InstallToolkitTranslations(*QCoreApplication::instance(), "ENGLISH"), nullptr);
    EXPECT_EQ(InstallToolkitTranslations(*QCoreApplication::instance(), "KLINGON"), nullptr);
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// Del on a board with its measurements, then Ctrl+Z brings it all back and Ctrl+Y takes it
// away again; the "*" follows.
TEST_F(ShellTest, CtrlZBringsADeletedBoardBackWithItsMeasurementsAndCtrlYRemovesItAgain) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    QApplication::setActiveWindow(window_.get());
    StructureNode* object = &document->Document().Root()->Child(0);
    document->SelectNode(object);
    Trigger("tbnAddBlock_I");
    StructureNode* board = &object->Child(0);
    // Fourteen measurements are inserted straight into the document, each with a new ID from
    // NextItemId, so they do not pass through undo.
    for (int i = 0; i < 14; ++i) {
        TStructItemData measurement;
        measurement.Type = item_type::kMeasurement;
        measurement.Name = "M" + std::to_string(i);
        measurement.ID = document->Document().NextItemId();
        measurement.FpLines = {"F;55;0;0;500;1M;250;510;"};
        document->Document().InsertChild(*board, measurement);
    }
    // Clearing the history and the change flag leaves the delete as the only undo step and the
    // document unchanged.
    document->Document().history.Clear(false);
    document->Document().modified = false;
    window_->UpdateCommandState();
    EXPECT_FALSE(window_->Action("mmEditUndo")->isEnabled());

    document->SelectNode(board);
    document->TreeView()->setFocus();
    messages_.answers = {Answer::Yes};
    QTest::keyClick(document->TreeView(), Qt::Key_Delete);
    ASSERT_EQ(object->ChildCount(), 0u);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(window_->Action("mmEditUndo")->isEnabled());
    EXPECT_FALSE(window_->Action("mmEditRedo")->isEnabled());
    // The Undo caption is the language's Undo text followed by the step's name.
    EXPECT_EQ(window_->Action("mmEditUndo")->text(),
              context_->Text("mmEditUndo_15") + " " + context_->Text("UndoStepDelete_30"));

    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(object->ChildCount(), 1u);
    // Undo brings back the same node object at the same address, with all 14 measurements and
    // their rows in the model.
    EXPECT_EQ(&object->Child(0), board);
    ASSERT_EQ(board->ChildCount(), 14u);
    EXPECT_EQ(board->Child(13).data.Name, "M13");
    // Undoing back to the unchanged state clears the change flag, and only Redo stays enabled.
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->TreeModel()->IndexOf(&board->Child(13)).isValid());
    EXPECT_FALSE(window_->Action("mmEditUndo")->isEnabled());
    EXPECT_TRUE(window_->Action("mmEditRedo")->isEnabled());

    QTest::keyClick(window_.get(), Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(object->ChildCount(), 0u);
    EXPECT_TRUE(document->IsModified());
    // Ctrl+Shift+Z redoes too: undo once more, then redo with it.
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z then Ctrl+Shift+Z: undo and redo again, so the board is gone once more.
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(object->ChildCount(), 0u);
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// A failed measurement dragged from its fuse onto the board: the board's own verdict, the
// fuse's and the marks of the branches above follow at once, in the tree the user sees.
TEST_F(ShellTest, VerdictsInTheTreeFollowADrag) {
    // A copy in the temporary folder keeps the drag from changing the test data.
    const std::filesystem::path copy =
        std::filesystem::path(::testing::TempDir()) / "tessaro_verdicts_after_a_drag.tsr";
    std::filesystem::copy_file(std::filesystem::path(TESSARO_TEST_DATA_DIR) / "results/site.tsr",
                               copy, std::filesystem::copy_options::overwrite_existing);
    TfrmChildForm* document = window_->OpenDocument(QString::fromStdString(copy.string()));
    ASSERT_NE(document, nullptr);
    document->TreeView()->expandAll();
    StructureDocument& tree = document->Document();
    StructureNode* board = tree.FindById(2);
    StructureNode* fuse = tree.FindById(3);
    StructureTreeModel& model = *document->TreeModel();
    // Reads a role's value for a node through the model, as the view would draw it.
    auto shown = [&](StructureNode* node, int role) {
        return model.data(model.IndexOf(node), role).toInt();
    };
    ASSERT_EQ(shown(fuse, StructureTreeModel::kVerdictRole), 1);
    ASSERT_EQ(shown(board, StructureTreeModel::kVerdictRole), 0);
    ASSERT_EQ(shown(board, StructureTreeModel::kBranchMarkRole), 1);

    // Item 4 is dragged onto the board, item 2, within the same document; the checks after it run
    // without any other refresh.
    document->SelectNode(tree.FindById(4));
    ASSERT_TRUE(DropOnto(*document, *document, *board));
    EXPECT_EQ(shown(board, StructureTreeModel::kVerdictRole), 1);
    EXPECT_EQ(shown(board, StructureTreeModel::kBranchMarkRole), 5);  // its verdict says it
    EXPECT_EQ(shown(fuse, StructureTreeModel::kVerdictRole), 5);
    EXPECT_EQ(shown(tree.FindById(1), StructureTreeModel::kBranchMarkRole), 1);

    // Undo returns both verdicts to their values before the drag.
    Trigger("mmEditUndo");
    EXPECT_EQ(shown(fuse, StructureTreeModel::kVerdictRole), 1);
    EXPECT_EQ(shown(board, StructureTreeModel::kVerdictRole), 0);
    std::filesystem::remove(copy);
}

}  // namespace
}  // namespace tessaro::ui

namespace tessaro::ui {
namespace {

// A profile whose settings file and names file are laid down before the program starts.
class SeededProfile : public ::testing::Test {
protected:
    void SetUp() override {
        // The home folder is named after the running test and removed first, so each test starts
        // from an empty profile.
        home_ = std::filesystem::temp_directory_path() /
                ("tessaro-seeded-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(home_);
        setenv("TESSARO_HOME", home_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }
    // The places under home where the program looks for its settings and names files.
    std::filesystem::path SettingsFile() const { return home_ / "config" / "Varnel Desk.ini"; }
    std::filesystem::path NamesFile() const { return home_ / "data" / "StructureNames.ini"; }
    void Seed(const std::string& settings, const std::string& names) {
        std::filesystem::create_directories(home_ / "config");
        std::filesystem::create_directories(home_ / "data");
        // WriteFileAtomically returns an empty string on success.
        ASSERT_EQ(WriteFileAtomically(SettingsFile(), settings), "");
        ASSERT_EQ(WriteFileAtomically(NamesFile(), names), "");
    }
    // Starts the program and ends it again with Yes to quitting.
    void StartAndQuit(const std::function<void(AppContext&, TfrmMainForm&)>& meanwhile = {}) {
        // The context is created only here, after Seed has written the files it reads.
        context_ = CreateAppContext();
        TfrmMainForm window(*context_, messages_);
        ASSERT_TRUE(window.StartUp());
        window.show();
        // The callback runs with the window shown, before the quit question.
        if (meanwhile) meanwhile(*context_, window);
        messages_.answers = {Answer::Yes};
        // Yes answers the quit question, so close returns true.
        EXPECT_TRUE(window.close());
    }

    std::filesystem::path home_;
    std::unique_ptr<AppContext> context_;
    ScriptedMessages messages_;
};

// Files an editor saved with a byte-order mark: every setting and every name is still there
// after a run, and nothing is reported.
TEST_F(SeededProfile, ByteOrderMarksLoseNoSettingAndNoName) {
    // Both files begin with a byte-order mark; the settings include a key the program does not
    // know.
    Seed("\xEF\xBB\xBF[Software\\Varnel Desk]\r\nLanguage=s:ENGLISH\r\nLangIndex=i:0\r\n"
         "COMPort=s:/dev/ttyUSB3\r\nOperatorLine1=s:Sparks Ltd\r\nFutureSetting=s:kept\r\n",
         "\xEF\xBB\xBF[OBJECT]\r\nOBJECT=\r\nHOUSE=\r\nWAREHOUSE=\r\n");
    StartAndQuit([](AppContext& context, TfrmMainForm&) {
        EXPECT_EQ(context.language.currentLanguageKey, "ENGLISH");
        EXPECT_FALSE(context.language.firstStart);
        EXPECT_EQ(context.names->NameListOf(1),
                  (std::vector<std::string>{"OBJECT", "HOUSE", "WAREHOUSE"}));
    });
    // The only message must be the question to quit.
    EXPECT_TRUE(messages_.shown.size() == 1 && messages_.shown[0].question)
        << "only the question to quit";
    const auto settings = ReadFileBytes(SettingsFile());
    ASSERT_TRUE(settings);
    // Every seeded setting, the unknown one too, must still be in the file written at shutdown.
    for (const char* line : {"Language=s:ENGLISH", "COMPort=s:/dev/ttyUSB3",
                             "OperatorLine1=s:Sparks Ltd", "FutureSetting=s:kept"})
        EXPECT_NE(settings->find(line), std::string::npos) << line;
    const auto names = IniDocument::Load(NamesFile());
    // The names file still holds the three Object names in their order.
    EXPECT_EQ(names->KeyNames("OBJECT"), (std::vector<std::string>{"OBJECT", "HOUSE", "WAREHOUSE"}));
}

// Files the program cannot read: each is reported once at start, the run goes on, and neither
// file is written over, not by start-up, not by OK in Structure Names, not at shutdown.
TEST_F(SeededProfile, UnreadableFilesAreReportedOnceAndKept) {
    // The settings begin with a line outside any section.
    const std::string settings = "garbage\r\n[Software\\Varnel Desk]\r\nLanguage=s:ENGLISH\r\n";
    // The length is given because the bytes contain zero bytes.
    const std::string names("\xFF\xFE[\0O\0B\0J\0E\0C\0T\0]\0", 18);
    Seed(settings, names);
    StartAndQuit([this](AppContext& context, TfrmMainForm&) {
        // Exactly two messages at start, settings first and naming its file, then names.
        ASSERT_EQ(messages_.shown.size(), 2u);
        EXPECT_TRUE(messages_.shown[0].text.startsWith(context.Text("msgSettingsUnreadable_35")));
        EXPECT_TRUE(messages_.shown[0].text.contains(QString::fromStdString(SettingsFile().string())));
        EXPECT_TRUE(messages_.shown[1].text.startsWith(context.Text("msgNamesUnreadable_35")));
        // The lists of this run come from the installed names file.
        EXPECT_FALSE(context.names->NameListOf(2).empty());
        EXPECT_FALSE(context.names->ValueListOf("PHASE").empty());
        TfrmStructNames dialog(context, messages_);
        // Accepting the names dialog must report msgWriteError_35 instead of writing over the
        // unreadable file.
        dialog.accept();
        ASSERT_EQ(messages_.shown.size(), 3u);
        EXPECT_TRUE(messages_.shown[2].text.startsWith(context.Text("msgWriteError_35")));
    });
    // Four in all: the three above and the question to quit.
    EXPECT_EQ(messages_.shown.size(), 4u) << "the question to quit, nothing more";
    // Both files keep their exact bytes after the run.
    EXPECT_EQ(ReadFileBytes(SettingsFile()), settings);
    EXPECT_EQ(ReadFileBytes(NamesFile()), names);
}

}  // namespace
}  // namespace tessaro::ui
