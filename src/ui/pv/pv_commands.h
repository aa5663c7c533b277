#pragma once

namespace tessaro::ui {

class TfrmMainForm;

// File menu: Draw Graph and PV Analyse on the active document's selected item; Instrument
// menu: the PV module window.
void ConnectPvCommands(TfrmMainForm& window);

// The setting that shows the PV commands the shipped variant hides (1 shows them).
inline constexpr const char* kShowPvCommandsSetting = "ShowPVCommands";

}  // namespace tessaro::ui
