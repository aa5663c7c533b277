#pragma once

#include <QFont>
#include <QString>
#include <memory>

#include "core/reports/page.h"
#include "core/reports/report_metrics.h"
#include "core/results/display_markup.h"
#include "core/results/result_table.h"
#include "ui/results/result_grid.h"

class QPainter;
class QPagedPaintDevice;

namespace tessaro::ui {

// The Qt font of a report font: pixel-sized, so that it scales with the page.
QFont QtFontOf(const reports::TextFont& font);

// Measures report texts with the fonts the renderer draws with, so that a layout made with
// these metrics fits what is drawn.
class QtReportMetrics : public reports::ReportMetrics {
public:
    explicit QtReportMetrics(const results::ResultTexts& texts);
    int TextWidth(std::string_view text, const reports::TextFont& font) const override;
    int LineHeight(const reports::TextFont& font) const override;
    int TableRowHeight(const results::RowSpace& space) const override;
    const ResultCellPainter& Cells() const { return cells_; }

private:
    ResultCellPainter cells_;
};

// Draws report pages onto any paint device: the preview's picture, a printer, a PDF file.
// Result table rows are drawn by the table's own cell painter in printer mode.
class ReportRenderer {
public:
    explicit ReportRenderer(const results::ResultTexts& texts) : texts_(texts), metrics_(texts) {}

    const QtReportMetrics& Metrics() const { return metrics_; }
    // The table whose rows the pages hold; not owned.
    void SetTable(const results::ResultTable* table) { table_ = table; }
    // A logo or other picture file named "file:PATH" by a page.
    // Draws `page` with the painter's coordinates in dots (1/96 inch) from the paper corner.
    void Paint(QPainter& painter, const reports::Page& page) const;

private:
    void PaintTableRow(QPainter& painter, const reports::TableRowBox& row) const;
    void PaintPicture(QPainter& painter, const reports::PictureBox& picture) const;

    const results::ResultTexts& texts_;
    QtReportMetrics metrics_;
    const results::ResultTable* table_ = nullptr;
};

// Writes pages `first` to `last` (0-based, inclusive) to a printer or PDF writer: A4, no
// margins of the device's own (the pages carry the form's margins). An empty error means
// done.
QString PrintPages(QPagedPaintDevice& device, const reports::PageSource& pages,
                   const ReportRenderer& renderer, int first = 0, int last = -1);

// A PDF file of the whole report, fonts embedded.
QString WritePdf(const QString& path, const reports::PageSource& pages,
                 const ReportRenderer& renderer, const QString& title);

}  // namespace tessaro::ui
