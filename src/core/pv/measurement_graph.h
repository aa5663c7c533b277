#pragma once

// The graph an insulation tester stores with a measurement (insulation resistance, diagnostic
// test, step voltage): resistance and voltage over time, read from the item's graph string and
// laid out for a chart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/pv/pv_curves.h"

namespace tessaro::pv {

struct TGraphPoint {
    double voltage = 0;
    double resistance = 0;
    double time = 0;
};

struct TGraphData {
    std::int32_t RecordType = 0;  // 2, 3 insulation; 4, 5 diagnostic; 6 step voltage
    std::string Start;            // "YYYY-MM-DD hh:mm:ss"; empty when the header has none
    double VoltageMin = 0, VoltageMax = 0, VoltageValue = 0;
    std::string VoltageMode = "LIN";
    double ResistanceMin = 0, ResistanceMax = 0, ResistanceDisplayMax = 0;
    std::string ResistanceMode = "LIN";
    double TimeMin = 0, TimeMax = 0, TimeValue = 0;
    std::string TimeMode = "LIN";
    std::vector<TGraphPoint> Points;
};

// Reads a graph string: header fields, byte 0x14, a part that is skipped, byte 0x14, then the
// points, each ended by 0x14. A field that is not a number leaves its value as it was.
TGraphData ParseGraphString(std::string_view text);

struct MeasurementPoint {
    double time = 0;
    double value = 0;
    bool outOfRange = false;  // drawn in red; no label
    std::string label;        // the time as hh:mm:ss
};

struct MeasurementChart {
    std::string titleKey;  // language key of the chart title
    double factor = 1;     // resistance scale
    std::string prefix;    // "", "k", "M" or "G"
    AxisRange left;        // resistance
    bool leftLogarithmic = false;
    AxisRange right;  // voltage
    bool rightLogarithmic = false;
    bool voltageShown = false;  // right axis, legend and voltage series (step voltage only)
    AxisRange bottom;           // time
    std::vector<MeasurementPoint> resistance;
    std::vector<CurvePoint> voltage;
};

MeasurementChart BuildMeasurementChart(const TGraphData& graph);

}  // namespace tessaro::pv
