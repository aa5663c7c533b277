#pragma once

// The two PV charts as numbers: measured and STC curve of current and of power over voltage,
// their axes, the data check and the cursor that follows the mouse to the nearest point.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/results/result_records.h"

namespace tessaro::pv {

struct CurvePoint {
    double x = 0;
    double y = 0;
};

struct Curve {
    std::vector<CurvePoint> points;
    bool corrupt = false;  // a largest value lies above its axis: the curve stays empty
};

struct AxisRange {
    double min = 0;
    double max = 0;
    bool Contains(double value) const { return value >= min && value <= max; }
};

// One chart: the measured curve on the left axis, the STC curve on the right one; both axes
// share one scale.
struct PvChart {
    Curve measured;
    Curve stc;
    AxisRange bottom;
    AxisRange left;
    bool stcHasPoint = false;  // the STC curve has a point with both coordinates non-zero
};

struct PvCharts {
    PvChart currentOverVoltage;  // I-U
    PvChart powerOverVoltage;    // P-U
};

// A point value in base units: the bare prefix of its unit multiplied out.
std::optional<double> PointNumber(const results::TResultValue& value);

// Fills both charts from an item's curve, points in the order sent.
PvCharts BuildPvCharts(const results::TGraphData_Solar& graph);

// Where the mouse is, in values of the bottom and left axes.
struct CursorQuery {
    double x = 0;
    double y = 0;
};

struct CursorResult {
    bool inside = false;               // false: clear the cursor and the readout
    std::optional<std::size_t> index;  // the chosen point; none: the cursor stays
};

// The nearest measured point: nearest in X while the mouse lies within the curve's X span,
// among equally near ones the nearest in Y (the first on a tie).
CursorResult NearestPoint(const PvChart& chart, const CursorQuery& query);

// The four readout texts of a point (panels 0, 1, 3 and 4 of the status bar).
struct CursorReadout {
    std::string measuredY, measuredX, stcY, stcX;
};
// Bare labels when `index` is none.
CursorReadout Readout(const PvChart& chart, std::optional<std::size_t> index, bool power);

}  // namespace tessaro::pv
