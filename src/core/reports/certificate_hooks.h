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
    void ItemMoved(StructureDocument& target, StructureNode& item, StructureDocument& source,
                   StructureNode& formerParent) override;
    void ItemRenamed(StructureDocument& document, StructureNode& item) override;
    void TreeChanged(StructureDocument& document) override;

private:
    CertificateSources sources_;
    StructureEditHooks* next_;
};

// After a drop of item (from formerParent in source) into target: a dragged circuit's row leaves
// its old Block, every item of target gets its tree position as report number (as the drop
// does) and the rows of every Block follow their items to the new numbers; then only the Blocks
// of the Object above the new place and of the Object above the old place are rebuilt (a moved
// circuit takes its typed columns along). Rows elsewhere keep what the user entered.
void RefreshRowsAfterMove(StructureDocument& target, StructureNode& item, StructureDocument& source,
                          StructureNode& formerParent, const CertificateSources& sources);

}  // namespace tessaro::reports
