/*
 * Tests startup language choice and the language dialog against an in-memory settings store and a
 * fixed main settings document. With nothing stored, a first start picks DEUTSCH and stores it
 * together with LangIndex. A stored language takes its file and helpfile from the matching
 * section, with defaults when the section or key is absent. A store that cannot be opened gives
 * English. The dialog lists only languages whose file exists, and OK writes only a changed choice.
 */
#include "core/text/language_choice.h"

#include <gtest/gtest.h>

#include <set>

namespace tessaro {
namespace {

// The first section, [Varnel], is not a language. ITALIANO has no helpfile, which tests the
// fallback to the bare folder.
const IniDocument kMainSettings = IniDocument::Parse(
    "[Varnel]\nversion=10.7\n"
    "[ENGLISH]\nfile=English.ini\nhelpfile=Help EN.chm\ndispname=English\n"
    "[DEUTSCH]\nfile=Deutsch.ini\nhelpfile=Hilfe DE.chm\ndispname=Deutsch\n"
    "[ITALIANO]\nfile=Italiano.ini\ndispname=Italiano\n");

TEST(StartupLanguage, FirstStartStoresGermanOverEnglish) {
    MemorySettingsStore settings;
    const auto choice = ChooseStartupLanguage(settings, kMainSettings, "/opt/prog");
    EXPECT_TRUE(choice.firstStart);
    EXPECT_EQ(choice.currentLanguageKey, "DEUTSCH");
    EXPECT_EQ(choice.chosenLanguage, "DEUTSCH");
    EXPECT_EQ(choice.languageFileName, "Deutsch.ini");
    // The help path is this fixed name under the folder, not the helpfile from [DEUTSCH].
    EXPECT_EQ(choice.helpFilePath, std::filesystem::path("/opt/prog/Varnel HELP - DEU.chm"));
    EXPECT_EQ(settings.ReadString("Language", ""), "DEUTSCH");
    // 1 is DEUTSCH's place in the dialog list, where ENGLISH is 0.
    EXPECT_EQ(settings.ReadInteger("LangIndex", -1), 1);
}

TEST(StartupLanguage, StoredLanguageNamesFileAndHelp) {
    struct Case {
        std::string stored;
        std::string file;
        std::string help;
    };
    const Case cases[] = {
        {"ENGLISH", "English.ini", "/opt/prog/Help EN.chm"},
        {"deutsch", "Deutsch.ini", "/opt/prog/Hilfe DE.chm"},  // sections are case-insensitive
        {"ITALIANO", "Italiano.ini", "/opt/prog/"},  // no helpfile: the folder alone
        {"KLINGON", "English.ini", "/opt/prog/"},    // no section: the defaults
    };
    for (const auto& c : cases) {
        MemorySettingsStore settings;
        settings.WriteString("Language", c.stored);
        settings.WriteString("LogoImage", "logo.bmp");
        const auto choice = ChooseStartupLanguage(settings, kMainSettings, "/opt/prog");
        EXPECT_FALSE(choice.firstStart);
        // The key keeps the stored spelling ("deutsch"), although the section is found
        // case-insensitively.
        EXPECT_EQ(choice.currentLanguageKey, c.stored);
        EXPECT_EQ(choice.languageFileName, c.file) << c.stored;
        EXPECT_EQ(choice.helpFilePath, std::filesystem::path(c.help)) << c.stored;
        // LogoImage is passed through from the store unchanged.
        EXPECT_EQ(choice.logoImage, "logo.bmp");
    }
}

TEST(StartupLanguage, AKeyThatCannotBeOpenedGivesEnglish) {
    MemorySettingsStore settings;
    // The store now reports that it cannot be opened.
    settings.SetAvailable(false);
    const auto choice = ChooseStartupLanguage(settings, kMainSettings, "/opt/prog");
    EXPECT_EQ(choice.currentLanguageKey, "ENGLISH");
    EXPECT_EQ(choice.languageFileName, "English.ini");
    // Even though English is chosen, the help path is the same fixed .chm name as on a first
    // start.
    EXPECT_EQ(choice.helpFilePath, std::filesystem::path("/opt/prog/Varnel HELP - DEU.chm"));
}

TEST(LanguageDialog, OffersLanguagesWhoseFileExistsAndPreselectsTheStoredIndex) {
    MemorySettingsStore settings;
    settings.WriteInteger("LangIndex", 1);
    // Italiano.ini is not in the set, so ITALIANO is dropped and the two remaining entries keep
    // the main settings' order.
    const std::set<std::string> installed = {"English.ini", "Deutsch.ini"};
    const auto list = AvailableLanguages(kMainSettings, "DEUTSCH", settings,
                                         [&](const std::string& f) { return installed.contains(f); });
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].displayName, "English");
    EXPECT_EQ(list.entries[1].sectionName, "DEUTSCH");
    // The preselection comes from the stored LangIndex 1.
    EXPECT_EQ(list.selectedIndex, 1);
    EXPECT_FALSE(list.currentLanguageMissing);
}

TEST(LanguageDialog, WithoutASectionForTheCurrentLanguageOnlyEnglishRemains) {
    MemorySettingsStore settings;
    const auto list = AvailableLanguages(kMainSettings, "KLINGON", settings,
                                         [](const std::string&) { return true; });
    // The current language has no section, so the flag is set and only ENGLISH is offered,
    // although every file is reported present.
    EXPECT_TRUE(list.currentLanguageMissing);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].sectionName, "ENGLISH");
}

TEST(LanguageDialog, OkStoresOnlyAChangedChoice) {
    MemorySettingsStore settings;
    settings.WriteString("Language", "DEUTSCH");
    settings.WriteInteger("LangIndex", 1);
    const auto list = AvailableLanguages(kMainSettings, "DEUTSCH", settings,
                                         [](const std::string&) { return true; });
    std::string chosen = "DEUTSCH";
    // Index 1 is still DEUTSCH, so nothing is written, the call returns false and chosen stays as
    // it was.
    EXPECT_FALSE(StoreLanguageChoice(settings, list, 1, chosen));
    EXPECT_EQ(chosen, "DEUTSCH");
    EXPECT_TRUE(StoreLanguageChoice(settings, list, 0, chosen));
    EXPECT_EQ(chosen, "ENGLISH");
    EXPECT_EQ(settings.ReadString("Language", ""), "ENGLISH");
    // Choosing index 0 writes both the language name and its index.
    EXPECT_EQ(settings.ReadInteger("LangIndex", -1), 0);
}

}  // namespace
}  // namespace tessaro
