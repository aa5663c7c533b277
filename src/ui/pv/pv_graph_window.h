#pragma once

#include <QDialog>
#include <array>

#include "core/pv/pv_curves.h"
#include "core/results/result_records.h"

class QLabel;
class QStatusBar;

namespace tessaro {
class LanguageTexts;
}

namespace tessaro::ui {

class MessageService;
class PvChartView;

// The PV graph window: current and power over voltage, each with its measured and STC curve,
// a cursor readout under each chart and a print command per chart.
class TfrmGraph_SOLAR : public QDialog {
    Q_OBJECT
public:
    TfrmGraph_SOLAR(const LanguageTexts& texts, MessageService& messages,
                    QWidget* parent = nullptr);

    void Fill(const results::TGraphData_Solar& curve);
    PvChartView* CurrentChart() const { return current_; }
    PvChartView* PowerChart() const { return power_; }
    // The readout panels of a chart: 0 measured value, 1 measured voltage, 3 STC value,
    // 4 STC voltage (2 is a spacer).
    QString PanelText(bool powerChart, int panel) const;

private:
    QString Text(std::string_view key) const;
    QStatusBar* MakeStatusBar(PvChartView* chart, std::array<QLabel*, 5>& panels);
    void Print(PvChartView* chart);

    const LanguageTexts& texts_;
    MessageService& messages_;
    PvChartView* current_ = nullptr;
    PvChartView* power_ = nullptr;
    std::array<QLabel*, 5> currentPanels_{};
    std::array<QLabel*, 5> powerPanels_{};
};

}  // namespace tessaro::ui
