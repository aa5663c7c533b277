#pragma once

// The one product variant this program is built as. Nothing in the settings or the data files
// switches to another variant.
namespace tessaro::variant {

inline constexpr const char* kProductTitle = "Varnel Desk";
// The taskbar and main window caption: the product title followed by two spaces.
inline constexpr const char* kApplicationTitle = "Varnel Desk  ";
inline constexpr const char* kVersionText = "10.7";
inline constexpr const char* kMainSettingsFile = "Varnel_Main.ini";
inline constexpr const char* kDefaultHelpFile = "Varnel HELP - DEU.chm";
// Help, Index is offered only for this help file.
inline constexpr const char* kIndexedHelpFile = "Corlan HELP.chm";
// The instrument model every start selects.
inline constexpr const char* kForcedModelKey = "VX13";

}  // namespace tessaro::variant
