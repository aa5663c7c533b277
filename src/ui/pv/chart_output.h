#pragma once

#include <QImage>
#include <QString>
#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace tessaro::results {
struct ResultTexts;
}

namespace tessaro::ui {

// A chart drawn at `scale` times its size on screen, so a print is sharp.
QImage ChartImage(QWidget& chart, qreal scale);

// Each chart on a landscape A4 page of its own, through the report pages.
QString PrintCharts(QPagedPaintDevice& device, const std::vector<QWidget*>& charts,
                    const results::ResultTexts& texts);
QString WriteChartsPdf(const QString& path, const std::vector<QWidget*>& charts,
                       const results::ResultTexts& texts);
// The charts one below the other in one picture file (PNG, or whatever the name says).
QString WriteChartsImage(const QString& path, const std::vector<QWidget*>& charts);

}  // namespace tessaro::ui
