#pragma once

#include <string_view>

namespace tessaro {

// The locale name ("de", "en", ...) of a language section of the main settings file, for the
// toolkit's own texts (standard buttons, file dialogs). Empty for a language it does not know:
// those texts then stay in the toolkit's English.
std::string_view LocaleOfLanguage(std::string_view languageKey);

}  // namespace tessaro
