/*
 * Settles the start-up language from the settings store and the main settings file, lists the
 * languages the dialog offers, and stores the dialog's choice. The store holds both the chosen
 * section name and its position in the list AvailableLanguages builds, so that position only means
 * something against the same filtered list.
 */
#include "core/text/language_choice.h"

#include "core/common/variant.h"

namespace tessaro {
namespace {

constexpr const char* kLanguageValue = "Language";
constexpr const char* kLangIndexValue = "LangIndex";

}  // namespace

StartupLanguage ChooseStartupLanguage(SettingsStore& settings, const IniDocument& mainSettings,
                                      const std::filesystem::path& programFolder) {
    StartupLanguage result;
    // Nothing is read from a store that cannot be opened; that case then runs the first-start
    // path.
    const auto stored = settings.IsAvailable() ? settings.ReadString(kLanguageValue) : std::nullopt;
    if (stored) {
        result.currentLanguageKey = *stored;
        result.languageFileName = mainSettings.ReadString(*stored, "file", "English.ini");
        // A section without "helpfile" leaves the help file name empty.
        result.helpFilePath = programFolder / mainSettings.ReadString(*stored, "helpfile", "");
    } else {
        // The first start stores English and then German over it; German is the first
        // language of the installations the program is made for.
        settings.WriteString(kLanguageValue, "ENGLISH");
        // The English values are written before availability is asked again; only an available
        // store gets the German values over them.
        settings.WriteInteger(kLangIndexValue, 0);
        if (settings.IsAvailable()) {
            settings.WriteString(kLanguageValue, "DEUTSCH");
            settings.WriteInteger(kLangIndexValue, 1);
            result.currentLanguageKey = "DEUTSCH";
            result.languageFileName = mainSettings.ReadString("DEUTSCH", "file", "Deutsch.ini");
            result.firstStart = true;
        } else {
            result.currentLanguageKey = "ENGLISH";
            result.languageFileName = mainSettings.ReadString("ENGLISH", "file", "English.ini");
        }
        // The first start takes the build's default help file, not a section's "helpfile" value.
        result.helpFilePath = programFolder / variant::kDefaultHelpFile;
    }
    if (settings.IsAvailable()) {
        result.logoImageZ = settings.ReadString("LogoImage_Z", "");
        result.logoImage = settings.ReadString("LogoImage", "");
    }
    // The next start's language begins as this one; only StoreLanguageChoice changes it.
    result.chosenLanguage = result.currentLanguageKey;
    return result;
}

LanguageList AvailableLanguages(const IniDocument& mainSettings, const std::string& currentKey,
                                const SettingsStore& settings,
                                const std::function<bool(const std::string& fileName)>& fileExists) {
    LanguageList list;
    if (mainSettings.HasSection(currentKey)) {
        auto sections = mainSettings.SectionNames();
        // The first section of the file holds no language.
        for (size_t i = 1; i < sections.size(); ++i) {
            const std::string file = mainSettings.ReadString(sections[i], "file", "");
            // A language without a "file" value, or whose file is missing, is left out, so
            // positions in the list can differ from section order.
            if (file.empty() || !fileExists(file)) continue;
            list.entries.push_back(
                {sections[i], mainSettings.ReadString(sections[i], "dispname", sections[i])});
        }
        const int stored = settings.ReadInteger(kLangIndexValue, 0);
        // A stored position outside the list, for example 5 with three languages, selects the
        // first entry.
        list.selectedIndex =
            (stored >= 0 && stored < static_cast<int>(list.entries.size())) ? stored : 0;
    } else {
        list.currentLanguageMissing = true;
        list.entries.push_back({"ENGLISH", "English"});
        list.selectedIndex = 0;
    }
    return list;
}

bool StoreLanguageChoice(SettingsStore& settings, const LanguageList& list, int selectedIndex,
                         std::string& chosenLanguage) {
    if (selectedIndex < 0 || selectedIndex >= static_cast<int>(list.entries.size())) return false;
    // The choice counts as unchanged only when the stored position equals it and really exists:
    // with nothing stored, ReadInteger's fallback 0 would otherwise make choosing the first entry
    // look unchanged.
    if (selectedIndex == settings.ReadInteger(kLangIndexValue, 0) &&
        settings.ValueExists(kLangIndexValue)) {
        return false;
    }
    const std::string& section = list.entries[static_cast<size_t>(selectedIndex)].sectionName;
    settings.WriteInteger(kLangIndexValue, selectedIndex);
    settings.WriteString(kLanguageValue, section);
    // The caller's chosenLanguage is changed only on this path.
    chosenLanguage = section;
    return true;
}

}  // namespace tessaro
