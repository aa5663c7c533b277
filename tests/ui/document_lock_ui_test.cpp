#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <fstream>

#include "core/common/file_io.h"
#include "core/storage/document_lock.h"
#include "core/structure/item_types.h"
#include "shell_fixture.h"
#include "ui/reports/header_dialog.h"

namespace tessaro::ui {
namespace {

namespace fs = std::filesystem;

// The desktop as one of two programs on a shared folder; the other one's lock file is
// written by hand.
class DocumentLockUiTest : public ShellTest {
protected:
    // A saved document of one Object and one Block, closed again; its path.
    QString SavedDocument() {
        Trigger("mmStructNew");
        TfrmChildForm* document = window_->ActiveDocument();
        document->SelectNode(&document->Document().Root()->Child(0));
        Trigger("tbnAddBlock_I");
        const QString path = QString::fromStdString((home_ / "Plant.TSR").string());
        EXPECT_TRUE(window_->SaveDocumentAs(document, path));
        Trigger("mmFileClose");
        return path;
    }
};

TEST_F(DocumentLockUiTest, ADocumentHeldOnAnotherComputerOpensReadOnlyOnRequest) {
    const QString path = SavedDocument();
    const fs::path file = path.toStdString();
    const std::string theirs = "bob,desk-far,2024-05-01T09:00:00Z,4242;";
    std::ofstream(LockFileOf(file), std::ios::binary) << theirs;
    const std::string before = ReadFileBytes(file).value();

    // Not at all: nothing opens.
    messages_.choices = {2};
    EXPECT_EQ(window_->OpenDocument(path), nullptr);
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_TRUE(messages_.shown.back().text.contains("bob"));
    EXPECT_TRUE(messages_.shown.back().text.contains("desk-far"));

    // Read-only: the title says so and no edit command is open.
    messages_.choices = {0};
    TfrmChildForm* document = window_->OpenDocument(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsReadOnly());
    EXPECT_TRUE(document->parentWidget()->windowTitle().contains("["));
    document->SelectNode(&document->Document().Root()->Child(0));
    window_->UpdateCommandState();
    for (const char* name : {"tbnSave", "mmFileSave", "tbnAddBlock_I", "mmStructAddIitem",
                             "mmEditUndo", "tbnDelete_I", "mmFilePROCreate"})
        EXPECT_FALSE(window_->Action(name)->isEnabled()) << name;
    EXPECT_TRUE(window_->Action("mmFileSaveAs")->isEnabled());
    const size_t items = document->Document().ItemCount();
    document->AddItemOfType(item_type::kBlock);
    EXPECT_EQ(document->Document().ItemCount(), items);
    EXPECT_EQ(ReadFileBytes(LockFileOf(file)), theirs);

    // The print header shows the document's texts and takes nothing into it.
    {
        TfrmHeader header(*context_, messages_, window_.get());
        header.Load(&document->Document(), true);
        const auto boxes = header.findChildren<QLineEdit*>();
        ASSERT_FALSE(boxes.empty());
        for (QLineEdit* box : boxes) {
            // The report date belongs to the report, not to the document.
            if (qobject_cast<QDateEdit*>(box->parentWidget()) != nullptr) continue;
            EXPECT_TRUE(box->isReadOnly()) << box->objectName().toStdString();
        }
        const std::string headerBefore = document->Document().printHeader.OperatorLine1;
        boxes.front()->setText("Volt & Sons");
        header.findChild<QPushButton*>("btnOK")->click();
        EXPECT_EQ(document->Document().printHeader.OperatorLine1, headerBefore);
        EXPECT_FALSE(document->Document().modified);
    }

    // Save As to another name works, and there the document is ours to edit.
    const QString copy = QString::fromStdString((home_ / "Copy.TSR").string());
    ASSERT_TRUE(window_->SaveDocumentAs(document, copy));
    EXPECT_FALSE(document->IsReadOnly());
    EXPECT_TRUE(fs::exists(LockFileOf(copy.toStdString())));
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_EQ(ReadFileBytes(LockFileOf(file)), theirs);
}

TEST_F(DocumentLockUiTest, SavingOverAFileAnotherProgramChangedAsksAndCancelKeepsTheirs) {
    const QString path = SavedDocument();
    const fs::path file = path.toStdString();
    TfrmChildForm* document = window_->OpenDocument(path);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->IsReadOnly());
    EXPECT_TRUE(fs::exists(LockFileOf(file)));

    const std::string theirs = ReadFileBytes(file).value() + "\r\n";
    std::ofstream(file, std::ios::binary) << theirs;
    const size_t shown = messages_.shown.size();
    messages_.choices = {2};
    EXPECT_FALSE(window_->SaveDocument(document));
    ASSERT_EQ(messages_.shown.size(), shown + 1);
    EXPECT_EQ(ReadFileBytes(file), theirs);

    messages_.choices = {1};
    EXPECT_TRUE(window_->SaveDocument(document));
    EXPECT_NE(ReadFileBytes(file), theirs);
    // Now the file is the one this document wrote: the next save asks nothing.
    EXPECT_TRUE(window_->SaveDocument(document));
    EXPECT_EQ(messages_.shown.size(), shown + 2);

    document->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_FALSE(fs::exists(LockFileOf(file)));
}

}  // namespace
}  // namespace tessaro::ui
