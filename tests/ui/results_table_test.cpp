// The result table of a document window over a small downloaded document: rows, copy and a
// drawn image with the group colours.
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <set>

#include "core/common/file_io.h"
#include "core/results/table_text.h"
#include "core/storage/document_reader.h"
#include "shell_fixture.h"
#include "ui/icons.h"
#include "ui/results/result_grid.h"
#include "ui/results/result_panel.h"
#include "ui/structure/structure_tree_model.h"
#include "ui/structure/structure_tree_view.h"

namespace tessaro::ui {
namespace {

// Each test gets the shell fixture's started main window and fresh profile; OpenFixture is the one
// step the tests here share.
class ResultsTableTest : public ShellTest {
protected:
    // Creates an empty structure document through the menu action and fills it from the results
    // fixture file using the context's text lookup. It then shows the tree and processes events,
    // so the tree and result panel are current when the document is returned.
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

// With sub-items on and full detail, selecting the root shows 2 items in 1 + 3 + 2 = 6 rows. Row
// 1's first line is the group row "X#PC2".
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
    // Low detail is stored as 2 under FML_State and gives 1 + 2 + 2 = 5 rows, so lowering the
    // detail drops exactly one row.
    EXPECT_EQ(context_->settings->ReadInteger("FML_State"), 2);
    EXPECT_EQ(panel->Table().RowCount(), 1 + 2 + 2);
    panel->SetDetail(results::DetailLevel::Full);

    // Select All and Copy go through the clipboard buffer.
    panel->SelectAll();
    panel->Copy();
    const std::string copied(context_->clipboardBuffer.Bytes());
    // rfind(prefix, 0) only looks at position 0, so it equals 0 exactly when the text starts with
    // the prefix.
    EXPECT_EQ(copied.rfind("1\tHouse / Board / F1 / M1", 0), 0u) << copied;
    const std::string exported = panel->ExportText({});
    // With an empty argument the export starts with the No_3 caption followed by a tab.
    EXPECT_EQ(exported.rfind(context_->texts.TextOf("No_3") + "\t", 0), 0u) << exported;

    // The drawn table is not blank: the orange of a group row is on it (the selection is only
    // drawn while the grid has the focus).
    document->TreeView()->setFocus();
    ResultGrid* grid = panel->Grid();
    grid->resize(700, 500);
    document->resize(1200, 600);
    QApplication::processEvents();
    // grab() renders the grid into a pixmap, so the check also works on the offscreen platform.
    const QImage image = grid->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QColor orange = ResultCellPainter::ColorOf(5677291);
    bool sawOrange = false;
    int dark = 0;
    // Every second pixel in both directions is sampled, so the 200 threshold counts sampled
    // pixels. A pixel counts as dark when its lightness, on a 0 to 255 scale, is below 80.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor pixel = image.pixelColor(x, y);
            sawOrange = sawOrange || pixel == orange;
            if (pixel.lightness() < 80) ++dark;
        }
    }
    EXPECT_TRUE(sawOrange);
    EXPECT_GT(dark, 200);  // text was drawn
    // Only when the variable is set: saves the window once as drawn and once with the grid focused
    // and all rows selected. Neither save affects the outcome.
    if (const char* shot = std::getenv("TESSARO_RESULT_SHOT")) {
        document->grab().save(QString::fromLocal8Bit(shot) + ".plain.png");
        grid->setFocus();
        panel->SelectAll();
        document->grab().save(QString::fromLocal8Bit(shot));
    }
}

// In a narrow window the group path gives way to the verdict at the right edge: names leave
// from its middle, so the measurement's own name stays to be read.
TEST(ResultCellLayout, ALongPathIsElidedBeforeTheVerdict) {
    // The identity textOf and a codedText that knows only row 20 mean the line's verdict can only
    // come out as "FAILED", which every width expects as the last run.
    results::ResultTexts texts;
    texts.textOf = [](std::string_view key) { return std::string(key); };
    texts.codedText = [](int row) { return row == 20 ? std::string("FAILED") : std::string(); };
    ResultCellPainter painter(texts);
    painter.SetFont(QFont("Courier New", 10));
    const results::ParsedLine line = results::ParseDisplayLine(
        "X#PVHouse with a long name / Distribution board / Fuse 12 / M1#Cb#AR#K020", texts, true);
    // At each width the verdict must end within the width, and every earlier run must end before
    // the verdict starts.
    for (const int width : {1000, 400, 250, 120}) {
        SCOPED_TRACE(width);
        const auto placed = painter.LayoutLine(line, 0, width, 0);
        ASSERT_FALSE(placed.empty());
        const auto& verdict = placed.back();
        EXPECT_EQ(verdict.text, "FAILED");
        EXPECT_LE(verdict.left + verdict.width, width);
        for (size_t i = 0; i + 1 < placed.size(); ++i) {
            EXPECT_LT(placed[i].left + placed[i].width, verdict.left) << "run " << i;
        }
        // Only 1000 counts as roomy. Below it the path run, if placed, must contain an ellipsis.
        // At 400 and 250 it must also keep " / M1" at its end and fit its run width. At 120 only
        // the ellipsis is checked.
        const bool fits = width >= 1000;
        if (!fits && placed.size() > 1) {
            const QString path = placed.front().text;
            EXPECT_TRUE(path.contains(QChar(0x2026))) << path.toStdString();
            if (width >= 250) {
                EXPECT_TRUE(path.endsWith(" / M1")) << path.toStdString();
                EXPECT_LE(QFontMetrics(QFont("Courier New", 10)).horizontalAdvance(path),
                          placed.front().width);
            }
        }
        if (fits) {
            EXPECT_EQ(placed.front().text.toStdString(),
                      "House with a long name / Distribution board / Fuse 12 / M1");
        }
    }
}

// Every item's tree picture carries its verdict, so a failed circuit is seen in the tree.
TEST_F(ResultsTableTest, TheTreeShowsEachItemsVerdict) {
    // Walks every node below and including the root, comparing the model's kVerdictRole value with
    // the node's Verdict. The non-root verdicts are collected so the fixture can be required to
    // hold at least one 0 or 1.
    TfrmChildForm* document = OpenFixture();
    StructureTreeModel* model = document->TreeModel();
    std::set<int> verdicts;
    const StructureNode& root = *document->Document().Root();
    ForEachInSubtree(root, [&](const StructureNode& node) {
        const QModelIndex index = model->IndexOf(&node);
        EXPECT_EQ(model->data(index, StructureTreeModel::kVerdictRole).toInt(), node.data.Verdict)
            << node.Text();
        if (!node.IsRoot()) verdicts.insert(node.data.Verdict);
    });
    EXPECT_TRUE(verdicts.count(1) || verdicts.count(0)) << "the fixture has judged items";
}

// At 46 by 32 the left 32 columns must equal the verdict-5 icon pixel for pixel. In the right
// part, pixels of the expected mark colour are counted separately from other opaque non-white
// pixels. Verdict 5 must leave that part with neither kind.
TEST(TreeIcons, TheVerdictMarkStandsBesideTheTypeBadge) {
    struct Case {
        std::uint8_t verdict;
        QColor mark;  // invalid: no mark
    };
    const Case cases[] = {{0, QColor(0x2e7d32)},
                          {1, QColor(0xc62828)},
                          {7, QColor(0xef6c00)},
                          {3, QColor(0x757575)},
                          {5, QColor()}};
    // Verdict 5 is the case without a mark, so its icon is the reference for the unchanged badge.
    const QImage plain = ItemTreeIcon(5, false, 5).pixmap(46, 32).toImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.verdict));
        const QImage image = ItemTreeIcon(5, false, c.verdict).pixmap(46, 32).toImage();
        ASSERT_EQ(image.size(), QSize(46, 32));
        int markPixels = 0, otherPixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (x < 32) {
                    EXPECT_EQ(pixel, plain.pixelColor(x, y)) << "the badge stays as it is";
                    continue;
                }
                if (pixel.alpha() == 0) continue;
                if (c.mark.isValid() && pixel.rgb() == c.mark.rgb()) {
                    ++markPixels;
                } else if (pixel.alpha() == 255 && pixel != QColor(Qt::white)) {
                    ++otherPixels;
                }
            }
        }
        if (c.mark.isValid()) {
            EXPECT_GT(markPixels, 5);
        } else {
            EXPECT_EQ(markPixels + otherPixels, 0);
        }
    }
}

TEST_F(ResultsTableTest, OrangeIsTheWindowsColourConvertedToRgb) {
    // 5677291 is 0x56A0EB: blue 0x56, green 0xA0, red 0xEB.
    EXPECT_EQ(ResultCellPainter::ColorOf(5677291), QColor(0xEB, 0xA0, 0x56));
    // 12582911 is 0xBFFFFF, so blue is 0xBF and green and red are 0xFF.
    EXPECT_EQ(ResultCellPainter::ColorOf(12582911), QColor(0xFF, 0xFF, 0xBF));
}

}  // namespace
}  // namespace tessaro::ui
