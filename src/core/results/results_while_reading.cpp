#include "core/results/results_while_reading.h"

#include "core/structure/item_types.h"

namespace tessaro::results {

ResultsWhileReading::ResultsWhileReading(DocumentResults& results, const DisplayContext& context,
                                         KeepDisplayLines keep)
    : results_(results), context_(context), keep_(keep) {
    // A file without instrument data reads as a document without a region.
    results_.SetRegion(region_);
    context_.region = region_;
}

void ResultsWhileReading::ItemLoaded(TStructItemData& item) {
    if (!IsMeasurementType(item.Type)) return;
    JudgeAndLayOut(item, results_, context_, keep_);
    ++measurements_;
}

void ResultsWhileReading::InstrumentDataRead(TInstrumentData& data) {
    region_ = data.RegionCode;
    results_.SetRegion(region_);
    context_.region = region_;
}

std::size_t ResultsWhileReading::Finish(StructureDocument& document) {
    EvaluateStructureVerdicts(document, results_);
    return measurements_;
}

}  // namespace tessaro::results
