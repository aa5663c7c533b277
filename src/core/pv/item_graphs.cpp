/*
 * Decides which graph Draw Graph shows for an item. A time record in the graph string wins over a
 * PV curve; the curve is found by decoding each function line through the shared results decoder.
 */
#include "core/pv/item_graphs.h"

#include "core/structure/item_types.h"

namespace tessaro::pv {

results::TGraphData_Solar ItemCurve(const TStructItemData& item,
                                    results::DocumentResults& results) {
    results::TGraphData_Solar curve;
    // Non-measurement items give an empty curve without decoding anything.
    if (!IsMeasurementType(item.Type)) return curve;
    for (std::string_view line : item.FpLines) {
        results::TGraphData_Solar decoded;
        results.Decode(line, item.ProtVer, &decoded);
        const results::TResultsData& data = results.Data();
        // Decode leaves its record in the shared results data, so only a SOLAR record in mode 4
        // keeps the line's curve; a later such line replaces an earlier one.
        if (data.Filled == results::RecordId::SOLAR && data.SOLAR.Mode == 4) curve = decoded;
    }
    return curve;
}

bool HasCurvePoints(const results::TGraphData_Solar& curve) {
    // A curve needs both a positive count and stored points.
    return curve.PointCount > 0 && !curve.Points.empty();
}

bool HasTimeRecordPoints(const TStructItemData& item) {
    return GraphTextHasPoints(item.Rare().GraphString);
}

GraphKind GraphKindOf(const TStructItemData& item, results::DocumentResults& results) {
    // This check comes first, so an item with both kinds of data reports TimeRecord.
    if (HasTimeRecordPoints(item)) return GraphKind::TimeRecord;
    if (HasCurvePoints(ItemCurve(item, results))) return GraphKind::PvCurve;
    return GraphKind::None;
}

}  // namespace tessaro::pv
