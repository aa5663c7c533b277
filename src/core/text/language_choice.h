#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/common/settings_store.h"
#include "core/text/ini_document.h"

namespace tessaro {

// What start-up decides about the language before any window shows a text.
struct StartupLanguage {
    std::string currentLanguageKey;  // section of the main settings file, e.g. "ENGLISH"
    std::string chosenLanguage;      // the language of the next start; the dialog changes it
    std::string languageFileName;    // relative to the program folder
    std::filesystem::path helpFilePath;
    std::string logoImage;
    std::string logoImageZ;
    bool firstStart = false;
};

// Reads the stored language and help file from the settings and the main settings file. The
// first start (no "Language" value) stores English and then German, so German wins; a settings
// key that cannot be opened gives English.
StartupLanguage ChooseStartupLanguage(SettingsStore& settings, const IniDocument& mainSettings,
                                      const std::filesystem::path& programFolder);

// The language dialog's list: the languages of the main settings file whose language file
// exists. When the main settings file has no section for the current language, only English
// is offered and the dialog says so ("msgLangError_30").
struct LanguageEntry {
    std::string sectionName;
    std::string displayName;
};
struct LanguageList {
    std::vector<LanguageEntry> entries;
    bool currentLanguageMissing = false;
    int selectedIndex = 0;
};
LanguageList AvailableLanguages(const IniDocument& mainSettings, const std::string& currentKey,
                                const SettingsStore& settings,
                                const std::function<bool(const std::string& fileName)>& fileExists);

// The dialog's OK: stores the newly selected language for the next start. Returns true when
// the choice changed (the dialog then tells the user it applies at the next start).
bool StoreLanguageChoice(SettingsStore& settings, const LanguageList& list, int selectedIndex,
                         std::string& chosenLanguage);

}  // namespace tessaro
