// What a German user meets first: the empty main window, the help and the instrument data
// dialog.
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QTreeView>

#include "shell_fixture.h"
#include "ui/help_window.h"
#include "ui/link/instrument_data_dialog.h"
#include "ui/start_hint.h"

namespace tessaro::ui {
namespace {

// Writes a picture only when the TESSARO_SCREENSHOTS environment variable names a folder; without
// it the call does nothing, so the tests behave the same either way. The name is appended after a
// slash, and the result of save is not checked.
void SaveScreenshot(QWidget* widget, const char* name) {
    if (const char* folder = std::getenv("TESSARO_SCREENSHOTS"))
        widget->grab().save(QString::fromLocal8Bit(folder) + "/" + name);
}

TEST_F(ShellTest, TheEmptyWindowSaysWhereToStartInGerman) {
    StartHint* hint = window_->StartHintLabel();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    for (const char* path : {"Datei \u203A \u00D6ffnen", "Struktur \u203A Neu",
                             "Messger\u00E4t \u203A Herunterladen"}) {
        EXPECT_TRUE(hint->text().contains(QString::fromUtf8(path)))
            << path << " in " << hint->text().toStdString();
    }
    // Opening a document hides the hint, and closing the last one must show it again.
    Trigger("mmStructNew");
    EXPECT_FALSE(hint->isVisible());
    // The flag is cleared so that the single scripted No is enough for the close, which then
    // leaves no document and brings the hint back.
    window_->ActiveDocument()->Document().modified = false;
    messages_.answers = {Answer::No};
    Trigger("mmFileClose");
    EXPECT_TRUE(hint->isVisible());
}

TEST_F(ShellTest, SendStructureWaitsForADocument) {
    // Menus are refreshed explicitly before each check, because the enabled state read here is the
    // one RefreshMenus sets, both before and after a document exists.
    window_->RefreshMenus();
    EXPECT_FALSE(window_->Action("mmInstrSendStr")->isEnabled());
    Trigger("mmStructNew");
    window_->RefreshMenus();
    EXPECT_TRUE(window_->Action("mmInstrSendStr")->isEnabled());
}

TEST_F(ShellTest, HelpShowsTheGermanPageInAWindowOfTheProgram) {
    // The first start names a compiled help file this build does not have.
    ASSERT_FALSE(std::filesystem::exists(context_->language.helpFilePath));
    // No message may appear: a missing help file must lead to the program's own window with the
    // HTML page, not to an error.
    window_->ShowHelp();
    EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front().text.toStdString();
    HelpWindow* help = window_->Help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->source().path().endsWith("index_de.html"))
        << help->Browser()->source().toString().toStdString();
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Dokumente"));
    EXPECT_EQ(help->windowTitle(), "Hilfe");
    SaveScreenshot(help, "help-window.png");
    help->close();
}

TEST_F(ShellTest, TheInstrumentDataDialogSpeaksGermanAndWritesGermanDates) {
    window_->CreateInstrumentDataDialog(ServiceModes{}, 0);
    // The dialog is found by its object name among the main window's children, so
    // CreateInstrumentDataDialog must create it as a child of the window.
    auto* dialog = window_->findChild<TfrmInstrData*>("frmInstrData");
    ASSERT_NE(dialog, nullptr);
    TInstrumentData shown;
    shown.InstrName = "Installation tester";
    shown.ModelText = "VX 13";
    shown.FwVersion = "1.4.2";
    shown.HwVersion = "HW 2.0-DE";
    shown.DocVersion = "3";
    // The calendar date given here must come out as 15.01.2026, day, month and year reordered with
    // dots, and the ISO form must not appear at all.
    shown.CalDate = "2026-01-15";
    shown.SerialNo = "21034567";
    dialog->ShowInstrumentData(shown);
    const QString memo = dialog->findChild<QPlainTextEdit*>("memInstrument")->toPlainText();
    for (const char* german :
         {"Modell:", "FW-Version:", "HW-Version:", "Dok.-Version:", "Kal.-Datum:", "15.01.2026"})
        EXPECT_TRUE(memo.contains(german)) << german << " in\n" << memo.toStdString();
    for (const char* english : {"Model:", "FW ver.", "Cal. date", "2026-01-15"})
        EXPECT_FALSE(memo.contains(english)) << english << " in\n" << memo.toStdString();
    // The labels line up: every value starts in the same column.
    const QStringList lines = memo.split('\n');
    // The memo must hold exactly six lines; the model on the second and the date on the sixth must
    // begin at the same column, which only holds when the German labels are padded to a common
    // width.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1].indexOf("VX 13"), lines[5].indexOf("15.01.2026"));
    dialog->show();
    QApplication::processEvents();
    SaveScreenshot(dialog, "instrument-data-dialog.png");
    dialog->hide();
}

TEST_F(ShellTest, AReopenedDocumentShowsTheChildrenOfItsObjects) {
    Trigger("mmStructNew");
    TfrmChildForm* document = window_->ActiveDocument();
    document->SelectNode(&document->Document().Root()->Child(0));
    Trigger("tbnAddBlock_I");
    // The document is saved and closed, and OpenDocumentCount must reach 0, so the tree checked
    // below is built afresh from the file.
    const QString path = QString::fromStdString((home_ / "reopened.TSR").string());
    ASSERT_TRUE(window_->SaveDocumentAs(document, path));
    Trigger("mmFileClose");
    ASSERT_EQ(window_->OpenDocumentCount(), 0);

    TfrmChildForm* reopened = window_->OpenDocument(path);
    ASSERT_NE(reopened, nullptr);
    QApplication::processEvents();
    auto* tree = reopened->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    // Row 0 at the top is the root, row 0 under it the Object, and row 0 under the Object the
    // Block added above; its visual rect is valid only when the root and the Object are expanded.
    const QModelIndex root = tree->model()->index(0, 0);
    const QModelIndex object = tree->model()->index(0, 0, root);
    ASSERT_TRUE(object.isValid());
    EXPECT_TRUE(tree->isExpanded(root));
    EXPECT_TRUE(tree->isExpanded(object)) << "the Object's block is hidden";
    EXPECT_TRUE(tree->visualRect(tree->model()->index(0, 0, object)).isValid());
}

}  // namespace
}  // namespace tessaro::ui
