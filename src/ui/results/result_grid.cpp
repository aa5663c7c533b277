/*
 * Paints result-table rows cell by cell and hosts them in a scrollable two-column grid with row
 * selection. ResultCellPainter turns each row's text lines into a background colour, laid-out text
 * runs, symbols, frames and small charts. The same painter serves the grid on screen (Tabela mode,
 * point-sized font) and printed reports (Printer mode, pixel-sized font). ResultGrid keeps prefix
 * sums of row heights in offsets_, rebuilt by Relayout whenever the table or viewport size
 * changes. Painting, hit-testing and keyboard scrolling all read positions from offsets_.
 * Selection is a row range plus a column range, anchored at the last plain click or key move.
 */
#include "ui/results/result_grid.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "core/results/path_elision.h"
#include "core/results/units.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

using namespace tessaro::results;

namespace {

// Background of a row by the digit of its "X#PC" line (grid colour values).
struct RowColor {
    // The character expected at index 4 of a 'C' line.
    char digit;
    // Colour in the grid's byte order: low byte red, as ColorOf reads it.
    std::uint32_t bgr;
};
constexpr RowColor kRowColors[] = {
    {'2', 5677291},   // orange: group row that opens a block's group
    {'3', 7722480},   // light orange: sub-group
    {'4', 12582911},  // pale yellow: further group rows
    {'1', 14286847},  // very pale yellow: odd measurements
    {'0', 0xFFFFFF},  // white: even measurements
};
// Selection background, in the same byte order.
constexpr std::uint32_t kSkyBlue = 0xF0CAA6;

// Printed pages draw with pixel-sized fonts on a painter scaled to the device; the screen uses
// point sizes. A size factor keeps whichever kind the base font has.
QFont ScaledFont(const QFont& base, double factor) {
    // Example: a 13-pixel base scaled by 0.8 becomes qRound(10.4) = 10 pixels, at least 1. A
    // point-sized base is scaled in points without rounding.
    QFont font = base;
    if (base.pixelSize() > 0) {
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * factor)));
    } else {
        font.setPointSizeF(base.pointSizeF() * factor);
    }
    return font;
}

// Splits on separator and keeps each piece ReadNumber accepts. Empty pieces and unreadable ones
// are skipped, so "1;;x;2" gives {1, 2}.
std::vector<double> NumbersOf(const std::string& text, char separator) {
    std::vector<double> values;
    std::size_t at = 0;
    // The loop ends once at passes the end, since at becomes one past the last separator or past
    // the text's end.
    while (at <= text.size()) {
        std::size_t end = text.find(separator, at);
        if (end == std::string::npos) end = text.size();
        if (end > at) {
            if (auto value = ReadNumber(std::string_view(text).substr(at, end - at)))
                values.push_back(*value);
        }
        at = end + 1;
    }
    return values;
}

}  // namespace

// Low byte is red, so 0x0000FF is pure red here, while ColourOf in the renderer would read it as
// blue.
QColor ResultCellPainter::ColorOf(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// The first 'C' line of five or more characters whose index-4 character is in kRowColors sets the
// colour. Rows without one are white.
QColor ResultCellPainter::BackgroundOf(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (ReadLineHead(line).type != 'C' || line.size() < 5) continue;
        for (const RowColor& color : kRowColors) {
            if (color.digit == line[4]) return ColorOf(color.bgr);
        }
    }
    return Qt::white;
}

// Text height and the width of 'H' become the grid's units: row heights, indents, margins and
// frame coordinates are all multiples of them.
void ResultCellPainter::SetFont(const QFont& font) {
    base_ = font;
    const QFontMetrics metrics(base_);
    textHeight_ = metrics.height();
    letterWidth_ = metrics.horizontalAdvance('H');
}

// A row with neither text nor charts is 0 high, which the grid skips. Otherwise a third of a line
// is added as spacing. For example, with textHeight_ 15, two lines and no chart give 30 + 5 = 35.
int ResultCellPainter::RowHeight(const RowSpace& space) const {
    if (space.textLines == 0 && space.charts == 0) return 0;
    return space.textLines * textHeight_ + space.charts * ChartHeight() + textHeight_ / 3;
}

// FontSize is in tenths of the base size: 10 keeps it and 12 enlarges it by 1.2.
QFont ResultCellPainter::RunFont(const TResultText& style) const {
    QFont font = ScaledFont(base_, style.FontSize / 10.0);
    font.setBold(style.FontStyle & static_cast<std::uint8_t>(TFontStyle::Bold));
    font.setItalic(style.FontStyle & static_cast<std::uint8_t>(TFontStyle::Italic));
    font.setUnderline(style.FontStyle & static_cast<std::uint8_t>(TFontStyle::Underline));
    return font;
}

void ResultCellPainter::DrawCell(QPainter& painter, CellMode mode, int column, const QRect& rect,
                                 const std::vector<std::string>& lines, DetailLevel detail,
                                 bool selected) const {
    painter.save();
    // Clipping keeps long runs and charts inside the cell.
    painter.setClipRect(rect);
    // The selection colour is used only in Tabela mode; printed cells always use the row's
    // background.
    painter.fillRect(
        rect, selected && mode == CellMode::Tabela ? ColorOf(kSkyBlue) : BackgroundOf(lines));
    painter.setFont(base_);
    if (column == 0) {
        // The number column shows only the first 'S' line, from its fifth character on.
        for (const std::string& line : lines) {
            if (ReadLineHead(line).type == 'S') {
                painter.setPen(Qt::black);
                painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop,
                                 FromBytes(std::string_view(line).substr(4)));
                break;
            }
        }
    } else {
        int y = rect.top();
        // lineTop is the top of the most recent text line, and 'G' frames are drawn relative to
        // it. A frame before any text line uses the cell's top.
        int lineTop = rect.top();
        for (const std::string& text : lines) {
            const LineHead head = ReadLineHead(text);
            if (!head.isDisplayLine) continue;
            if (head.type == 'C' || head.type == 'S' || head.type == 'N') continue;
            // 'R' and 'L' lines appear only when their level is shown at the current detail level.
            if ((head.type == 'R' || head.type == 'L') && !LevelShown(head.level, detail)) continue;
            const ParsedLine line = ParseDisplayLine(text, texts_, false);
            if (head.type == 'G') {
                DrawFrame(painter, line, QRect(rect.left(), lineTop, rect.width(), rect.height()));
                continue;
            }
            if (IsChartType(head.type)) {
                // A chart is inset one letter from the left, narrowed by four letters and pushes
                // later lines down by its height.
                DrawChart(painter, line,
                          QRect(rect.left() + letterWidth_, y, rect.width() - 4 * letterWidth_,
                                ChartHeight()));
                y += ChartHeight();
                continue;
            }
            // A first run whose text is kUnindentedRun cancels the level's indent.
            const bool unindented =
                !line.runs.empty() && line.runs.front().style.Text == kUnindentedRun;
            const int indent = unindented ? 0 : IndentOf(head.level, detail);
            lineTop = y;
            DrawLine(painter, line, QRect(rect.left(), y, rect.width(), textHeight_), indent);
            y += textHeight_;
        }
    }
    painter.restore();
    // The printer separator is drawn after restore() so it is not clipped to the cell. It reaches
    // one pixel above and below the cell to join the rows around it.
    if (mode == CellMode::Printer && column == 1) {
        painter.save();
        painter.setPen(Qt::black);
        painter.drawLine(rect.left(), rect.top() - 1, rect.left(), rect.bottom() + 1);
        painter.restore();
    }
}

int ResultCellPainter::RunWidth(const DisplayRun& run) const {
    // Character symbols measure their screen text in the run's font. Drawn symbols take a fixed
    // two text heights, and so does a code FindSymbol does not know.
    if (run.symbol != 0) {
        const SymbolInfo* info = FindSymbol(run.symbol);
        if (info && info->draw == SymbolDraw::Character)
            return QFontMetrics(RunFont(run.style))
                .horizontalAdvance(QString::fromUtf8(info->screenText.data(),
                                                     static_cast<int>(info->screenText.size())));
        return textHeight_ * 2;
    }
    return QFontMetrics(RunFont(run.style)).horizontalAdvance(FromBytes(run.style.Text));
}

// Returns pointers into line.runs, so the result is valid only while line lives; DrawLine uses it
// at once.
std::vector<ResultCellPainter::PlacedRun> ResultCellPainter::LayoutLine(
    const results::ParsedLine& line, int left, int right, int indent) const {
    std::vector<PlacedRun> placed;
    int rightWidth = 0;
    for (const DisplayRun& run : line.runs) {
        if (run.style.Align == 1) rightWidth += RunWidth(run);
    }
    // Right-aligned runs (Align 1) sit side by side, ending three letters before the right edge.
    // Example: right 400, letterWidth_ 8 and rightWidth 40 give rightStart 336 and leftLimit 328.
    int rightStart = right - 3 * letterWidth_ - rightWidth;
    // The left runs give way to the right-aligned ones (a verdict, a status mark): a long path
    // is cut with an ellipsis a letter before them.
    const int leftLimit = rightWidth > 0 ? rightStart - letterWidth_ : right;
    // Left runs start one and a half letters in, plus one letter per indent level; with
    // letterWidth_ 8 and indent 2 that is left + 28.
    int x = left + letterWidth_ * 3 / 2 + indent * letterWidth_;
    for (const DisplayRun& run : line.runs) {
        const int width = RunWidth(run);
        if (run.style.Align == 1) {
            placed.push_back({&run, rightStart, width, FromBytes(run.style.Text)});
            rightStart += width;
            continue;
        }
        // Runs that start at or past the limit are dropped.
        if (x >= leftLimit) continue;
        QString text = FromBytes(run.style.Text);
        int shown = width;
        if (x + width > leftLimit) {
            // A symbol that does not fit is dropped rather than cut.
            if (run.symbol != 0) continue;
            shown = leftLimit - x;
            const QFontMetrics metrics(RunFont(run.style));
            // An item path keeps the item's own name: names leave from its middle.
            const std::string path =
                results::ElidedPath(run.style.Text, shown, [&](std::string_view bytes) {
                    return metrics.horizontalAdvance(FromBytes(bytes));
                });
            // ElidedPath returns empty when it cannot shorten the text as a path; the text is then
            // cut at the right with Qt's ellipsis.
            text = path.empty() ? metrics.elidedText(text, Qt::ElideRight, shown) : FromBytes(path);
        }
        placed.push_back({&run, x, shown, text});
        // x moves by the full width, not the shown width, so every left run after a cut one falls
        // past the limit and is dropped.
        x += width;
    }
    return placed;
}

void ResultCellPainter::DrawLine(QPainter& painter, const ParsedLine& line, QRect area,
                                 int indent) const {
    for (const PlacedRun& piece : LayoutLine(line, area.left(), area.right(), indent)) {
        const DisplayRun& run = *piece.run;
        const QColor color = ColorOf(run.style.Color);
        if (run.symbol != 0) {
            DrawSymbol(painter, run.symbol, QRect(piece.left, area.top(), piece.width, textHeight_),
                       color);
            continue;
        }
        painter.setFont(RunFont(run.style));
        painter.setPen(color);
        // The 2 extra pixels keep the last glyph from being clipped, as in the report renderer.
        painter.drawText(QRect(piece.left, area.top(), piece.width + 2, textHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter, piece.text);
    }
}

void ResultCellPainter::DrawSymbol(QPainter& painter, int code, const QRect& box,
                                   const QColor& color) const {
    const SymbolInfo* info = FindSymbol(code);
    // Unknown codes draw nothing but still took width in LayoutLine.
    if (info == nullptr) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    if (info->draw == SymbolDraw::Character) {
        painter.setFont(base_);
        painter.drawText(
            box, Qt::AlignLeft | Qt::AlignVCenter,
            QString::fromUtf8(info->screenText.data(), static_cast<int>(info->screenText.size())));
        painter.restore();
        return;
    }
    // The drawing area is inset 1 pixel at the sides and 2 at top and bottom. Tick, cross and box
    // are squares as wide as the inset height.
    const QRect inner = box.adjusted(1, 2, -1, -2);
    const std::string_view name = info->picture;
    if (name == "imPass" || name == "imChecked") {
        painter.setPen(QPen(QColor(0, 128, 0), 2));
        painter.drawPolyline(QPolygon({QPoint(inner.left() + 2, inner.center().y()),
                                       QPoint(inner.left() + inner.height() / 2, inner.bottom()),
                                       QPoint(inner.left() + inner.height(), inner.top())}));
    } else if (name == "imFail") {
        painter.setPen(QPen(Qt::red, 2));
        const QRect square(inner.left(), inner.top(), inner.height(), inner.height());
        painter.drawLine(square.topLeft(), square.bottomRight());
        painter.drawLine(square.topRight(), square.bottomLeft());
    } else if (name == "imUnChecked" || name == "imNonSelected" || name == "imEmpty" ||
               name == "imBlanc") {
        painter.drawRect(QRect(inner.left(), inner.top(), inner.height(), inner.height()));
    } else {
        // Waveforms, multipliers and the other marks: a framed tag with the symbol's short
        // text, which is what the instrument's display shows.
        painter.drawRoundedRect(inner, 2, 2);
        const QFont font = ScaledFont(base_, 0.7);
        painter.setFont(font);
        // The symbol's clip text is preferred. Without one, the picture name loses its first two
        // characters, so a name "imXyz" shows "Xyz".
        QString label = FromBytes(SymbolClipText(code, texts_)).trimmed();
        if (label.isEmpty())
            label = QString::fromLatin1(name.data(), static_cast<int>(name.size())).mid(2);
        painter.drawText(inner, Qt::AlignCenter, label);
    }
    painter.restore();
}

void ResultCellPainter::DrawFrame(QPainter& painter, const ParsedLine& line,
                                  const QRect& area) const {
    painter.save();
    painter.setPen(Qt::black);
    const std::vector<double> numbers = NumbersOf(line.plain, ',');
    // Segments are "x1,y1,x2,y2;" in letter widths and heights.
    std::size_t at = 0;
    std::string_view text = line.plain;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<double> v = NumbersOf(std::string(text.substr(at, end - at)), ',');
        if (v.size() >= 4) {
            painter.drawLine(
                QPointF(area.left() + v[0] * letterWidth_, area.top() + v[1] * textHeight_),
                QPointF(area.left() + v[2] * letterWidth_, area.top() + v[3] * textHeight_));
        }
        at = end + 1;
    }
    (void)numbers;
    painter.restore();
}

void ResultCellPainter::DrawChart(QPainter& painter, const ParsedLine& line,
                                  const QRect& box) const {
    // The chart kind is the first letter of the line type, 0 when there is none; kinds not handled
    // below get bare axes only.
    const char type = line.prop.LineType.empty() ? 0 : line.prop.LineType.front();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont small = ScaledFont(base_, 0.8);
    painter.setFont(small);
    // The plot leaves three letters on the left for the y caption, half a line on top, one letter
    // on the right and a line plus 2 pixels below for the x caption.
    const QRect plot =
        box.adjusted(3 * letterWidth_, textHeight_ / 2, -letterWidth_, -textHeight_ - 2);
    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    if (type == 'U' || type == 'I') {
        const std::vector<double> values = NumbersOf(line.plain, ';');
        // Harmonic bars: at most 12 values, h0 to h11, scaled against the largest absolute value.
        const int count = 12;
        double top = 0;
        for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i)
            top = std::max(top, std::abs(values[static_cast<std::size_t>(i)]));
        // All zero or no values gives top 1, so bars are 0 high instead of dividing by zero.
        if (top <= 0) top = 1;
        // Each bar takes the middle 60% of its slot, leaving 20% on either side.
        const double slot = plot.width() / static_cast<double>(count);
        painter.setBrush(type == 'U' ? QColor(0, 0, 200) : QColor(200, 0, 0));
        for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i) {
            const double h = std::abs(values[static_cast<std::size_t>(i)]) / top * plot.height();
            painter.drawRect(
                QRectF(plot.left() + i * slot + slot * 0.2, plot.bottom() - h, slot * 0.6, h));
        }
        painter.drawText(QRect(box.left(), plot.top(), 3 * letterWidth_, textHeight_),
                         Qt::AlignLeft, type == 'U' ? "Uh" : "Ih");
        painter.drawText(QRect(plot.left(), plot.bottom() + 1, plot.width(), textHeight_),
                         Qt::AlignLeft, "h0     . . .    h11");
    } else if (type == 'W' || type == 'Y' || type == 'Q' || type == 'M' || type == 'K') {
        // Waveforms: values in order; Q and the PV curves: "x,y" pairs.
        std::vector<QPointF> points;
        std::vector<QPointF> second;
        if (type == 'W' || type == 'Y') {
            const std::vector<double> values = NumbersOf(line.plain, ';');
            for (std::size_t i = 0; i < values.size(); ++i)
                points.emplace_back(static_cast<double>(i), values[i]);
        } else {
            // Pieces split by ';' are "x,y" pairs; pieces with fewer than two numbers are skipped
            // and do not advance index.
            std::size_t at = 0;
            std::size_t index = 0;
            while (at < line.plain.size()) {
                std::size_t end = line.plain.find(';', at);
                if (end == std::string::npos) end = line.plain.size();
                const auto v = NumbersOf(line.plain.substr(at, end - at), ',');
                if (v.size() >= 2) {
                    // 'Q' plots both numbers of each pair against its position, as two series.
                    if (type == 'Q') {
                        points.emplace_back(static_cast<double>(index), v[0]);
                        second.emplace_back(static_cast<double>(index), v[1]);
                    } else {
                        points.emplace_back(v[0], v[1]);
                    }
                    ++index;
                }
                at = end + 1;
            }
        }
        auto draw = [&](const std::vector<QPointF>& series, const QColor& color) {
            // One point cannot form a line, so fewer than two points draw nothing.
            if (series.size() < 2) return;
            double minX = series.front().x(), maxX = minX, minY = series.front().y(), maxY = minY;
            for (const QPointF& p : series) {
                minX = std::min(minX, p.x());
                maxX = std::max(maxX, p.x());
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
            // A flat range is widened by 1 so the scaling never divides by zero; a constant series
            // lies along the bottom axis.
            if (maxX == minX) maxX = minX + 1;
            if (maxY == minY) maxY = minY + 1;
            QPolygonF polygon;
            for (const QPointF& p : series) {
                polygon << QPointF(plot.left() + (p.x() - minX) / (maxX - minX) * plot.width(),
                                   plot.bottom() - (p.y() - minY) / (maxY - minY) * plot.height());
            }
            painter.setPen(QPen(color, 1.5));
            painter.drawPolyline(polygon);
        };
        draw(points, type == 'Y' || type == 'K' ? QColor(200, 0, 0) : QColor(0, 0, 200));
        draw(second, QColor(200, 0, 0));
        painter.setPen(Qt::black);
        const char* yCaption = type == 'W' ? "U" : type == 'Y' ? "I" : type == 'Q' ? "U/I" : "I";
        painter.drawText(QRect(box.left(), plot.top(), 3 * letterWidth_, textHeight_),
                         Qt::AlignLeft, yCaption);
        const char* xCaption = type == 'M'   ? "U       MEASURED"
                               : type == 'K' ? "U       STANDARD CONDITIONS"
                                             : "t";
        painter.drawText(QRect(plot.left(), plot.bottom() + 1, plot.width(), textHeight_),
                         Qt::AlignRight, xCaption);
    }
    painter.restore();
}

// fontSize is in tenths of the base size, as in RunFont.
int FontMeasure::Width(std::string_view text, bool bold, int fontSize) const {
    QFont font = ScaledFont(font_, fontSize / 10.0);
    font.setBold(bold);
    return QFontMetrics(font).horizontalAdvance(FromBytes(text));
}

// ---- the grid ----

ResultGrid::ResultGrid(const ResultTexts& texts, QString numberHeader, QString resultsHeader,
                       QWidget* parent)
    : QAbstractScrollArea(parent),
      painter_(texts),
      numberHeader_(std::move(numberHeader)),
      resultsHeader_(std::move(resultsHeader)) {
    // A point-sized font, so ScaledFont scales the screen font in points.
    QFont font("Courier New", 10);
    font.setStyleHint(QFont::TypeWriter);
    painter_.SetFont(font);
    setFocusPolicy(Qt::StrongFocus);
    // The two columns always fill the viewport's width, so only vertical scrolling is needed.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    setObjectName("sgResults");
}

void ResultGrid::SetTable(const ResultTable* table) {
    table_ = table;
    // Row 0 is the header, so 0 means no selection; painting highlights only when selFirst_ > 0.
    selFirst_ = selLast_ = 0;
    Relayout();
    viewport()->update();
}

int ResultGrid::RowHeight(std::int32_t row) const {
    if (row == 0) return HeaderHeight();
    if (!table_) return 0;
    return painter_.RowHeight(table_->SpaceOf(row));
}

// offsets_[k] is the bottom of data row k below the header, with offsets_[0] = 0, so offsets_ has
// one entry per row including the header. Without a table, rows is 2, giving one data row of
// height 0.
void ResultGrid::Relayout() {
    offsets_.assign(1, 0);
    const std::int32_t rows = table_ ? table_->RowCount() : 2;
    offsets_.reserve(static_cast<std::size_t>(rows));
    for (std::int32_t row = 1; row < rows; ++row)
        offsets_.push_back(offsets_.back() + RowHeight(row));
    const QFontMetrics metrics(painter_.RunFont(TResultText{}));
    const int largest = table_ ? table_->LargestGroupNumber() : 0;
    // The number column fits the wider of its header and the largest group number, plus one text
    // height of padding.
    column0_ =
        std::max(metrics.horizontalAdvance(numberHeader_) + painter_.TextHeight(),
                 metrics.horizontalAdvance(QString::number(largest)) + painter_.TextHeight());
    const int oldColumn1 = column1_;
    column1_ = std::max(0, viewport()->width() - column0_);
    const std::int64_t total = offsets_.back();
    const int page = std::max(0, viewport()->height() - HeaderHeight());
    // Example: 1000 pixels of rows under a 300-pixel page can scroll from 0 to 700.
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<std::int64_t>(0, total - page)));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(painter_.TextHeight());
    // Listeners hear only real width changes, not every relayout.
    if (column1_ != oldColumn1) emit ResultColumnResized(column1_);
}

// Maps a viewport y to a row. upper_bound finds the first bottom past the content y, and its index
// is the row. Example: offsets {0, 20, 50} and content y 25 give row 2. Zero-height rows are
// skipped, and y below the last row gives the last row.
std::int32_t ResultGrid::RowAt(int y) const {
    if (y < HeaderHeight()) return 0;
    const std::int64_t at = y - HeaderHeight() + verticalScrollBar()->value();
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end(), at);
    const auto row = static_cast<std::int32_t>(it - offsets_.begin());
    return std::min<std::int32_t>(row, static_cast<std::int32_t>(offsets_.size()) - 1);
}

void ResultGrid::SelectCells(std::int32_t first, std::int32_t last, int left, int right) {
    const std::int32_t lastRow = static_cast<std::int32_t>(offsets_.size()) - 1;
    // Rows are ordered and clamped to 1 through the last row, never the header. Columns are only
    // ordered.
    selFirst_ = std::clamp(std::min(first, last), 1, std::max(1, lastRow));
    selLast_ = std::clamp(std::max(first, last), 1, std::max(1, lastRow));
    selLeft_ = std::min(left, right);
    selRight_ = std::max(left, right);
    viewport()->update();
}

void ResultGrid::SelectAllCells() {
    setFocus();
    SelectCells(1, static_cast<std::int32_t>(offsets_.size()) - 1, 0, 1);
}

void ResultGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int header = HeaderHeight();
    const int scroll = verticalScrollBar()->value();
    const DetailLevel detail = table_ ? table_->Options().detail : DetailLevel::Full;
    const bool focused = hasFocus();
    // Data rows in view only.
    const std::int32_t first = RowAt(header);
    // Starts at the first row under the header and stops at the first row whose top is below the
    // viewport.
    for (std::int32_t row = std::max(first, 1); row < static_cast<std::int32_t>(offsets_.size());
         ++row) {
        const std::int64_t top = offsets_[static_cast<std::size_t>(row - 1)] - scroll + header;
        if (top > viewport()->height()) break;
        const int height = RowHeight(row);
        // Zero-height rows are skipped before their lines are fetched.
        if (height == 0 || !table_) continue;
        const std::vector<std::string> lines = table_->RowLines(row);
        for (int column = 0; column < 2; ++column) {
            // One pixel is taken off the width and height so the grey grid lines drawn next stay
            // visible.
            const QRect rect(column == 0 ? 0 : column0_, static_cast<int>(top),
                             ColumnWidth(column) - 1, height - 1);
            // Selection shows only while the grid has focus.
            const bool selected = focused && row >= selFirst_ && row <= selLast_ &&
                                  column >= selLeft_ && column <= selRight_ && selFirst_ > 0;
            painter_.DrawCell(painter, CellMode::Tabela, column, rect, lines, detail, selected);
        }
        painter.setPen(QColor(192, 192, 192));
        painter.drawLine(0, static_cast<int>(top) + height - 1, viewport()->width(),
                         static_cast<int>(top) + height - 1);
        painter.drawLine(column0_ - 1, static_cast<int>(top), column0_ - 1,
                         static_cast<int>(top) + height);
    }
    // The fixed header row.
    const QRect headerRect(0, 0, viewport()->width(), header);
    // The header is drawn last so it covers any row scrolled partly under it.
    painter.fillRect(headerRect, palette().button());
    QFont bold = painter_.RunFont(TResultText{});
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().buttonText().color());
    painter.drawText(QRect(0, 0, column0_, header), Qt::AlignCenter, numberHeader_);
    painter.drawText(QRect(column0_ + 2 * painter_.LetterWidth(), 0, column1_, header),
                     Qt::AlignLeft | Qt::AlignVCenter, resultsHeader_);
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(0, header - 1, viewport()->width(), header - 1);
    painter.drawLine(column0_ - 1, 0, column0_ - 1, header);
}

void ResultGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void ResultGrid::mousePressEvent(QMouseEvent* event) {
    setFocus();
    const std::int32_t row = RowAt(static_cast<int>(event->position().y()));
    // Clicks on the header, or with no table, change nothing.
    if (row < 1 || !table_) return;
    const int column = ColumnAt(static_cast<int>(event->position().x()));
    // Shift extends from the anchor; a plain click moves the anchor and selects one cell.
    if (event->modifiers() & Qt::ShiftModifier && anchorRow_ > 0) {
        SelectCells(anchorRow_, row, anchorColumn_, column);
    } else {
        anchorRow_ = row;
        anchorColumn_ = column;
        SelectCells(row, row, column, column);
    }
}

void ResultGrid::mouseMoveEvent(QMouseEvent* event) {
    // Dragging extends from the anchor only with the left button held after a click on a data row.
    if (!(event->buttons() & Qt::LeftButton) || anchorRow_ < 1) return;
    const std::int32_t row = RowAt(static_cast<int>(event->position().y()));
    if (row < 1) return;
    SelectCells(anchorRow_, row, anchorColumn_, ColumnAt(static_cast<int>(event->position().x())));
}

void ResultGrid::keyPressEvent(QKeyEvent* event) {
    const std::int32_t last = static_cast<std::int32_t>(offsets_.size()) - 1;
    // With no selection, row starts at 0, so Down or Up selects row 1.
    std::int32_t row = selLast_ > 0 ? selLast_ : 0;
    switch (event->key()) {
        case Qt::Key_Down:
            row = std::min(last, row + 1);
            break;
        case Qt::Key_Up:
            row = std::max(1, row - 1);
            break;
        case Qt::Key_Home:
            row = 1;
            break;
        case Qt::Key_End:
            row = last;
            break;
        default:
            // Other keys, such as page keys, go to the scroll area.
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    // A table with only its header row gives last 0, and the key changes nothing.
    if (row < 1) return;
    // Keys keep the current column range. A plain move resets only the anchor row, not
    // anchorColumn_.
    if (event->modifiers() & Qt::ShiftModifier && anchorRow_ > 0) {
        SelectCells(anchorRow_, row, selLeft_, selRight_);
    } else {
        anchorRow_ = row;
        SelectCells(row, row, selLeft_, selRight_);
    }
    // Keep the row in view.
    const int top = static_cast<int>(offsets_[static_cast<std::size_t>(row - 1)]);
    const int bottom = static_cast<int>(offsets_[static_cast<std::size_t>(row)]);
    const int page = viewport()->height() - HeaderHeight();
    if (top < verticalScrollBar()->value()) verticalScrollBar()->setValue(top);
    if (bottom > verticalScrollBar()->value() + page) verticalScrollBar()->setValue(bottom - page);
}

// paintEvent places rows from the scroll bar's value, so scrolling repaints everything instead of
// moving pixels.
void ResultGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

}  // namespace tessaro::ui
