#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/text/language_texts.h"

namespace tessaro {

// How the structure code reaches the texts of the active language: by key, as TextOf does.
// Tests pass a small table; the program passes its LanguageTexts.
using TextLookup = std::function<std::string(std::string_view key)>;

inline TextLookup TextLookupOf(const LanguageTexts& texts) {
    return [&texts](std::string_view key) { return texts.TextOf(key); };
}

}  // namespace tessaro
