// The report windows: the print preview over the light report of a document, and the print
// header dialog's limits, defaults and Cancel.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "core/reports/light_report.h"
#include "core/reports/print_header_settings.h"
#include "shell_fixture.h"
#include "ui/reports/header_dialog.h"
#include "ui/reports/logo_file.h"
#include "ui/reports/report_preview.h"
#include "ui/results/result_panel.h"

namespace tessaro::ui {
namespace {

// The light report fixture comes from the test data folder that the build supplies in
// TESSARO_TEST_DATA_DIR.
const std::filesystem::path kFixture =
    std::filesystem::path(TESSARO_TEST_DATA_DIR) / "reports" / "light.tsr";

class ReportUiTest : public ShellTest {
protected:
    TfrmChildForm* OpenFixture() {
        TfrmChildForm* document = window_->OpenDocument(QString::fromStdString(kFixture.string()));
        // One event pass lets the work queued by opening finish before tests read the document's
        // results.
        QApplication::processEvents();
        return document;
    }
    // The light report of the document's table, as the menu command prepares it.
    PreparedReport LightReportOf(TfrmChildForm& document) {
        // static: the texts are built once, from the context of the first test that calls this,
        // and reused by later tests.
        static const results::ResultTexts texts = results::ResultTexts::Of(context_->texts);
        PreparedReport report;
        // The renderer keeps a pointer to the document's table, so the prepared report must not
        // outlive the document.
        report.renderer = std::make_unique<ReportRenderer>(texts);
        report.renderer->SetTable(&document.Results()->Table());
        // Pages are laid out with the renderer's own metrics, so pagination matches what is drawn.
        // The content date is passed as a fixed string.
        report.pages = std::make_unique<reports::LightReport>(
            document.Results()->Table(), reports::ContentOf(document.Document(), "13.12.2026"),
            report.renderer->Metrics(), context_->Lookup());
        report.title = "light";
        return report;
    }
    // Counts the image rows that contain at least one pixel with a gray value below 128. The inner
    // loop stops at the first such pixel, so each row counts once; for example, text covering rows
    // 3 to 5 of a blank image gives 3.
    static int InkedRows(const QImage& image) {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }
};

TEST_F(ReportUiTest, PreviewShowsPagesNavigatesAndSavesThePdf) {
    TfrmChildForm* document = OpenFixture();
    ASSERT_NE(document, nullptr);
    ASSERT_GT(document->Results()->Table().ShownItemCount(), 0);
    ReportPreview preview(*context_, messages_, LightReportOf(*document));
    preview.resize(800, 900);
    preview.show();
    QApplication::processEvents();
    EXPECT_EQ(preview.CurrentPage(), 0);
    EXPECT_GT(InkedRows(preview.PageImage()), 100) << "page 1 is drawn";

    preview.ShowPage(1);
    EXPECT_EQ(preview.CurrentPage(), 1);
    // A page number past the end is clamped to the last page, which lies beyond page 1 in this
    // fixture.
    preview.ShowPage(10000);
    EXPECT_GT(preview.CurrentPage(), 1) << "past the end shows the last page";
    preview.SetZoom(1.0);
    EXPECT_GT(preview.PageImage().width(), 700);

    const QString pdf = QString::fromStdString((home_ / "light.pdf").string());
    EXPECT_TRUE(preview.SavePdf(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 10000);
    // Saving into a folder that does not exist fails, and the message names the file.
    EXPECT_FALSE(preview.SavePdf(QString::fromStdString((home_ / "no" / "x.pdf").string())));
    ASSERT_FALSE(messages_.shown.empty());
    EXPECT_TRUE(messages_.shown.back().text.contains("x.pdf"));
}

TEST_F(ReportUiTest, MenuCommandsOpenTheirWindowsOnTheActiveDocument) {
    ASSERT_NE(OpenFixture(), nullptr);
    for (const char* action : {"mmFilePreview", "mmFilePrintStructure", "tbnLightReportPreview",
                               "tbnStructPrintPreview", "mmFileHeadSetUp"}) {
        QString opened;
        // The zero-delay timer is queued before Trigger and runs inside the modal window's event
        // loop. It records the window's object name and closes it so that Trigger returns. A
        // window that is not modal leaves opened empty.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        Trigger(action);
        EXPECT_EQ(opened, QString(action) == "mmFileHeadSetUp" ? "frmHeader" : "ReportPreview")
            << action;
    }
}

TEST_F(ReportUiTest, HeaderDialogRefusesTooManyOrTooWideCommentLinesAndLongFooters) {
    TfrmHeader dialog(*context_, messages_);
    dialog.Load(nullptr);
    QPlainTextEdit* comments = dialog.Comments();
    comments->setPlainText("one");
    EXPECT_EQ(comments->toPlainText(), "one");
    QString fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen += (i ? "\n" : "") + QString("line %1").arg(i + 1);
    // Fourteen lines are accepted. An edit that would add a fifteenth line, or a line too wide for
    // the report, is undone, and the last accepted text stays.
    comments->setPlainText(fourteen);
    EXPECT_EQ(comments->toPlainText(), fourteen);
    comments->setPlainText(fourteen + "\n");
    EXPECT_EQ(comments->toPlainText(), fourteen) << "a fifteenth line is refused";
    comments->setPlainText(QString(400, 'W'));
    EXPECT_EQ(comments->toPlainText(), fourteen) << "a line too wide for the report is refused";

    dialog.Footer()->setText(QString(300, 'W'));
    // The footer is shortened as it is typed, so Confirm finds nothing to report.
    EXPECT_LT(dialog.Footer()->text().size(), 300) << "the footer is cut while typing";
    messages_.shown.clear();
    dialog.Confirm();
    EXPECT_TRUE(messages_.shown.empty()) << "a pasted footer is cut until it fits";
    dialog.Footer()->setText("short footer");
    EXPECT_EQ(dialog.Footer()->text(), "short footer");
}

TEST_F(ReportUiTest, HeaderDialogStoresIntoTheDocumentAndCancelRestoresIt) {
    TfrmChildForm* document = OpenFixture();
    ASSERT_NE(document, nullptr);
    // modified is cleared first, so the check after Confirm proves that Confirm set it.
    document->Document().modified = false;
    TfrmHeader dialog(*context_, messages_);
    dialog.Load(&document->Document());
    EXPECT_EQ(dialog.Box(0)->text(), QString::fromUtf8("Elektro M\u00fcller GmbH"));
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("edtSerNo")->isReadOnly());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edtSerNo")->text(), "12345678");

    dialog.Box(0)->setText("Changed");
    // Load again rereads the document, dropping the unconfirmed edit.
    dialog.Load(&document->Document());  // what Cancel does
    EXPECT_EQ(dialog.Box(0)->text(), QString::fromUtf8("Elektro M\u00fcller GmbH"));

    dialog.Box(0)->setText(QString::fromUtf8("Elektro Schr\u00f6der"));
    dialog.Comments()->setPlainText("Neu");
    dialog.Confirm();
    // The header is stored in a single-byte encoding. The literal is split so that the hex escape
    // \xf6 does not take in the following "de" as more hex digits.
    EXPECT_EQ(document->Document().printHeader.OperatorLine1,
              "Elektro Schr\xf6"
              "der");
    EXPECT_EQ(document->Document().reportComments, std::vector<std::string>{"Neu"});
    EXPECT_TRUE(document->Document().modified);
    // Confirm also writes the operator line to the settings, which is what Load(nullptr) shows
    // afterwards.
    EXPECT_EQ(context_->settings->ReadString("Operator1"),
              "Elektro Schr\xf6"
              "der");

    // Without a document the dialog shows the last confirmed texts and no instrument.
    dialog.Load(nullptr);
    EXPECT_EQ(dialog.Box(0)->text(), QString::fromUtf8("Elektro Schr\u00f6der"));
    // Without a document the instrument fields stay empty.
    EXPECT_TRUE(dialog.findChild<QLineEdit*>("edtType")->text().isEmpty());
}

TEST_F(ReportUiTest, DefaultsAreSavedAndLoadedApartFromTheLastUsedTexts) {
    TfrmHeader dialog(*context_, messages_);
    dialog.Load(nullptr);
    dialog.Box(3)->setText("Default site");
    dialog.SaveDefaults();
    dialog.Box(3)->setText("Other");
    dialog.Comments()->setPlainText("gone after Load Default");
    // LoadDefaults replaces the boxes with the saved defaults and clears the comments.
    // SaveDefaults does not write the last-used key checked below.
    dialog.LoadDefaults();
    EXPECT_EQ(dialog.Box(3)->text(), "Default site");
    EXPECT_TRUE(dialog.Comments()->toPlainText().isEmpty());
    EXPECT_FALSE(context_->settings->ValueExists("TestSite1"));
}

TEST_F(ReportUiTest, AnUnreadableLogoGivesAMessageAndNoPicture) {
    const std::filesystem::path bad = home_ / "logo.png";
    // home_ may not exist yet, so it is created before the bad file is written.
    std::filesystem::create_directories(home_);
    { std::ofstream(bad) << "not a picture"; }
    EXPECT_FALSE(LoadLogo(QString::fromStdString(bad.string()), *context_, messages_));
    EXPECT_FALSE(
        LoadLogo(QString::fromStdString((home_ / "missing.bmp").string()), *context_, messages_));
    // Each failed load shows one message. The second one names the missing file.
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_TRUE(messages_.shown[1].text.contains("missing.bmp"));

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString good = QString::fromStdString((home_ / "logo.bmp").string());
    ASSERT_TRUE(picture.save(good));
    EXPECT_TRUE(LoadLogo(good, *context_, messages_));
}

}  // namespace
}  // namespace tessaro::ui
