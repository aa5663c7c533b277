#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/settings_store.h"
#include "core/structure/item_types.h"
#include "core/structure/text_lookup.h"
#include "core/text/ini_document.h"

namespace tessaro {

// The names of the item types Object to String: per type a list of usable names, kept as the
// key names of a section of the names file, and the chosen default, kept in the settings under
// the section's name. New items are named after the default (DefaultItemName).
class StructureNames {
public:
    // Opens the names file as the program does at start: a missing file starts empty; each
    // type's list gets the current language's default name (upper case) at its front when it
    // lacks it, and the file is written back when that changed anything; each type without a
    // stored default gets the language's default name. Then lists and defaults are loaded.
    //
    // A names file that is there but cannot be read or understood is never written: this run
    // takes its lists from `installedFile` (the template the user's file was made from) and
    // keeps every change in memory; Unreadable() says why.
    static StructureNames Open(const std::filesystem::path& namesFile, SettingsStore& settings,
                               const TextLookup& texts,
                               const std::filesystem::path& installedFile = {});

    // Reloads the lists from the file and the defaults from the settings (showing the dialog,
    // or its Cancel).
    void Reload(const SettingsStore& settings);

    const std::string& DefaultNameOf(int32_t type) const;
    const std::vector<std::string>& NameListOf(int32_t type) const;
    // A value list of the settings boxes ("PHASE", "CROSS_SECTION", ...), read from the file.
    std::vector<std::string> ValueListOf(std::string_view section) const;

    // Dialog editing: the box text of a type.
    void SetDefaultName(int32_t type, std::string name);
    // Add Name is possible when the list is not empty and holds no entry equal to the text
    // (letter case aside: the file keeps only the first of two such names).
    bool CanAddName(int32_t type, std::string_view text) const;
    // Add Name: the type's current text goes to the front of its list. A name the names file
    // cannot give back as it was typed is refused: the language key of the message that says
    // so, or an empty string when the name was added (or there was nothing to add).
    std::string_view AddName(int32_t type);
    // The language key of the message refusing the name for the names file, or an empty string.
    // A list entry is a key of the file: "=" would cut it, a leading "[" or ";" would turn its
    // line into a section or a comment, and blanks around it or a line break would not survive.
    static std::string_view UnstorableNameKey(std::string_view name);
    // Default Names: every box shows the upper-case default name of the language.
    void ResetToLanguageDefaults(const TextLookup& texts);

    // OK: writes every list into the file and every default into the settings. Returns an
    // empty string on success, otherwise what went wrong with the file.
    std::string Store(SettingsStore& settings);
    // Makes name the type's default and stores the defaults (a name chosen in the settings
    // panel names the next new item of the type).
    void SelectDefaultName(int32_t type, const std::string& name, SettingsStore& settings);

    const std::filesystem::path& FilePath() const { return path_; }
    // Why the names file could not be read at the start, or an empty string.
    const std::string& Unreadable() const { return unreadable_; }

private:
    static constexpr size_t kTypeCount = kLastNamedType - kFirstNamedType + 1;
    static size_t Slot(int32_t type);
    void StoreDefaults(SettingsStore& settings) const;

    std::filesystem::path path_;
    std::string unreadable_;
    IniDocument file_;
    std::array<std::vector<std::string>, kTypeCount> lists_;
    std::array<std::string, kTypeCount> defaults_;
};

// Writes an empty default for every type, so that the next start writes the defaults of the
// newly chosen language.
void ClearDefaultNames(SettingsStore& settings);

// The upper-case default name of a type in the current language (the file's form).
std::string LanguageDefaultName(int32_t type, const TextLookup& texts);

// The installation names of the DE report: 22 connection names and 25 location names. Until
// they are stored once they are the language's defaults (rows 1-19).
class InstallationNames {
public:
    static constexpr int kRows = 25;
    static constexpr int kConnectionRows = 22;
    static constexpr int kLocationRows = 25;
    static constexpr int kDefaultRows = 19;

    // As the dialog is created: stored values when "Connect_1" exists, else language defaults.
    void Load(const SettingsStore& settings, const TextLookup& texts);
    // Load Originals: rows 1-19 from the language; other rows keep their text.
    void LoadOriginals(const TextLookup& texts);
    // Cancel: the stored values (only those that exist replace the cells).
    void Reload(const SettingsStore& settings);
    // OK: every cell, empty ones as empty strings.
    void Store(SettingsStore& settings) const;

    // Rows count from 1, as the grid shows them; out-of-range rows read empty.
    const std::string& Connection(int row) const;
    const std::string& Location(int row) const;
    void SetConnection(int row, std::string text);
    void SetLocation(int row, std::string text);

    const std::vector<std::string>& Connections() const { return connections_; }
    const std::vector<std::string>& Locations() const { return locations_; }

    static std::string ConnectionSettingName(int row);  // "Connect_" + row index 0-21
    static std::string LocationSettingName(int row);    // "Location_" + row index 0-24
    static std::string ConnectionLanguageKey(int row);  // "Connect_" + row 1-19
    static std::string LocationLanguageKey(int row);    // "Location_" + row 1-19

private:
    std::vector<std::string> connections_ = std::vector<std::string>(kConnectionRows);
    std::vector<std::string> locations_ = std::vector<std::string>(kLocationRows);
};

}  // namespace tessaro
