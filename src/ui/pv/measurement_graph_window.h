#pragma once

#include <QDialog>
#include <array>

#include "core/pv/measurement_graph.h"

class QAbstractAxis;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;

namespace tessaro {
class LanguageTexts;
}

namespace tessaro::ui {

class MessageService;

// The graph an insulation tester stores with a measurement: resistance (left axis) and, for
// step voltage, voltage (right axis) over time. Lives for the whole run; Draw Graph refills it.
class MeasurementGraphWindow : public QDialog {
    Q_OBJECT
public:
    MeasurementGraphWindow(const LanguageTexts& texts, MessageService& messages,
                           QWidget* parent = nullptr);

    void Fill(const pv::TGraphData& graph);
    QChartView* ChartView() const { return view_; }
    QString PanelText(int panel) const;
    QString LeftAxisTitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString Text(std::string_view key) const;
    void Rebuild();
    void ApplyRanges(bool automatic);
    void Track(const QPointF& value);
    void ResetPanels();
    void Print();

    const LanguageTexts& texts_;
    MessageService& messages_;
    pv::TGraphData graph_;
    pv::MeasurementChart layout_;
    QChartView* view_ = nullptr;
    std::array<QLabel*, 4> panels_{};
};

}  // namespace tessaro::ui
