#pragma once

// The print header texts the settings store keeps: the last ones confirmed with OK and the
// defaults saved with "Save as Default".

#include <array>
#include <string>

#include "core/common/settings_store.h"
#include "core/structure/document_header.h"

namespace tessaro::reports {

// Operator lines 1-3, test-site lines 1-3 and the footer, in the order of the dialog's boxes.
using HeaderTexts = std::array<std::string, 7>;

HeaderTexts HeaderTextsOf(const PrintHeader& header);
void ApplyHeaderTexts(const HeaderTexts& texts, PrintHeader& header);

// Values that do not exist (or a store that cannot be opened) leave the entry as it was.
void ReadLastUsed(const SettingsStore& store, HeaderTexts& texts);
void WriteLastUsed(SettingsStore& store, const HeaderTexts& texts);
void ReadDefaults(const SettingsStore& store, HeaderTexts& texts);
void WriteDefaults(SettingsStore& store, const HeaderTexts& texts);

inline constexpr const char* kHeaderLogoValue = "LogoImage";
inline constexpr const char* kProLogoValue = "LogoImage_Z";

}  // namespace tessaro::reports
