#pragma once

#include <filesystem>
#include <memory>

#include "core/common/settings_store.h"

namespace tessaro::platform {

// The settings key kept as an INI file (the Linux form of the per-user registry key). Every
// access reads the file afresh and every write rewrites it atomically, so two running programs
// see each other's writes and a crash never leaves half a file. Each value carries its kind:
// "s:" text, "i:" integer, "b:" boolean; text bytes are kept as they are apart from escaped
// backslashes, line breaks and trailing blanks.
//
// A file that is there but cannot be read or understood is never written over: the store then
// keeps the settings of this run in memory, and the file stays as the user had it.
class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path file);

    bool IsAvailable() const override;
    std::string Unreadable() const override { return unreadable_; }
    bool ValueExists(const std::string& name) const override;
    std::optional<std::string> ReadString(const std::string& name) const override;
    std::optional<int32_t> ReadInteger(const std::string& name) const override;
    std::optional<bool> ReadBool(const std::string& name) const override;
    void WriteString(const std::string& name, const std::string& value) override;
    void WriteInteger(const std::string& name, int32_t value) override;
    void WriteBool(const std::string& name, bool value) override;
    void DeleteValue(const std::string& name) override;

    using SettingsStore::ReadBool;
    using SettingsStore::ReadInteger;
    using SettingsStore::ReadString;

    const std::filesystem::path& File() const { return file_; }

private:
    std::optional<SettingsValue> Read(const std::string& name) const;
    void Write(const std::string& name, const std::optional<SettingsValue>& value);

    std::filesystem::path file_;
    std::string unreadable_;
    std::unique_ptr<MemorySettingsStore> held_;  // this run's settings while the file is unreadable
};

// The store the program uses on this system: the registry key on Windows (not built here yet),
// the INI file elsewhere.
std::unique_ptr<SettingsStore> OpenUserSettings(const std::filesystem::path& settingsFile);

}  // namespace tessaro::platform
