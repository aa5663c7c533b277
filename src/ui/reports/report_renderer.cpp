/*
 * Draws core report pages onto Qt paint devices and measures text with the same Qt fonts, so that
 * a layout computed from the metrics matches what gets drawn. ReportRenderer::Paint walks a page's
 * boxes and dispatches on each box's type; table rows go to the result grid's cell painter in
 * printer mode. PrintPages asks the PageSource for one page at a time, sets each page's
 * orientation on the device and scales the painter from dots to device pixels before painting.
 * WritePdf wraps PrintPages in a QSaveFile. SetTable must be called before painting, or table rows
 * stay blank.
 */
#include "ui/reports/report_renderer.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QImageReader>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/reports/label_symbols.h"
#include "ui/icons.h"
#include "ui/text_codec.h"

namespace tessaro::ui {

using namespace tessaro::reports;

namespace {

// Reads 0xRRGGBB with red in the high byte, the opposite byte order from the grid's ColorOf, which
// treats the low byte as red.
QColor ColourOf(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

QRect RectOf(const Rect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// Any style not handled above falls back to a solid pen.
Qt::PenStyle PenStyleOf(LineStyle style) {
    switch (style) {
        case LineStyle::Dashed:
            return Qt::DashLine;
        case LineStyle::Dotted:
            return Qt::DotLine;
        case LineStyle::Solid:
            break;
    }
    return Qt::SolidLine;
}

}  // namespace

// Each family list gives fallbacks in order for systems without the first face. The style hint
// picks a similar face when none of them is installed.
QFont QtFontOf(const TextFont& font) {
    QFont qtFont;
    if (font.family == FontFamily::Mono) {
        qtFont.setFamilies({"Courier New", "Liberation Mono", "DejaVu Sans Mono"});
        qtFont.setStyleHint(QFont::TypeWriter);
    } else {
        qtFont.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
        qtFont.setStyleHint(QFont::SansSerif);
    }
    // Sizes of zero or below are raised to 1 pixel, because Qt rejects a pixel size under 1.
    qtFont.setPixelSize(std::max(1, font.pixelSize));
    qtFont.setBold(font.bold);
    qtFont.setItalic(font.italic);
    qtFont.setUnderline(font.underline);
    // Layout and drawing must measure alike on every device.
    qtFont.setHintingPreference(QFont::PreferNoHinting);
    return qtFont;
}

// Table rows are measured and drawn in a fixed 13-pixel monospace font. Because the size is in
// pixels, ScaledFont in the cell painter keeps it in pixels and rows scale with the printer's
// painter.
QtReportMetrics::QtReportMetrics(const results::ResultTexts& texts) : cells_(texts) {
    cells_.SetFont(QtFontOf(reports::TextFont{FontFamily::Mono, 13, false, false, false}));
}

// Rounded up, so a layout never reserves less width than the drawn text needs.
int QtReportMetrics::TextWidth(std::string_view text, const TextFont& font) const {
    return static_cast<int>(
        std::ceil(QFontMetricsF(QtFontOf(font)).horizontalAdvance(FromBytes(text))));
}

int QtReportMetrics::LineHeight(const TextFont& font) const {
    return static_cast<int>(std::ceil(QFontMetricsF(QtFontOf(font)).height()));
}

int QtReportMetrics::TableRowHeight(const results::RowSpace& space) const {
    return cells_.RowHeight(space);
}

// save/restore leaves the caller's painter state unchanged. The page is filled white first, and
// boxes are drawn in list order, so later boxes cover earlier ones.
void ReportRenderer::Paint(QPainter& painter, const Page& page) const {
    painter.save();
    painter.fillRect(QRect(0, 0, page.width, page.height), Qt::white);
    for (const Box& box : page.boxes) {
        std::visit(
            [&](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, TextBox>) {
                    painter.setFont(QtFontOf(item.font));
                    painter.setPen(ColourOf(item.colour));
                    int flags = item.align == Align::Centre  ? Qt::AlignHCenter
                                : item.align == Align::Right ? Qt::AlignRight
                                                             : Qt::AlignLeft;
                    flags |= Qt::AlignTop;
                    if (item.wrap) flags |= Qt::TextWordWrap;
                    // Boxes are measured without the last pixel's rounding: never clip a text
                    // horizontally, the layout keeps it inside its column.
                    QRect rect = RectOf(item.box);
                    const QString text = item.label
                                             ? QString::fromUtf8(LabelToUtf8(item.text).c_str())
                                             : FromBytes(item.text);
                    // Rotated text: the origin moves to the box's bottom-left corner and turns so
                    // that text runs upward. The drawing rectangle therefore swaps width and
                    // height, with the same 2-pixel allowance as flat text. The return ends only
                    // this box's lambda.
                    if (item.angle == 90) {
                        painter.save();
                        painter.translate(rect.left(), rect.bottom() + 1);
                        painter.rotate(-90);
                        painter.drawText(QRect(0, 0, rect.height() + 2, rect.width()), flags, text);
                        painter.restore();
                        return;
                    }
                    // Unwrapped text gets 2 extra pixels so rounding never clips its last glyph;
                    // wrapped text keeps its width so line breaks match the layout.
                    if (!item.wrap) rect.setWidth(rect.width() + 2);
                    painter.drawText(rect, flags, text);
                } else if constexpr (std::is_same_v<T, LineBox>) {
                    painter.setPen(QPen(ColourOf(item.colour), item.width, PenStyleOf(item.style)));
                    painter.drawLine(item.x1, item.y1, item.x2, item.y2);
                } else if constexpr (std::is_same_v<T, FillBox>) {
                    // A frame is a 1-pixel outline with no fill; otherwise the box is filled
                    // solid.
                    if (item.frame) {
                        painter.setPen(QPen(ColourOf(item.colour), 1));
                        painter.setBrush(Qt::NoBrush);
                        painter.drawRect(RectOf(item.box));
                    } else {
                        painter.fillRect(RectOf(item.box), ColourOf(item.colour));
                    }
                } else if constexpr (std::is_same_v<T, PictureBox>) {
                    PaintPicture(painter, item);
                } else if constexpr (std::is_same_v<T, TableRowBox>) {
                    PaintTableRow(painter, item);
                }
            },
            box);
    }
    painter.restore();
}

void ReportRenderer::PaintTableRow(QPainter& painter, const TableRowBox& row) const {
    // Without a table, only the page's white background shows where the row would be.
    if (table_ == nullptr) return;
    const std::vector<std::string> lines = table_->RowLines(row.row);
    const results::DetailLevel detail = table_->Options().detail;
    const QRect box = RectOf(row.box);
    const QRect number(box.left(), box.top(), row.numberWidth, box.height());
    // The results cell starts one pixel inside the number cell. The separator that DrawCell draws
    // at the results cell's left edge in printer mode therefore lands on the number cell's last
    // pixel.
    const QRect results(QPoint(box.left() + row.numberWidth - 1, box.top()), box.bottomRight());
    metrics_.Cells().DrawCell(painter, CellMode::Printer, 0, number, lines, detail, false);
    metrics_.Cells().DrawCell(painter, CellMode::Printer, 1, results, lines, detail, false);
}

void ReportRenderer::PaintPicture(QPainter& painter, const PictureBox& picture) const {
    const QRect rect = RectOf(picture.box);
    const QString name = QString::fromStdString(picture.name);
    // "type:N" draws the item-type icon N. Text after the prefix that is not a number gives
    // toInt's 0.
    if (name.startsWith("type:")) {
        const QIcon icon = ItemTypeIcon(name.mid(5).toInt());
        // Drawn through a pixmap at the device's resolution, so the print is sharp.
        const qreal scale = painter.device() ? painter.device()->logicalDpiX() / 96.0 : 1.0;
        const QSize size(qRound(rect.width() * std::max(1.0, scale)),
                         qRound(rect.height() * std::max(1.0, scale)));
        painter.drawPixmap(rect, icon.pixmap(size, picture.grey ? QIcon::Disabled : QIcon::Normal));
    } else if (name.startsWith("file:")) {
        // The file is read again on every paint; an unreadable file draws nothing.
        QImageReader reader(name.mid(5));
        const QImage image = reader.read();
        if (image.isNull()) return;
        if (!picture.keepAspect) {
            painter.drawImage(rect, image);
            return;
        }
        // Fits and centres the image. For example, a 200×100 box with a 400×400 image gives scale
        // 0.25, a 100×100 picture, offset 50 from the left and 0 from the top.
        const double scale = std::min(rect.width() / static_cast<double>(image.width()),
                                      rect.height() / static_cast<double>(image.height()));
        const QSize size(qRound(image.width() * scale), qRound(image.height() * scale));
        painter.drawImage(QRect(QPoint(rect.left() + (rect.width() - size.width()) / 2,
                                       rect.top() + (rect.height() - size.height()) / 2),
                                size),
                          image);
    }
}

QString PrintPages(QPagedPaintDevice& device, const PageSource& pages,
                   const ReportRenderer& renderer, int first, int last) {
    // A negative or too-large last means the final page, and a negative first means page 0. With
    // no pages, nothing is printed and the result is success.
    if (last < 0 || last >= pages.PageCount()) last = pages.PageCount() - 1;
    if (pages.PageCount() == 0) return {};
    QPainter painter;
    bool started = false;
    for (int index = std::max(0, first); index <= last; ++index) {
        const Page page = pages.BuildPage(index);
        const QPageLayout::Orientation orientation = page.orientation == Orientation::Landscape
                                                         ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait;
        // The first page sets the whole A4 layout with zero margins before begin(). Later pages
        // only switch orientation before newPage(), so portrait and landscape pages can mix.
        if (!started) {
            device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                             QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
            if (!painter.begin(&device)) return QStringLiteral("cannot start the printer");
            started = true;
        } else {
            device.setPageOrientation(orientation);
            if (!device.newPage()) return QStringLiteral("cannot start a new page");
        }
        // Scale is reset and measured again on every page because a landscape viewport differs.
        // For example, a page 794 dots wide on a 4961-pixel viewport scales by about 6.25.
        painter.resetTransform();
        // Device pixels per dot, measured on this page, so that landscape pages fit too.
        const QRect paper = painter.viewport();
        painter.scale(paper.width() / static_cast<double>(page.width),
                      paper.height() / static_cast<double>(page.height));
        renderer.Paint(painter, page);
    }
    painter.end();
    return {};
}

QString WritePdf(const QString& path, const PageSource& pages, const ReportRenderer& renderer,
                 const QString& title) {
    // The file appears whole or not at all: an old report is never left half overwritten.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tessaro"));
        // At 600 dpi, PrintPages scales each dot to about 6.25 device pixels.
        writer.setResolution(600);
        if (QString error = PrintPages(writer, pages, renderer); !error.isEmpty()) {
            // Discards the temporary file, so an existing file at path is left as it was.
            file.cancelWriting();
            return error;
        }
    }
    // The writer has gone out of scope before commit; a failed commit also leaves any old file in
    // place.
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace tessaro::ui
