/*
 * Turns an insulation tester's graph string into values and then into chart settings.
 * ParseGraphString splits the text at byte 0x14 into a header, a skipped part and the points, and
 * ReadHeader fills ranges and modes from the header's ';' fields. BuildMeasurementChart picks a
 * resistance prefix from the mean of the in-range points and derives the axis ranges from the
 * header. It then builds the resistance series, giving out-of-range points substitute heights, and
 * a voltage series for step-voltage records.
 */
#include "core/pv/measurement_graph.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/results/units.h"
#include "core/text/language_texts.h"

namespace tessaro::pv {
namespace {

constexpr char kSeparator = '\x14';
constexpr double kNoResistance = 1e36;  // the instrument's "over range"

// Empty parts between adjacent separators are kept, but a trailing separator adds no empty part,
// and empty text gives no parts: "a;;b;" gives "a", "", "b".
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(separator, start)) != std::string_view::npos;
         start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) parts.push_back(text.substr(start));
    return parts;
}

// A field that is not a number leaves the target unchanged, so defaults or values carried over
// survive.
void ReadInto(double& target, std::string_view field) {
    if (const auto number = results::ReadNumber(field)) target = *number;
}

// Any other field leaves the mode as it was, which starts as "LIN".
void ReadMode(std::string& target, std::string_view field) {
    if (field == "1") target = "LIN";
    if (field == "2") target = "LOG";
}

// Twelve digits: year within the century, month, day, hours, minutes, seconds.
std::string StartText(std::string_view digits) {
    // Only exactly twelve ASCII digits are accepted; anything else leaves Start empty.
    if (digits.size() != 12 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const auto part = [&](std::size_t at) { return std::string(digits.substr(at, 2)); };
    return "20" + part(0) + "-" + part(2) + "-" + part(4) + " " + part(6) + ":" + part(8) + ":" +
           part(10);
}

void ReadHeader(TGraphData& graph, std::string_view header) {
    const auto fields = Split(header, ';');
    // Missing fields read as empty, which leave their values at the defaults.
    const auto field = [&](std::size_t n) {
        return n < fields.size() ? fields[n] : std::string_view();
    };
    // The magnitude limit keeps the cast into int32 in range; otherwise RecordType stays 0, which
    // no chart title matches.
    if (const auto type = results::ReadNumber(field(0)); type && std::abs(*type) < 1e9)
        graph.RecordType = static_cast<std::int32_t>(*type);
    graph.Start = StartText(field(1));
    ReadInto(graph.ResistanceMax, field(2));
    ReadInto(graph.ResistanceMin, field(3));
    ReadInto(graph.ResistanceDisplayMax, field(4));
    ReadMode(graph.ResistanceMode, field(5));
    ReadInto(graph.VoltageMax, field(6));
    ReadInto(graph.VoltageMin, field(7));
    ReadInto(graph.VoltageValue, field(8));
    ReadMode(graph.VoltageMode, field(9));
    ReadInto(graph.TimeMax, field(10));
    ReadInto(graph.TimeMin, field(11));
    ReadInto(graph.TimeValue, field(12));
    ReadMode(graph.TimeMode, field(13));
}

double Round(double value) {
    // nearbyint uses the current rounding mode; under the default mode halves go to the even
    // neighbour, so 2.5 becomes 2.
    return std::nearbyint(value);
}

}  // namespace

TGraphData ParseGraphString(std::string_view text) {
    TGraphData graph;
    // Without any separator the whole text is header and there are no points.
    const std::size_t headerEnd = text.find(kSeparator);
    ReadHeader(graph, text.substr(0, headerEnd));
    if (headerEnd == std::string_view::npos) return graph;
    // A second separator must follow the skipped part, or no points are read.
    const std::size_t skippedEnd = text.find(kSeparator, headerEnd + 1);
    if (skippedEnd == std::string_view::npos) return graph;
    std::string_view rest = text.substr(skippedEnd + 1);
    // Only points ended by the separator count; a cut-off last point is dropped.
    const std::size_t lastEnd = rest.rfind(kSeparator);
    if (lastEnd == std::string_view::npos) return graph;
    // Trimming to the last separator makes Split produce no trailing part, so "1;2;3\x14 4;5"
    // keeps only the first point.
    rest = rest.substr(0, lastEnd + 1);
    for (const std::string_view pointText : Split(rest, kSeparator)) {
        const auto fields = Split(pointText, ';');
        TGraphPoint point;
        // Each point starts as a copy of the one before, so a missing or non-numeric field repeats
        // the previous value; the first point starts from zeros.
        if (!graph.Points.empty()) point = graph.Points.back();
        if (fields.size() > 0) ReadInto(point.resistance, fields[0]);
        if (fields.size() > 1) ReadInto(point.voltage, fields[1]);
        if (fields.size() > 2) ReadInto(point.time, fields[2]);
        graph.Points.push_back(point);
    }
    return graph;
}

MeasurementChart BuildMeasurementChart(const TGraphData& graph) {
    MeasurementChart chart;
    double sum = 0;
    std::size_t counted = 0;
    for (const TGraphPoint& point : graph.Points) {
        // Over-range points stay out of the mean; if none remain, the mean is the midpoint of the
        // header's minimum and maximum.
        if (point.resistance > kNoResistance) continue;
        sum += point.resistance;
        ++counted;
    }
    const double mean = counted > 0 ? sum / static_cast<double>(counted)
                                    : (graph.ResistanceMin + graph.ResistanceMax) / 2;
    // A mean of 2.5e6 gives factor 1e-6 and "M"; a mean of 1000 or less keeps factor 1 and no
    // prefix.
    if (mean > 1e9) {
        chart.factor = 1e-9;
        chart.prefix = "G";
    } else if (mean > 1e6) {
        chart.factor = 1e-6;
        chart.prefix = "M";
    } else if (mean > 1000) {
        chart.factor = 1e-3;
        chart.prefix = "k";
    }
    // A range that would end below 1 in the chosen prefix takes the next smaller one; without
    // a prefix there is none smaller to take.
    if (chart.factor * graph.ResistanceMax <= 1 && !chart.prefix.empty()) {
        chart.factor *= 1000;
        chart.prefix = chart.prefix == "G" ? "M" : chart.prefix == "M" ? "k" : "";
    }
    const double f = chart.factor;

    // Each end of the resistance range gets a five percent margin before scaling.
    chart.left.min = f * 0.95 * graph.ResistanceMin;
    chart.left.max = f * 1.05 * graph.ResistanceMax;
    // The rounded maximum is used only while it stays above the minimum, so a small range does not
    // collapse.
    if (Round(chart.left.max) > chart.left.min) chart.left.max = Round(chart.left.max);
    if (graph.ResistanceMode == "LIN") chart.left.min = Round(chart.left.min);
    // This starts at kNoResistance, so it stays at 1e36 when there are no points.
    double smallest = kNoResistance;
    for (const TGraphPoint& point : graph.Points)
        smallest = std::min(smallest, f * point.resistance);
    // A minimum of 0 would never grow; it stays 0.
    while (chart.left.min > 0 && chart.left.min < 1 && chart.left.min * 10 <= 1 &&
           chart.left.min * 10 < smallest / 10) {
        chart.left.min *= 10;
    }
    chart.leftLogarithmic = graph.ResistanceMode == "LOG";
    // The voltage axis is filled for every record type, though only step voltage shows it.
    chart.right = {Round(0.95 * graph.VoltageMin), Round(graph.VoltageMax)};
    chart.bottom = {graph.TimeMin, graph.TimeMax};

    switch (graph.RecordType) {
        case 2:
        case 3:
            chart.titleKey = LanguageKey("Funct_INSUL-RES");
            break;
        case 4:
        case 5:
            chart.titleKey = LanguageKey("Funct_DIAGN-TEST");
            break;
        case 6:
            chart.titleKey = LanguageKey("Funct_STEP-VOLT");
            chart.voltageShown = true;
            chart.rightLogarithmic = graph.VoltageMode == "LOG";
            break;
        default:
            break;
    }
    // Unknown record types return with their axes only, without title or series.
    if (graph.RecordType < 2 || graph.RecordType > 6) return chart;

    // The point right after an out-of-range one is also marked out of range and unlabeled, even
    // when in range; the flag then resets.
    bool afterOutOfRange = false;
    const double span = graph.TimeMax - graph.TimeMin;
    for (const TGraphPoint& point : graph.Points) {
        double scaled = f * point.resistance;
        // Points below the header minimum are drawn at 0 rather than dropped.
        if (scaled < f * graph.ResistanceMin) scaled = 0;
        const bool inRange = point.resistance <= kNoResistance && scaled <= f * graph.ResistanceMax;
        if (inRange) {
            MeasurementPoint added{point.time, scaled, afterOutOfRange, {}};
            if (!afterOutOfRange)
                added.label = results::DurationText(static_cast<long long>(Round(point.time)));
            chart.resistance.push_back(added);
            afterOutOfRange = false;
        } else {
            // Step voltage draws a staircase instead of one height. With TimeMin 0, TimeMax 500
            // and time 250, the percent is 50 and the step is 2, so the height is 0.6 of the
            // display maximum. A zero span gives step 0, or 0.2 of it.
            double substitute = graph.ResistanceDisplayMax;
            if (graph.RecordType == 6) {
                const double percent = span > 0 ? (point.time - graph.TimeMin) / span * 100 : 0;
                const double step = std::clamp(std::floor(percent / 20), 0.0, 4.0);
                substitute = (step + 1) * 0.2 * graph.ResistanceDisplayMax;
            }
            chart.resistance.push_back(
                {point.time, std::min(graph.ResistanceMax, substitute) * f, true, {}});
            afterOutOfRange = true;
        }
        // Every point adds an unscaled voltage value for step voltage, whether or not its
        // resistance is in range.
        if (graph.RecordType == 6) chart.voltage.push_back({point.time, point.voltage});
    }
    return chart;
}

}  // namespace tessaro::pv
