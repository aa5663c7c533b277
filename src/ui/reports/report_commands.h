#pragma once

namespace tessaro::ui {

class TfrmMainForm;

// File menu and report toolbar: Header Setup, the light report preview and the structure
// print preview, each on the active document.
void ConnectReportCommands(TfrmMainForm& window);

}  // namespace tessaro::ui
