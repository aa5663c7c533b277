#pragma once

// Keeps every verdict true to the tree after each edit: a measurement moved, dropped, deleted or
// brought back by an undo changes the verdicts of the items it leaves and joins.

#include "core/structure/structure_observer.h"

namespace tessaro::results {

// The last of a document's edit hooks (the others hand their calls on to it).
class VerdictKeeper : public StructureEditHooks {
public:
    // Evaluates the verdicts again and tells the document's observers which items changed.
    void TreeChanged(StructureDocument& document) override;
};

}  // namespace tessaro::results
