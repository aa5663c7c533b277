#pragma once

// The graph data a structure item carries: a PV curve in its code 66 I-U curve line, or an
// insulation tester's time record in its graph string.

#include "core/pv/measurement_graph.h"
#include "core/results/document_results.h"
#include "core/structure/struct_item_data.h"

namespace tessaro::pv {

// The curve of the item's last I-U curve line; empty when it has none.
results::TGraphData_Solar ItemCurve(const TStructItemData& item, results::DocumentResults& results);

bool HasCurvePoints(const results::TGraphData_Solar& curve);
bool HasTimeRecordPoints(const TStructItemData& item);

// What Draw Graph shows for the item.
enum class GraphKind { None, TimeRecord, PvCurve };
GraphKind GraphKindOf(const TStructItemData& item, results::DocumentResults& results);

}  // namespace tessaro::pv
