#pragma once

#include <QString>

#include "core/structure/structure_document.h"

namespace tessaro::ui {

struct AppContext;
class TfrmChildForm;
class TfrmMainForm;

// Reads a document file into the document (the core reader does the work); returns an empty
// string when the file was read, otherwise the message for the user.
QString LoadDocumentFile(AppContext& context, StructureDocument& document, const QString& path);
// Writes the document; returns an empty string on success.
QString SaveDocumentFile(AppContext& context, StructureDocument& document, const QString& path);
// Opens an older import file as a new document.
TfrmChildForm* ImportDocument(TfrmMainForm& mainWindow, const QString& path);

}  // namespace tessaro::ui
