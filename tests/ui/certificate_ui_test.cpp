// The certificate window: editing the sheets, the grids' copy and paste, the location labels,
// the navigator, the PDF, and the Options that switch the wording.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/reports/certificate_fill.h"
#include "core/reports/certificate_pages.h"
#include "core/reports/certificate_print.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "shell_fixture.h"
#include "ui/options_dialog.h"
#include "ui/reports/certificate/certificate_window.h"
#include "ui/reports/certificate/sheet_form.h"
#include "ui/reports/report_renderer.h"

namespace tessaro::ui {
namespace {

using reports::ControlKind;
using reports::ElementKind;

// The fixture document every test opens. TESSARO_TEST_DATA_DIR comes from the build, so the path
// does not depend on the working directory.
const std::filesystem::path kFixture =
    std::filesystem::path(TESSARO_TEST_DATA_DIR) / "reports" / "light.tsr";

// Sets up the shell for certificate tests. Created builds the certificate of Object 1 of the
// fixture and keeps the opened document and that Object in the two fields, so tests can compare
// what the window shows with what the document stores.
class CertificateUiTest : public ShellTest {
protected:
    // Opens the fixture and makes its certificate as "Create" does, for the first Object.
    std::unique_ptr<TfrmProtocols_DE> Created() {
        document_ = window_->OpenDocument(QString::fromStdString(kFixture.string()));
        QApplication::processEvents();
        // EXPECT rather than ASSERT, because gtest's fatal ASSERT macros only compile in functions
        // returning void.
        EXPECT_NE(document_, nullptr);
        object_ = document_->Document().FindById(1);
        // Static, so the texts are built once from the first test's context and then shared by
        // every later call.
        static const results::ResultTexts texts = results::ResultTexts::Of(context_->texts);
        ReportRenderer measure(texts);
        // The pages are built, and the sources filled, before the window is constructed. The
        // window takes the document's certificate pages and reads its page count from them. The
        // structure starts come from the renderer's metrics.
        reports::BuildPages(document_->Document(), object_, reports::BuildMode::Create,
                            document_->CertificatePages(),
                            reports::StructureStartsFor(measure.Metrics()));
        reports::CreateReportData(document_->Document(), *object_, document_->CertificateSources());
        // The window gets the document and the pages it shows. Edits in its boxes land in the
        // document's data, which the other tests read back through FindById.
        auto sheets = std::make_unique<TfrmProtocols_DE>(
            *context_, messages_, document_->Document(), document_->CertificatePages());
        sheets->show();
        // Shown and made the active window, so the focus that Type gives a box is real focus and
        // key clicks act as typing.
        QApplication::setActiveWindow(sheets.get());
        QApplication::processEvents();
        return sheets;
    }
    // Returns the control of the given kind and number on a sheet's form, cast to the expected
    // widget type. It yields null when the control is missing or of another type, which the
    // Options test uses to prove a box is absent.
    template <typename Widget>
    Widget* Box(TfrmProtocols_DE& sheets, int sheet, ElementKind kind, int number) {
        return qobject_cast<Widget*>(sheets.Form(sheet)->Control(kind, number));
    }
    // Gives the widget focus and lets the focus events run before the key clicks are sent.
    static void Type(QWidget* widget, const QString& text) {
        widget->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(widget, text);
    }

    // Non-owning pointers set by Created. object_ is the document's node with id 1.
    TfrmChildForm* document_ = nullptr;
    StructureNode* object_ = nullptr;
};

// The fixture has 8 pages. expected[] gives the sheet shown on each page: sheet 1, then sheet 2
// twice and sheet 3, then the same 2, 2, 3 run again, and sheet 4 last. For example, page 4 shows
// sheet 3.
TEST_F(CertificateUiTest, NavigatorWalksThePagesInTheirSheets) {
    auto sheets = Created();
    const int count = sheets->Model().PageCount();
    ASSERT_EQ(count, 8);
    EXPECT_EQ(sheets->ShownForm()->Sheet(), 1);
    // On page 1 the first and previous commands are off and next is on.
    EXPECT_FALSE(sheets->Action("mmPageFirstDE")->isEnabled());
    EXPECT_FALSE(sheets->Action("mmPagePrevDE")->isEnabled());
    EXPECT_TRUE(sheets->Action("mmPageNextDE")->isEnabled());
    const int expected[] = {1, 2, 2, 3, 2, 2, 3, 4};
    // Each next step advances exactly one page. The message names the page that showed the wrong
    // sheet.
    for (int page = 2; page <= count; ++page) {
        sheets->Action("mmPageNextDE")->trigger();
        EXPECT_EQ(sheets->CurrentPage(), page);
        EXPECT_EQ(sheets->ShownForm()->Sheet(), expected[page - 1]) << "page " << page;
    }
    // After the loop the window is on the last page, so the last command is off.
    EXPECT_FALSE(sheets->Action("mmPageLastDE")->isEnabled());
    sheets->Action("mmPageFirstDE")->trigger();
    EXPECT_EQ(sheets->CurrentPage(), 1);
    // the page box shows page/count
    EXPECT_EQ(Box<QLineEdit>(*sheets, 1, ElementKind::Input, 29)->text(), "1/8");
}

// The structure sheet on screen shows the tree the print has: its area is not left blank.
TEST_F(CertificateUiTest, TheStructureSheetDrawsTheTreeOnScreen) {
    auto sheets = Created();
    // The last page is the structure sheet, sheet 4.
    sheets->ShowPage(sheets->Model().PageCount());
    SheetForm* form = sheets->ShownForm();
    ASSERT_EQ(form->Sheet(), 4);
    // The form is painted into an image the size of the form, so its pixels share the form's
    // coordinates.
    QImage image(form->size(), QImage::Format_RGB32);
    form->render(&image);
    // The area's box comes from the layout computed on its own, with the Zveh wording and empty
    // extra input. Pixel coordinates are taken to equal layout units.
    const reports::SheetLayout layout = reports::CertificateSheet(4, reports::Wording::Zveh, {});
    const reports::Rect area = layout.Find(ElementKind::StructureArea, 0)->box;
    // The area is inset by 2 px on each side to keep its frame lines out of the count. A pixel
    // counts as dark when its gray value is under 128, and more than 200 dark pixels means
    // something was drawn inside.
    int dark = 0;
    for (int y = area.y + 2; y < area.Bottom() - 2; ++y)
        for (int x = area.x + 2; x < area.Right() - 2; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200) << "the structure area is empty";
}

// OK in the page setup without a change keeps margins set to hundredths of a millimetre.
TEST_F(CertificateUiTest, PageSetupKeepsHundredthsOfAMillimetre) {
    // The margins are stored in hundredths of a millimetre, so 1549 is 15.49 mm. They are written
    // before the window is made so the page setup starts from them.
    context_->settings->WriteInteger("MrgLeft", 1549);
    context_->settings->WriteInteger("MrgTop", 1005);
    auto sheets = Created();
    // Queued before the trigger: the page setup dialog runs its own event loop, and this zero
    // timer fires inside it and accepts the dialog unchanged.
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->objectName() == "PageSetupDialog")
                dialog->accept();
    });
    sheets->Action("mmReportPagSetUpDE")->trigger();
    EXPECT_EQ(context_->settings->ReadInteger("MrgLeft", 0), 1549);
    EXPECT_EQ(context_->settings->ReadInteger("MrgTop", 0), 1005);
}

// Create and Preview are for the root or an Object: with nothing selected, or a Block, they
// make nothing and open nothing.
TEST_F(CertificateUiTest, CreateWithoutTheRootOrAnObjectSelectedDoesNothing) {
    document_ = window_->OpenDocument(QString::fromStdString(kFixture.string()));
    QApplication::processEvents();
    ASSERT_NE(document_, nullptr);
    const StructureNode* block = nullptr;
    // Takes the first item of type Block met in the walk of the whole tree.
    ForEachInSubtree(*document_->Document().Root(), [&](const StructureNode& node) {
        if (block == nullptr && node.data.Type == item_type::kBlock) block = &node;
    });
    ASSERT_NE(block, nullptr);
    // Whether the command opens the certificate window; an opened one is closed at once.
    auto opens = [this](const char* command) {
        // The poll only fires while the command's own event loop runs, that is while the window is
        // up. rejecting the window ends that loop, so trigger returns. When nothing opens, the
        // timer never gets to fire before stop.
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, &opened] {
            for (auto* sheets : window_->findChildren<TfrmProtocols_DE*>()) {
                if (!sheets->isVisible()) continue;
                opened = true;
                sheets->reject();
            }
        });
        poll.start();
        window_->Action(command)->trigger();
        poll.stop();
        return opened;
    };
    // Each command is tried with nothing selected and with the Block selected. A page count of 0
    // shows that no pages were built either.
    for (const StructureNode* selected : {static_cast<const StructureNode*>(nullptr), block}) {
        document_->SelectNode(selected);
        for (const char* command : {"mmFilePROCreate", "mmFilePROPreview"}) {
            EXPECT_FALSE(opens(command))
                << command << (selected ? " with a Block" : " with nothing");
            EXPECT_EQ(document_->CertificatePages().PageCount(), 0) << command;
        }
    }
    // the Block's Object opens it
    document_->SelectNode(block->Parent());
    // The Block's parent is an Object, and from it Preview opens the window.
    EXPECT_TRUE(opens("mmFilePROPreview"));
}

TEST_F(CertificateUiTest, TypedEntriesSurviveSaveAndReopen) {
    auto sheets = Created();
    // Control numbers are 1-based and the stored arrays 0-based. Input 4 ends up in Texts_P1[3],
    // Input 6 in Texts_P1[5], Input 1 in Texts_P1[0], and Check 76 in Checks_P1[75].
    auto* client = Box<QPlainTextEdit>(*sheets, 1, ElementKind::Input, 4);
    ASSERT_NE(client, nullptr);
    Type(client, "B");
    client->insertPlainText(QString::fromUtf8("\u00f6hm"));
    QTest::keyClick(client, Qt::Key_Return);
    QTest::keyClick(client, Qt::Key_Return);
    QTest::keyClick(client, Qt::Key_Return);  // a third line break is refused
    Type(client, "X");
    // After two accepted Returns and one refused Return, the box holds exactly two line breaks. It
    // is stored as "B", the umlaut as one byte, two CRLF pairs, then "X".
    EXPECT_EQ(client->toPlainText().count('\n'), 2);
    auto* plant = Box<QLineEdit>(*sheets, 1, ElementKind::Input, 6);
    Type(plant, "Haus");
    // Return in the single-line box adds nothing to its text.
    QTest::keyClick(plant, Qt::Key_Return);
    EXPECT_EQ(plant->text(), "Haus");
    Box<QCheckBox>(*sheets, 1, ElementKind::Check, 76)->setChecked(true);
    auto* customer = Box<QLineEdit>(*sheets, 1, ElementKind::Input, 1);
    Type(customer, "K-17");

    sheets->ShowPage(2);
    // Page 2 shows sheet 2 of Block 2. Grid row 1, column 2 is stored as that Block's
    // Rows_P2[1].Fields[2].
    QTableWidget* grid = sheets->Form(2)->Grid();
    grid->item(1, 2)->setText("NYM-J");
    // Page 4 shows sheet 3, which carries the customer number typed on sheet 1 as its Input 1.
    sheets->ShowPage(4);
    // the customer number went to every sheet
    EXPECT_EQ(Box<QLineEdit>(*sheets, 3, ElementKind::Input, 1)->text(), "K-17");
    EXPECT_TRUE(document_->Document().modified);

    const auto path = home_ / "saved.tsr";
    // Written and read into a fresh document, so the checks see what the file holds rather than
    // the open document's memory.
    ASSERT_TRUE(WriteDocument(document_->Document(), path));
    StructureDocument reopened;
    ReadOptions options;
    options.texts = context_->Lookup();
    ASSERT_TRUE(ReadDocument(reopened, path, options));
    const TProtDataOBFR_DE* object = reopened.FindById(1)->data.Rare().ProtocolData_DE.Data.get();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Texts_P1[3], "B\xF6hm\r\n\r\nX");
    EXPECT_EQ(object->Texts_P1[5], "Haus");
    EXPECT_EQ(object->Texts_P1[0], "K-17");
    EXPECT_TRUE(object->Checks_P1[75]);
    const TProtDataOBFR_DE* block = reopened.FindById(2)->data.Rare().ProtocolData_DE.Data.get();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->Rows_P2[1].Fields[2], "NYM-J");
    EXPECT_EQ(block->Texts_P3[0], "K-17");
}

TEST_F(CertificateUiTest, GridCopyPasteFollowsTheRowsTheBlockHas) {
    auto sheets = Created();
    // Rows 23..41 are 19 circuit rows, so grid row 0 is labelled 23. Row 19 lies beyond the Block
    // and is disabled.
    sheets->ShowPage(3);  // second sheet 2 of board 1: rows 23..41
    QTableWidget* grid = sheets->Form(2)->Grid();
    const int rows = sheets->Model().ExistingCircuitRows();
    ASSERT_EQ(rows, 19);
    EXPECT_EQ(grid->item(0, 0)->text(), "23");
    EXPECT_EQ(grid->item(rows, 0)->flags(), Qt::NoItemFlags);

    grid->setFocus();
    QApplication::processEvents();
    grid->item(0, 2)->setText("NYM");
    grid->item(0, 3)->setText("3");
    grid->clearSelection();
    // Copies the two cells of row 0, columns 2 and 3.
    grid->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 3), true);
    ASSERT_TRUE(sheets->Action("mmEditCopyDE")->isEnabled());
    sheets->Copy();
    grid->clearSelection();
    // The target spans rows 1 to rows + 2. The two copied cells repeat down every existing row,
    // rows 1 to 18, and the disabled row 19 and the rows after it stay empty.
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 2, rows + 2, 3), true);
    sheets->Paste();
    for (int r = 1; r < rows; ++r)
        EXPECT_EQ(grid->item(r, 2)->text(), "NYM") << "row " << r;
    EXPECT_EQ(grid->item(rows, 2)->text(), "") << "a row the Block does not have";
    const auto& stored =
        document_->Document().FindById(2)->data.Rare().ProtocolData_DE.Data.get()->Rows_P2;
    // The Block's last stored row, grid row 18, got the pasted "3".
    EXPECT_EQ(stored.back().Fields[3], "3");

    // a selection narrower than the copy
    grid->clearSelection();
    // A one-column target for a two-column copy is refused with exactly one message.
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 2, 2, 2), true);
    messages_.shown.clear();
    sheets->Paste();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, context_->Text("msgPasteDifer_35"));
}

// The grid drawn over the printed sheet must put every column's cells under that column's
// heading: a grid that drifted showed the rated current under the RCD's heading.
TEST_F(CertificateUiTest, GridColumnsStandOverThePrintedCells) {
    auto sheets = Created();
    // Sheet 2 carries the circuit grid and sheet 3 the device grid. Each column is checked at rows
    // 0 and 21, the top and a far row.
    for (int sheet : {2, 3}) {
        SheetForm* form = sheets->Form(sheet);
        QTableWidget* grid = form->Grid();
        ASSERT_NE(grid, nullptr);
        const ElementKind kind = sheet == 2 ? ElementKind::CircuitCell : ElementKind::DeviceCell;
        for (int c = 0; c < grid->columnCount(); ++c) {
            for (int r : {0, 21}) {
                const reports::SheetElement* cell = form->Layout().Find(kind, c, r);
                ASSERT_NE(cell, nullptr);
                // The cell's corner in form coordinates is the grid's top-left plus the viewport
                // offsets. It must lie within 2 px across and 3 px down of the printed cell's box.
                const QPoint shown =
                    grid->geometry().topLeft() +
                    QPoint(grid->columnViewportPosition(c), grid->rowViewportPosition(r));
                EXPECT_NEAR(shown.x(), cell->box.x, 2) << "sheet " << sheet << " column " << c;
                EXPECT_NEAR(shown.y(), cell->box.y, 3) << "sheet " << sheet << " row " << r;
            }
        }
        const int columns = grid->columnCount();
        // The last column's right edge must reach at least the printed last cell's right edge, so
        // no printed column is left uncovered.
        const int gridRight = grid->columnViewportPosition(columns - 1) +
                              grid->columnWidth(columns - 1) + grid->geometry().left();
        EXPECT_GE(gridRight, form->Layout().Find(kind, columns - 1, 0)->box.Right()) << sheet;
    }
    // The window fits the screen it opened on, with room for its scroll bars.
    sheets->ShowPage(2);
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // frameGeometry includes the title bar and frame, so the whole window must fit the available
    // screen area.
    EXPECT_LE(sheets->frameGeometry().width(), screen.width());
    EXPECT_LE(sheets->frameGeometry().height(), screen.height());
    // A screenshot is saved only when the variable names a folder.
    if (const char* folder = std::getenv("TESSARO_SCREENSHOTS"))
        sheets->grab().save(QString::fromLocal8Bit(folder) + "/certificate-sheet2.png");
}

TEST_F(CertificateUiTest, AMatrixCellLosesTheSemicolonAtItsEndWithOneMessage) {
    auto sheets = Created();
    sheets->ShowPage(4);  // sheet 3 of board 1
    QTableWidget* grid = sheets->Form(3)->Grid();
    // Devices_P3 is indexed by column, then row, so grid cell (21, 3) is devices[3][21].
    const auto& devices =
        document_->Document().FindById(2)->data.Rare().ProtocolData_DE.Data.get()->Devices_P3;
    messages_.shown.clear();
    // An inner semicolon is kept as typed and shows no message.
    grid->item(0, 0)->setText("1;2");
    QApplication::processEvents();
    EXPECT_EQ(devices[0][0], "1;2");
    EXPECT_TRUE(messages_.shown.empty());

    // cells changed together (a paste) are told about once
    grid->item(21, 3)->setText("4;");
    grid->item(20, 3)->setText("5;;");
    EXPECT_EQ(devices[3][21], "4");
    EXPECT_EQ(devices[3][20], "5");
    EXPECT_EQ(grid->item(21, 3)->text(), "4");
    // The message is deferred until events run, so the two changes give one message together.
    QApplication::processEvents();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, context_->Text("msgDeviceCellEnd_50"));
}

TEST_F(CertificateUiTest, LocationLabelsShowTwentyCharactersAndKeepTheWholeName) {
    auto sheets = Created();
    sheets->ShowPage(4);
    SheetForm* form = sheets->Form(3);
    // Label 31 is stored in Texts_P3[30].
    form->EditLocation(31);
    QLineEdit* editor = form->LabelEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->selectAll();
    QTest::keyClicks(editor, "Kitchen and dining room");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    // The 20 characters shown are a leading space and the first 19 characters of the name. The
    // stored text keeps all 23 characters.
    EXPECT_EQ(form->Location(31)->Shown(), " Kitchen and dining ");
    EXPECT_EQ(
        document_->Document().FindById(2)->data.Rare().ProtocolData_DE.Data.get()->Texts_P3[30],
        "Kitchen and dining room");
    // labels from 48 on open their editor on the left of the label
    form->EditLocation(50);
    // From label 48 on, the editor's right edge lies left of the label's left edge.
    EXPECT_LT(editor->geometry().right(), form->Location(50)->geometry().left());
}

TEST_F(CertificateUiTest, PdfOfTheWindowHoldsEverySheet) {
    auto sheets = Created();
    const QString pdf = QString::fromStdString((home_ / "certificate.pdf").string());
    EXPECT_TRUE(sheets->SavePdf(pdf));
    // More than 10000 bytes is taken as a sign that the sheets were drawn into the PDF.
    EXPECT_GT(QFileInfo(pdf).size(), 10000);
}

TEST_F(CertificateUiTest, OptionsSwitchTheWordingAndCancelPutsItBack) {
    TfrmOptions options(*context_);
    // The defaults are the Zveh type with last-used texts loaded.
    EXPECT_EQ(options.Type(), reports::CertificateType::Zveh);
    EXPECT_TRUE(options.LoadLastUsed());
    std::vector<reports::Wording> seen;
    QObject::connect(&options, &TfrmOptions::WordingChanged,
                     [&seen](reports::Wording wording) { seen.push_back(wording); });
    // Run blocks in its own loop, so the zero timer drives the dialog from inside it. Cancel emits
    // the wording again to put Zveh back, which makes seen hold Ove, then Zveh.
    QTimer::singleShot(0, [&options] {
        options.SetType(reports::CertificateType::Ove);
        options.Cancel();
    });
    options.Run();
    EXPECT_EQ(options.Type(), reports::CertificateType::Zveh);
    EXPECT_EQ(seen, (std::vector<reports::Wording>{reports::Wording::Ove, reports::Wording::Zveh}));
    // A cancelled dialog writes no type to the settings.
    EXPECT_FALSE(context_->settings->ValueExists("CertType_ZVEH_SiNa_OVE"));

    QTimer::singleShot(0, [&options] {
        options.SetType(reports::CertificateType::Ove);
        options.SetLoadLastUsed(false);
        options.Accept();
    });
    options.Run();
    // Accepting with Ove stores the value 2 and the load-last-used choice as false.
    EXPECT_EQ(context_->settings->ReadInteger("CertType_ZVEH_SiNa_OVE", -1), 2);
    EXPECT_FALSE(context_->settings->ReadBool("LoadTexts", true));

    // the sheets then carry the Austrian wording: no "VDE 0105-100" and "E-CHECK" boxes
    auto sheets = Created();
    // Under the Ove wording, check 9 is absent from sheet 1 while check 8 remains.
    EXPECT_EQ(Box<QCheckBox>(*sheets, 1, ElementKind::Check, 9), nullptr);
    EXPECT_NE(Box<QCheckBox>(*sheets, 1, ElementKind::Check, 8), nullptr);
}

}  // namespace
}  // namespace tessaro::ui
