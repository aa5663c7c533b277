#pragma once

namespace tessaro::ui {

class TfrmMainForm;

// File menu and report toolbar: Header Setup, the light report preview and the structure
// print preview, each on the active document.
void ConnectReportCommands(TfrmMainForm& window);

// Create (anew) or Preview the certificate of the selected Object (or of the whole tree) and
// show its sheets for editing.
void OpenCertificate(TfrmMainForm& window, bool create);

}  // namespace tessaro::ui
