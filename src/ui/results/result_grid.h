#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/display_markup.h"
#include "core/results/result_table.h"

class QPainter;

namespace tessaro::ui {

// Where a cell is drawn: the screen grid, or a printer page for the light report (no header,
// no selection, a rule along the left edge of the results column).
enum class CellMode { Tabela, Printer };

// Draws one cell of a result table row exactly as its lines say.
class ResultCellPainter {
public:
    explicit ResultCellPainter(const results::ResultTexts& texts) : texts_(texts) {}

    void SetFont(const QFont& font);
    int TextHeight() const { return textHeight_; }
    int LetterWidth() const { return letterWidth_; }
    int ChartHeight() const { return textHeight_ * 6; }
    int RowHeight(const results::RowSpace& space) const;

    void DrawCell(QPainter& painter, CellMode mode, int column, const QRect& rect,
                  const std::vector<std::string>& lines, results::DetailLevel detail,
                  bool selected) const;

    // Qt colour of a grid colour value 0x00BBGGRR.
    static QColor ColorOf(std::uint32_t bgr);
    static QColor BackgroundOf(const std::vector<std::string>& lines);
    QFont RunFont(const results::TResultText& style) const;

    // Where the runs of a line go between left and right: the right-aligned ones at the right
    // edge, the others from the left, cut short (elided) where they would run into them.
    struct PlacedRun {
        const results::DisplayRun* run;
        int left;
        int width;
        QString text;  // what is drawn of a text run
    };
    std::vector<PlacedRun> LayoutLine(const results::ParsedLine& line, int left, int right,
                                      int indent) const;

private:
    int RunWidth(const results::DisplayRun& run) const;
    void DrawLine(QPainter& painter, const results::ParsedLine& line, QRect area, int indent) const;
    void DrawSymbol(QPainter& painter, int code, const QRect& box, const QColor& color) const;
    void DrawChart(QPainter& painter, const results::ParsedLine& line, const QRect& box) const;
    void DrawFrame(QPainter& painter, const results::ParsedLine& line, const QRect& area) const;

    const results::ResultTexts& texts_;
    QFont base_;
    int textHeight_ = 16;
    int letterWidth_ = 8;
};

// Measures texts in the table font for wrapping inspection texts.
class FontMeasure : public results::TextMeasure {
public:
    explicit FontMeasure(const QFont& font) : font_(font) {}
    int Width(std::string_view text, bool bold, int fontSize) const override;

private:
    QFont font_;
};

// The two-column result grid. It paints only the rows in view, so a table of many thousands of
// rows scrolls as easily as a short one.
class ResultGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    ResultGrid(const results::ResultTexts& texts, QString numberHeader, QString resultsHeader,
               QWidget* parent = nullptr);

    // Shows the table; call again after the table was rebuilt.
    void SetTable(const results::ResultTable* table);
    const results::ResultTable* Table() const { return table_; }

    int ColumnWidth(int column) const { return column == 0 ? column0_ : column1_; }
    int RowHeight(std::int32_t row) const;
    std::int32_t RowAt(int y) const;

    // The selection: rows first..last (1-based grid rows) of columns left..right.
    void SelectCells(std::int32_t first, std::int32_t last, int left, int right);
    void SelectAllCells();
    bool HasSelection() const { return selFirst_ > 0; }
    std::int32_t SelectionFirst() const { return selFirst_; }
    std::int32_t SelectionLast() const { return selLast_; }
    int SelectionLeft() const { return selLeft_; }
    int SelectionRight() const { return selRight_; }

    const ResultCellPainter& Painter() const { return painter_; }

signals:
    // The results column changed width (inspection texts may need wrapping again).
    void ResultColumnResized(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Relayout();
    int HeaderHeight() const { return painter_.TextHeight() + 4; }
    int ColumnAt(int x) const { return x < column0_ ? 0 : 1; }

    ResultCellPainter painter_;
    QString numberHeader_, resultsHeader_;
    const results::ResultTable* table_ = nullptr;
    std::vector<std::int64_t> offsets_;  // top of row r (from row 1) below the header
    int column0_ = 40, column1_ = 200;
    std::int32_t selFirst_ = 0, selLast_ = 0;
    int selLeft_ = 0, selRight_ = 1;
    std::int32_t anchorRow_ = 0;
    int anchorColumn_ = 0;
};

}  // namespace tessaro::ui
