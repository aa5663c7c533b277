#pragma once

#include <QChartView>
#include <QString>

#include "core/pv/pv_curves.h"

class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

namespace tessaro {
class LanguageTexts;
}

namespace tessaro::ui {

// The texts of one PV chart, looked up by the window.
struct PvChartTexts {
    QString title;
    QString leftTitle, rightTitle, bottomTitle;
    QString measuredName, stcName;
    QString measuredCorrupt, stcCorrupt;
    bool power = false;
};

// The texts of the current (I-U) or the power (P-U) chart in the language.
PvChartTexts PvChartTextsOf(const LanguageTexts& texts, bool power);

// One PV chart: the measured curve (green, left axis) and the STC curve (blue, right axis) over
// voltage, and a cursor that follows the mouse to the nearest measured point.
class PvChartView : public QChartView {
    Q_OBJECT
public:
    explicit PvChartView(const PvChartTexts& texts, QWidget* parent = nullptr);

    void SetData(const pv::PvChart& chartData);
    const pv::PvChart& Data() const { return data_; }
    // Puts the cursor on point `index` as the mouse would (for pictures and tests).
    void ShowCursorAt(std::size_t index);
    void ClearCursor();

signals:
    void ReadoutChanged(const tessaro::pv::CursorReadout& readout);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawCursor(std::size_t index);
    void PlaceCorruptLabels();

    PvChartTexts texts_;
    pv::PvChart data_;
    QLineSeries* measured_ = nullptr;
    QLineSeries* stc_ = nullptr;
    QValueAxis* bottom_ = nullptr;
    QValueAxis* left_ = nullptr;
    QValueAxis* right_ = nullptr;
    QGraphicsLineItem* cursorLine_ = nullptr;
    QGraphicsEllipseItem* stcMarker_ = nullptr;
    QGraphicsSimpleTextItem* measuredCorrupt_ = nullptr;
    QGraphicsSimpleTextItem* stcCorrupt_ = nullptr;
    std::optional<std::size_t> cursor_;
};

}  // namespace tessaro::ui
