/*
 * Turns chart widgets into output: rendered images, printed or PDF pages, or one stacked picture
 * file. For pages, each chart is rendered to a PNG in a temporary folder and handed as a "file:"
 * path to pv::ChartPage, which PrintPages or WritePdf draws through a ReportRenderer. The folder
 * must outlive that drawing, so it is a local of the calling function. The stacked picture is
 * written through QSaveFile, so a failed write leaves any existing file as it was.
 */
#include "ui/pv/chart_output.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

#include "core/pv/chart_page.h"
#include "ui/reports/report_renderer.h"

namespace tessaro::ui {

QImage ChartImage(QWidget& chart, qreal scale) {
    // The device pixel ratio equals scale, so the widget paints in its own coordinates while each
    // logical pixel gets scale by scale image pixels; the fill gives a white background.
    QImage image(chart.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    chart.render(&painter);
    return image;
}

namespace {

// The page painter knows pictures as files: each chart goes through one, drawn at about the
// device's resolution across an A4 landscape page. The folder lives as long as `folder`.
QString ChartPictures(QTemporaryDir& folder, qreal dotsPerInch, const std::vector<QWidget*>& charts,
                      std::vector<std::string>& pictures) {
    if (!folder.isValid()) return QStringLiteral("cannot create a temporary folder");
    // The device resolution is capped at 300 dpi and multiplied by 297 mm expressed in inches: at
    // 300 dpi this is about 3508 pixels.
    const qreal pageWidthPixels = std::min<qreal>(dotsPerInch, 300) * 297 / 25.4;
    for (QWidget* chart : charts) {
        // A 900-pixel-wide chart then gets a scale of about 3.9; a chart is never drawn below
        // scale 1, and a width of 0 is treated as 1.
        const qreal scale = std::max<qreal>(1, pageWidthPixels / std::max(1, chart->width()));
        // Files are named by their position in pictures, so they become chart0.png, chart1.png and
        // so on.
        const QString path = folder.filePath(QString("chart%1.png").arg(pictures.size()));
        if (!ChartImage(*chart, scale).save(path, "PNG"))
            return QStringLiteral("cannot write the chart picture");
        pictures.push_back("file:" + path.toStdString());
    }
    return {};
}

}  // namespace

QString PrintCharts(QPagedPaintDevice& device, const std::vector<QWidget*>& charts,
                    const results::ResultTexts& texts) {
    QTemporaryDir folder;
    std::vector<std::string> pictures;
    if (QString error = ChartPictures(folder, device.logicalDpiX(), charts, pictures);
        !error.isEmpty())
        return error;
    const pv::ChartPage pages(std::move(pictures));
    ReportRenderer renderer(texts);
    return PrintPages(device, pages, renderer);
}

QString WriteChartsPdf(const QString& path, const std::vector<QWidget*>& charts,
                       const results::ResultTexts& texts) {
    QTemporaryDir folder;
    std::vector<std::string> pictures;
    if (QString error = ChartPictures(folder, 300, charts, pictures); !error.isEmpty())
        return error;
    const pv::ChartPage pages(std::move(pictures));
    ReportRenderer renderer(texts);
    return WritePdf(path, pages, renderer, QStringLiteral("Graph"));
}

QString WriteChartsImage(const QString& path, const std::vector<QWidget*>& charts) {
    int width = 0, height = 0;
    for (QWidget* chart : charts) {
        width = std::max(width, chart->width());
        height += chart->height();
    }
    // Twice the combined size: charts of 900x560 and 800x400 give a 900x960 logical image of
    // 1800x1920 pixels.
    QImage image(QSize(width, height) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    int y = 0;
    for (QWidget* chart : charts) {
        painter.drawImage(QPoint(0, y), ChartImage(*chart, 2));
        y += chart->height();
    }
    painter.end();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (!image.save(&file, QFileInfo(path).suffix().toLatin1().constData())) {
        file.cancelWriting();
        return QStringLiteral("cannot write a picture of this type");
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace tessaro::ui
