/*
 * Finds the locale of a language section by an in-order, case-insensitive search of a fixed table,
 * so "deutsch" gives "de"; a key not in the table gives an empty view. Returned views refer to
 * string literals and stay valid.
 */
#include "core/text/language_locale.h"

#include "core/common/ascii.h"

namespace tessaro {
namespace {

struct LanguageLocale {
    std::string_view languageKey;
    std::string_view locale;
};

// The section names the language files are installed under.
constexpr LanguageLocale kLocales[] = {
    {"ENGLISH", "en"},   {"DEUTSCH", "de"},    {"FRANCAIS", "fr"}, {"ITALIANO", "it"},
    {"ESPANOL", "es"},   {"NEDERLANDS", "nl"}, {"POLSKI", "pl"},   {"CESKY", "cs"},
    {"SLOVENSKO", "sl"}, {"HRVATSKI", "hr"},   {"MAGYAR", "hu"},   {"PORTUGUES", "pt"},
};

}  // namespace

std::string_view LocaleOfLanguage(std::string_view languageKey) {
    for (const LanguageLocale& entry : kLocales) {
        if (EqualsIgnoreCase(entry.languageKey, languageKey)) return entry.locale;
    }
    return {};
}

}  // namespace tessaro
