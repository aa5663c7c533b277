// The result table of a document window over a small downloaded document: rows, copy and a
// drawn image with the group colours.
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "core/common/file_io.h"
#include "core/results/table_text.h"
#include "core/storage/document_reader.h"
#include "shell_fixture.h"
#include "ui/results/result_grid.h"
#include "ui/results/result_panel.h"
#include "ui/structure/structure_tree_view.h"

namespace tessaro::ui {
namespace {

class ResultsTableTest : public ShellTest {
protected:
    TfrmChildForm* OpenFixture() {
        Trigger("mmStructNew");
        TfrmChildForm* document = window_->ActiveDocument();
        EXPECT_NE(document, nullptr);
        const auto bytes =
            ReadFileBytes(std::filesystem::path(TESSARO_TEST_DATA_DIR) / "results" / "site.tsr");
        EXPECT_TRUE(bytes.has_value());
        ReadOptions options;
        options.texts = context_->Lookup();
        EXPECT_TRUE(ReadDocumentBytes(document->Document(), *bytes, options));
        document->ShowLoadedTree();
        QApplication::processEvents();
        return document;
    }
};

TEST_F(ResultsTableTest, RootShowsEveryMeasurementWithGroupRows) {
    TfrmChildForm* document = OpenFixture();
    ResultPanel* panel = document->Results();
    panel->SetSubItems(true);
    panel->SetDetail(results::DetailLevel::Full);
    document->SelectNode(document->Document().Root());
    QApplication::processEvents();
    const results::ResultTable& table = panel->Table();
    EXPECT_EQ(table.ShownItemCount(), 2);
    EXPECT_EQ(table.RowCount(), 1 + 3 + 2);
    EXPECT_EQ(table.RowLines(1).at(0), "X#PC2");
    EXPECT_FALSE(document->TakeResultFormatError());

    // The switches are kept in the settings.
    panel->SetDetail(results::DetailLevel::Low);
    EXPECT_EQ(context_->settings->ReadInteger("FML_State"), 2);
    EXPECT_EQ(panel->Table().RowCount(), 1 + 2 + 2);
    panel->SetDetail(results::DetailLevel::Full);

    // Select All and Copy go through the clipboard buffer.
    panel->SelectAll();
    panel->Copy();
    const std::string copied(context_->clipboardBuffer.Bytes());
    EXPECT_EQ(copied.rfind("1\tHouse / Board / F1 / M1", 0), 0u) << copied;
    const std::string exported = panel->ExportText({});
    EXPECT_EQ(exported.rfind(context_->texts.TextOf("No_3") + "\t", 0), 0u) << exported;

    // The drawn table is not blank: the orange of a group row is on it (the selection is only
    // drawn while the grid has the focus).
    document->TreeView()->setFocus();
    ResultGrid* grid = panel->Grid();
    grid->resize(700, 500);
    document->resize(1200, 600);
    QApplication::processEvents();
    const QImage image = grid->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor orange = ResultCellPainter::ColorOf(5677291);
    bool sawOrange = false;
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            sawOrange = sawOrange || pixel == orange;
            if (pixel.lightness() < 80) ++dark;
        }
    }
    EXPECT_TRUE(sawOrange);
    EXPECT_GT(dark, 200);  // text was drawn
    if (const char* shot = std::getenv("TESSARO_RESULT_SHOT")) {
        document->grab().save(QString::fromLocal8Bit(shot) + ".plain.png");
        grid->setFocus();
        panel->SelectAll();
        document->grab().save(QString::fromLocal8Bit(shot));
    }
}

TEST_F(ResultsTableTest, OrangeIsTheWindowsColourConvertedToRgb) {
    // 5677291 is 0x56A0EB: blue 0x56, green 0xA0, red 0xEB.
    EXPECT_EQ(ResultCellPainter::ColorOf(5677291), QColor(0xEB, 0xA0, 0x56));
    EXPECT_EQ(ResultCellPainter::ColorOf(12582911), QColor(0xFF, 0xFF, 0xBF));
}

}  // namespace
}  // namespace tessaro::ui
