#include "ui/document_io.h"

namespace tessaro::ui {

LoadOutcome LoadDocumentFile(AppContext&, StructureDocument&, const QString&) {
    return {"reading documents arrives with the document reader", false};
}

QString SaveDocumentFile(AppContext&, StructureDocument&, const QString&) {
    return "writing documents arrives with the document writer";
}

TfrmChildForm* ImportDocument(TfrmMainForm&, const QString&) { return nullptr; }

}  // namespace tessaro::ui
