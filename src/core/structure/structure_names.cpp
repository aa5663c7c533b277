/*
 * Keeps, for each item type, a list of names and a chosen default name. The list is the key names
 * of one section of an INI names file. The default is held in the settings under that section's
 * name. Open loads the file, or the installed template when the file cannot be read, cleans each
 * section and seeds it with the language default. It then seeds missing defaults in the settings
 * and calls Reload to fill lists_ and defaults_. Dialog edits change only these arrays until Store
 * or StoreDefaults writes them, and a file that was unreadable at Open is never saved.
 * InstallationNames keeps the connection and location texts in the settings, mapping one-based
 * grid rows to zero-based setting names.
 */
#include "core/structure/structure_names.h"

#include <algorithm>

#include "core/common/ascii.h"

namespace tessaro {
namespace {

// The pointer is dereferenced directly, so type must be one FindItemType knows; every caller here
// passes a type from kFirstNamedType to kLastNamedType.
const ItemTypeInfo& NamedType(int32_t type) {
    return *FindItemType(type);
}

std::vector<std::string> KeysOf(const IniDocument& file, std::string_view section) {
    return file.KeyNames(section);
}

// Case-insensitive membership test; an empty list gives false.
bool ContainsIgnoreCase(const std::vector<std::string>& list, std::string_view text) {
    return std::any_of(list.begin(), list.end(),
                       [text](const std::string& entry) { return EqualsIgnoreCase(entry, text); });
}

// "**" is what a missing language text reads as; stored as a name it is a leftover of a start
// without the language file and names nothing.
bool IsMissingText(std::string_view text) {
    return text == LanguageTexts::kMissing;
}

}  // namespace

// Maps a named type to its array index, kFirstNamedType giving 0; any other type gives kTypeCount,
// which the accessors treat as having no slot.
size_t StructureNames::Slot(int32_t type) {
    if (type < kFirstNamedType || type > kLastNamedType) return kTypeCount;
    return static_cast<size_t>(type - kFirstNamedType);
}

// Returns empty when the type is unknown, has no default key, or the language lacks the text;
// otherwise returns the text in ASCII upper case, the form the lists keep.
std::string LanguageDefaultName(int32_t type, const TextLookup& texts) {
    const ItemTypeInfo* info = FindItemType(type);
    if (info == nullptr || info->defaultNameKey.empty()) return {};
    const std::string text = texts(info->defaultNameKey);
    return IsMissingText(text) ? std::string() : AsciiUpperCase(text);
}

StructureNames StructureNames::Open(const std::filesystem::path& namesFile, SettingsStore& settings,
                                    const TextLookup& texts,
                                    const std::filesystem::path& installedFile) {
    StructureNames names;
    names.path_ = namesFile;
    // A readable file's document is used; otherwise the reason goes into unreadable_, which later
    // blocks every save to path_ and every reread of it.
    if (CheckedIniFile checked = LoadCheckedIniFile(namesFile); checked.document) {
        names.file_ = std::move(*checked.document);
    } else {
        names.unreadable_ = std::move(checked.problem);
        // With no template path the lists start empty; a template that fails to load also gives an
        // empty document.
        if (!installedFile.empty())
            names.file_ = LoadCheckedIniFile(installedFile).document.value_or(IniDocument());
    }

    bool fileChanged = false;
    // Each section is rewritten only when the language default must be added or a leftover entry
    // dropped. For example, keys {"**", "PUMP"} with default "MOTOR" become {"MOTOR", "PUMP"},
    // while keys {"motor", "PUMP"} stay as they are.
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        const std::string_view section = NamedType(type).namesSection;
        const std::string languageDefault = LanguageDefaultName(type, texts);
        std::vector<std::string> keys = KeysOf(names.file_, section);
        // The leftover test runs before the erase, because afterwards the keys no longer show
        // whether the section needs rewriting.
        const bool leftover = std::any_of(keys.begin(), keys.end(), IsMissingText);
        std::erase_if(keys, IsMissingText);
        const bool addDefault =
            !languageDefault.empty() && !ContainsIgnoreCase(keys, languageDefault);
        if (!addDefault && !leftover) continue;
        std::vector<IniDocument::Entry> entries;
        // The default goes first, ahead of the remaining keys in their file order.
        if (addDefault) entries.emplace_back(languageDefault, "");
        for (std::string& key : keys)
            entries.emplace_back(std::move(key), "");
        names.file_.ReplaceSection(section, entries);
        fileChanged = true;
    }
    // A read-only file still gives the lists.
    if (fileChanged && names.unreadable_.empty()) names.file_.Save(namesFile);

    // Seeds each stored default that is empty or a leftover with the language text as returned,
    // without the upper-casing LanguageDefaultName applies; when the language also lacks the text,
    // the setting is left untouched.
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        const std::string valueName(NamedType(type).namesSection);
        const std::string stored = settings.ReadString(valueName, "");
        const std::string languageName = texts(NamedType(type).defaultNameKey);
        if ((stored.empty() || IsMissingText(stored)) && !IsMissingText(languageName)) {
            settings.WriteString(valueName, languageName);
        }
    }
    // Reload rereads the file just saved, or keeps the in-memory document when the file was
    // unreadable.
    names.Reload(settings);
    return names;
}

void StructureNames::Reload(const SettingsStore& settings) {
    // The document is replaced only when the file was readable at Open and rereads now; a failed
    // reread keeps the last document.
    if (unreadable_.empty()) {
        if (auto reread = LoadCheckedIniFile(path_).document) file_ = std::move(*reread);
    }
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        const std::string section(NamedType(type).namesSection);
        lists_[Slot(type)] = KeysOf(file_, section);
        std::string stored = settings.ReadString(section, "");
        // A stored default equal to the missing-text marker becomes empty, so no item is named
        // after it.
        defaults_[Slot(type)] = IsMissingText(stored) ? std::string() : std::move(stored);
    }
}

const std::string& StructureNames::DefaultNameOf(int32_t type) const {
    static const std::string kNone;
    const size_t slot = Slot(type);
    // Out-of-range types get a shared static empty string, so the returned reference stays valid.
    return slot < kTypeCount ? defaults_[slot] : kNone;
}

const std::vector<std::string>& StructureNames::NameListOf(int32_t type) const {
    static const std::vector<std::string> kNone;
    const size_t slot = Slot(type);
    return slot < kTypeCount ? lists_[slot] : kNone;
}

std::vector<std::string> StructureNames::ValueListOf(std::string_view section) const {
    // Reads from the in-memory document, so it reflects the last Open or Reload and not names
    // added only to lists_.
    return KeysOf(file_, section);
}

void StructureNames::SetDefaultName(int32_t type, std::string name) {
    const size_t slot = Slot(type);
    // Only the in-memory default changes; Store or StoreDefaults writes it.
    if (slot < kTypeCount) defaults_[slot] = std::move(name);
}

bool StructureNames::CanAddName(int32_t type, std::string_view text) const {
    const std::vector<std::string>& list = NameListOf(type);
    // An empty list, which is also what an out-of-range type yields, never accepts a name.
    if (list.empty()) return false;
    return !ContainsIgnoreCase(list, text);
}

std::string_view StructureNames::UnstorableNameKey(std::string_view name) {
    // For example, "PUMP 1" passes, while " PUMP", "A=B" and ";X" are refused. The empty check
    // comes first, so front() is never read on an empty name.
    const bool unfit = name.empty() || name.find_first_of("=\r\n") != std::string_view::npos ||
                       name != TrimSpaces(name) || name.front() == '[' || name.front() == ';';
    return unfit ? LanguageKey("msgNameNotStorable_35") : std::string_view();
}

std::string_view StructureNames::AddName(int32_t type) {
    const size_t slot = Slot(type);
    // A type out of range, an empty list, or a name already present (letter case aside) adds
    // nothing and returns the empty key, the same result as a successful add.
    if (slot >= kTypeCount || !CanAddName(type, defaults_[slot])) return {};
    if (const std::string_view refusal = UnstorableNameKey(defaults_[slot]); !refusal.empty())
        return refusal;
    // Only lists_ changes here; the file gets the name when Store runs.
    lists_[slot].insert(lists_[slot].begin(), defaults_[slot]);
    return {};
}

void StructureNames::ResetToLanguageDefaults(const TextLookup& texts) {
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        defaults_[Slot(type)] = LanguageDefaultName(type, texts);
    }
}

void StructureNames::StoreDefaults(SettingsStore& settings) const {
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        settings.WriteString(std::string(NamedType(type).namesSection), defaults_[Slot(type)]);
    }
}

// Rebuilds every section from lists_ in list order with empty values. Defaults go to the settings
// even when the file is not saved. The returned text is Save's result, or the fixed message for a
// file that was unreadable.
std::string StructureNames::Store(SettingsStore& settings) {
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        std::vector<IniDocument::Entry> entries;
        for (const std::string& name : lists_[Slot(type)])
            entries.emplace_back(name, "");
        file_.ReplaceSection(NamedType(type).namesSection, entries);
    }
    const std::string error =
        unreadable_.empty()
            ? file_.Save(path_)
            : "The names file could not be read at the start and is kept as it was.";
    StoreDefaults(settings);
    return error;
}

void StructureNames::SelectDefaultName(int32_t type, const std::string& name,
                                       SettingsStore& settings) {
    SetDefaultName(type, name);
    StoreDefaults(settings);
}

// Open treats empty values as unset, so its seeding loop fills them with the texts of the newly
// chosen language.
void ClearDefaultNames(SettingsStore& settings) {
    for (int32_t type = kFirstNamedType; type <= kLastNamedType; ++type) {
        settings.WriteString(std::string(NamedType(type).namesSection), "");
    }
}

// Setting names are zero-based: row 1 is "Connect_0" and row 22 is "Connect_21".
std::string InstallationNames::ConnectionSettingName(int row) {
    return "Connect_" + std::to_string(row - 1);
}
std::string InstallationNames::LocationSettingName(int row) {
    return "Location_" + std::to_string(row - 1);
}
// Language keys keep the row number: row 1 is "Connect_1".
std::string InstallationNames::ConnectionLanguageKey(int row) {
    return "Connect_" + std::to_string(row);
}
std::string InstallationNames::LocationLanguageKey(int row) {
    return "Location_" + std::to_string(row);
}

void InstallationNames::Load(const SettingsStore& settings, const TextLookup& texts) {
    // The tested name is the setting of row 2 (ConnectionSettingName(2)). When it is absent, rows
    // 1 to kDefaultRows come from the language and the other rows keep their current text.
    if (settings.ValueExists("Connect_1")) {
        Reload(settings);
    } else {
        LoadOriginals(texts);
    }
}

void InstallationNames::LoadOriginals(const TextLookup& texts) {
    // kDefaultRows (19) is below both row counts, so row - 1 stays inside both vectors.
    for (int row = 1; row <= kDefaultRows; ++row) {
        connections_[row - 1] = texts(ConnectionLanguageKey(row));
        locations_[row - 1] = texts(LocationLanguageKey(row));
    }
}

void InstallationNames::Reload(const SettingsStore& settings) {
    for (int row = 1; row <= kConnectionRows; ++row) {
        // A missing setting leaves its cell as it is, so a Cancel before any store keeps the
        // language texts.
        if (auto value = settings.ReadString(ConnectionSettingName(row)))
            connections_[row - 1] = *value;
    }
    for (int row = 1; row <= kLocationRows; ++row) {
        if (auto value = settings.ReadString(LocationSettingName(row)))
            locations_[row - 1] = *value;
    }
}

// Writes all 22 connection cells and all 25 location cells, so the next Load finds stored values.
void InstallationNames::Store(SettingsStore& settings) const {
    for (int row = 1; row <= kConnectionRows; ++row) {
        settings.WriteString(ConnectionSettingName(row), connections_[row - 1]);
    }
    for (int row = 1; row <= kLocationRows; ++row) {
        settings.WriteString(LocationSettingName(row), locations_[row - 1]);
    }
}

const std::string& InstallationNames::Connection(int row) const {
    static const std::string kNone;
    // Row 0, negative rows and rows past the count return a shared static empty string.
    return row >= 1 && row <= kConnectionRows ? connections_[row - 1] : kNone;
}

const std::string& InstallationNames::Location(int row) const {
    static const std::string kNone;
    return row >= 1 && row <= kLocationRows ? locations_[row - 1] : kNone;
}

void InstallationNames::SetConnection(int row, std::string text) {
    // Out-of-range rows are ignored.
    if (row >= 1 && row <= kConnectionRows) connections_[row - 1] = std::move(text);
}

void InstallationNames::SetLocation(int row, std::string text) {
    if (row >= 1 && row <= kLocationRows) locations_[row - 1] = std::move(text);
}

}  // namespace tessaro
