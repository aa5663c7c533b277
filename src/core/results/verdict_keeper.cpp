/*
 * After each tree edit, evaluates all verdicts again and notifies the document's observers of
 * every node that ReevaluateVerdicts returns.
 */
#include "core/results/verdict_keeper.h"

#include "core/results/document_pass.h"
#include "core/structure/structure_document.h"

namespace tessaro::results {

void VerdictKeeper::TreeChanged(StructureDocument& document) {
    for (StructureNode* node : ReevaluateVerdicts(document))
        document.NotifyChanged(*node);
}

}  // namespace tessaro::results
