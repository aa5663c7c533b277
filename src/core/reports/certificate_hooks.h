#pragma once

// Keeps the certificate's circuit rows in step with tree edits: a new Block of a created
// report gets its own data, a new circuit a row, a deleted circuit loses its row, and a move or
// a removed measurement rebuilds the rows of the Blocks concerned.

#include "core/reports/certificate_fill.h"
#include "core/structure/structure_observer.h"

namespace tessaro::reports {

class CertificateRowKeeper : public StructureEditHooks {
public:
    // `next` receives every call after this keeper has done its part (may be null).
    CertificateRowKeeper(CertificateSources sources, StructureEditHooks* next = nullptr)
        : sources_(std::move(sources)), next_(next) {}

    void ItemAdded(StructureDocument& document, StructureNode& item) override;
    void ItemAboutToBeDeleted(StructureDocument& document, StructureNode& item) override;
    void MeasurementRemoved(StructureDocument& document, StructureNode& formerParent,
                            const TStructItemData& measurement) override;
    void ItemMoved(StructureDocument& target, StructureNode& item,
                   StructureDocument& source) override;
    void ItemRenamed(StructureDocument& document, StructureNode& item) override;
    void TreeChanged(StructureDocument& document) override;

private:
    CertificateSources sources_;
    StructureEditHooks* next_;
};

// After a move: rebuilds the rows of every Block with report data, then sets every item's report
// number to its tree position (as the move does) and points the rows at the new numbers.
void RefreshRowsAfterMove(StructureDocument& document, const CertificateSources& sources);

}  // namespace tessaro::reports
