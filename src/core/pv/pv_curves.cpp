/*
 * Turns an item's solar curve data into the I-U and P-U charts and answers cursor queries on them.
 * BuildPvCharts sets each chart's axes from the larger of the measured and STC maxima and marks
 * curves corrupt from their peaks. It then fills all four curves through Fill with one shared
 * LastNumbers, so a value that does not convert repeats the number read last, even one from the
 * curve filled before. NearestPoint picks an index among a chart's measured points, and Readout
 * formats the point at that index from both the measured and the STC curve.
 */
#include "core/pv/pv_curves.h"

#include <algorithm>
#include <cmath>

#include "core/results/units.h"

namespace tessaro::pv {
namespace {

using results::TGraph_Piont;
using results::TGraphData_Solar;
using results::TResultValue;

// The number converted last for each coordinate: a value that does not convert repeats it.
struct LastNumbers {
    double x = 0;
    double y = 0;
};

// A curve is corrupt when a largest value lies above its axis maximum, unless both are zero.
bool Corrupt(double largestX, double maxX, double largestY, double maxY) {
    // Example: a peak X of 5 over a maximum of 4 is corrupt; peaks of 0 and 0 are never corrupt,
    // whatever the maxima.
    const bool above = largestX > maxX || largestY > maxY;
    return above && (largestX != 0 || largestY != 0);
}

void Fill(Curve& curve, const TGraphData_Solar& graph, const TResultValue TGraph_Piont::*x,
          const TResultValue TGraph_Piont::*y, LastNumbers& last, bool* anyNonZero) {
    curve.points.clear();
    if (curve.corrupt) return;
    // A negative PointCount gives no points; a PointCount of 50 with 40 points sent gives 40.
    const auto count =
        std::min(graph.Points.size(), static_cast<std::size_t>(std::max(0, graph.PointCount)));
    for (std::size_t i = 0; i < count; ++i) {
        // Only a converted coordinate updates `last`; the other coordinate of the point keeps its
        // own last value.
        if (const auto number = PointNumber(graph.Points[i].*x)) last.x = *number;
        if (const auto number = PointNumber(graph.Points[i].*y)) last.y = *number;
        curve.points.push_back({last.x, last.y});
        if (anyNonZero != nullptr && last.x != 0 && last.y != 0) *anyNonZero = true;
    }
}

}  // namespace

std::optional<double> PointNumber(const TResultValue& value) {
    const auto base = results::BaseValue(value.Value, value.Unit);
    if (!base) return std::nullopt;
    return results::ReadNumber(*base);
}

PvCharts BuildPvCharts(const TGraphData_Solar& graph) {
    PvCharts charts;
    PvChart& iu = charts.currentOverVoltage;
    PvChart& pu = charts.powerOverVoltage;
    // Both charts share the voltage axis, and every axis starts at 0.
    const double voltageMax = std::max(graph.MaxU, graph.MaxUstc);
    iu.bottom = pu.bottom = {0, voltageMax};
    iu.left = {0, std::max(graph.MaxI, graph.MaxIstc)};
    pu.left = {0, std::max(graph.MaxP, graph.MaxPstc)};

    iu.measured.corrupt = Corrupt(graph.PeakU, graph.MaxU, graph.PeakI, graph.MaxI);
    iu.stc.corrupt = Corrupt(graph.PeakUstc, graph.MaxUstc, graph.PeakIstc, graph.MaxIstc);
    pu.measured.corrupt = Corrupt(graph.PeakU, graph.MaxU, graph.PeakP, graph.MaxP);
    pu.stc.corrupt = Corrupt(graph.PeakUstc, graph.MaxUstc, graph.PeakPstc, graph.MaxPstc);

    // The fill order matters: the first STC point of the I-U chart, if unreadable, takes its
    // number from the last measured I-U point.
    LastNumbers last;
    Fill(iu.measured, graph, &TGraph_Piont::U, &TGraph_Piont::I, last, nullptr);
    Fill(iu.stc, graph, &TGraph_Piont::Ustc, &TGraph_Piont::Istc, last, &iu.stcHasPoint);
    Fill(pu.measured, graph, &TGraph_Piont::U, &TGraph_Piont::P, last, nullptr);
    Fill(pu.stc, graph, &TGraph_Piont::Ustc, &TGraph_Piont::Pstc, last, &pu.stcHasPoint);
    return charts;
}

CursorResult NearestPoint(const PvChart& chart, const CursorQuery& query) {
    CursorResult result;
    if (!chart.bottom.Contains(query.x) || !chart.left.Contains(query.y)) return result;
    result.inside = true;
    const auto& points = chart.measured.points;
    // With at most one point in each curve, the mouse counts as inside but no point is chosen.
    if (points.size() <= 1 && chart.stc.points.size() <= 1) return result;
    if (points.empty()) return result;

    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    if (query.x < low->x || query.x > high->x) return result;

    // Because the search starts at the axis width, a point exactly that far away still joins the
    // candidates; the erase below then drops candidates outside the bottom axis.
    double best = chart.bottom.max - chart.bottom.min;
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double distance = std::abs(points[i].x - query.x);
        if (distance < best) {
            best = distance;
            candidates.assign(1, i);
        } else if (distance == best) {
            candidates.push_back(i);
        }
    }
    std::erase_if(candidates, [&](std::size_t i) { return !chart.bottom.Contains(points[i].x); });
    if (candidates.empty()) return result;
    std::size_t chosen = candidates.front();
    // The strict comparison keeps the first candidate when Y distances are equal.
    for (const std::size_t i : candidates) {
        if (std::abs(points[i].y - query.y) < std::abs(points[chosen].y - query.y)) chosen = i;
    }
    result.index = chosen;
    return result;
}

CursorReadout Readout(const PvChart& chart, std::optional<std::size_t> index, bool power) {
    CursorReadout readout;
    readout.measuredY = power ? " P_meas:  " : " I_meas:  ";
    readout.measuredX = " U_meas:  ";
    readout.stcY = power ? " P_stc:  " : " I_stc:  ";
    readout.stcX = " U_stc:  ";
    if (!index) return readout;
    const std::string yUnit = power ? " W" : " A";
    const auto text = [](const std::vector<CurvePoint>& points, std::size_t i, bool x) {
        // An index past a curve's points gives an empty number, but the unit stays, e.g. " I_stc:
        // A".
        if (i >= points.size()) return std::string();
        return results::FormatNumber(x ? points[i].x : points[i].y);
    };
    readout.measuredY += text(chart.measured.points, *index, false) + yUnit;
    readout.measuredX += text(chart.measured.points, *index, true) + " V";
    readout.stcY += text(chart.stc.points, *index, false) + yUnit;
    readout.stcX += text(chart.stc.points, *index, true) + " V";
    return readout;
}

}  // namespace tessaro::pv
