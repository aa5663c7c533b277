#pragma once

#include <QString>

#include "core/storage/document_reader.h"
#include "core/structure/structure_document.h"

namespace tessaro::ui {

struct AppContext;
class TfrmChildForm;
class TfrmMainForm;

// What came of reading a document file: an empty error when it was read; a warning when only
// part of it could be read (the document then keeps the file from being written over).
struct LoadOutcome {
    QString error;
    QString warning;
};
// Reads a document file into the document (the core reader does the work).
// `results` (may be null) makes the results on the way.
LoadOutcome LoadDocumentFile(AppContext& context, StructureDocument& document, const QString& path,
                             FunctionLineSink* results = nullptr);

// What came of writing a document: an empty error on success; attachment files that could not
// follow their items are named in the warning (the document itself was written).
struct SaveOutcome {
    QString error;
    QString warning;
};
SaveOutcome SaveDocumentFile(AppContext& context, StructureDocument& document, const QString& path);
// Opens an older import file as a new document.
TfrmChildForm* ImportDocument(TfrmMainForm& mainWindow, const QString& path);

}  // namespace tessaro::ui
