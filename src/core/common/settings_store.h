#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "core/common/ascii.h"

namespace tessaro {

// The program keeps all of its settings in one key of named values, as the instruments' other
// tools do on Windows. Every access stands alone (the backend opens its storage afresh), a read
// that fails gives the caller's default, and a write that fails is dropped: settings never stop
// the program.
//
// Value names are case-insensitive. A value has one kind: text (8-bit bytes), integer or boolean.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // False when the key cannot be opened at all (the start-up language choice depends on it).
    virtual bool IsAvailable() const = 0;
    // Why the stored settings were found but could not be read, or an empty string. The store
    // then runs on defaults and leaves what is stored untouched, so the user can still have it.
    virtual std::string Unreadable() const { return {}; }

    virtual bool ValueExists(const std::string& name) const = 0;
    virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
    virtual std::optional<int32_t> ReadInteger(const std::string& name) const = 0;
    virtual std::optional<bool> ReadBool(const std::string& name) const = 0;

    virtual void WriteString(const std::string& name, const std::string& value) = 0;
    virtual void WriteInteger(const std::string& name, int32_t value) = 0;
    virtual void WriteBool(const std::string& name, bool value) = 0;
    virtual void DeleteValue(const std::string& name) = 0;

    std::string ReadString(const std::string& name, const std::string& fallback) const {
        return ReadString(name).value_or(fallback);
    }
    int32_t ReadInteger(const std::string& name, int32_t fallback) const {
        return ReadInteger(name).value_or(fallback);
    }
    bool ReadBool(const std::string& name, bool fallback) const {
        return ReadBool(name).value_or(fallback);
    }
};

// The value a settings backend keeps; shared by the in-memory store and the file store.
using SettingsValue = std::variant<std::string, int32_t, bool>;
using SettingsValues = std::map<std::string, SettingsValue, CaseInsensitiveLess>;

// Reads a typed value out of a stored one. A text that holds a number reads as an integer and
// an integer reads as a boolean, as the registry API the settings come from converts them.
std::optional<std::string> StringOf(const SettingsValue& value);
std::optional<int32_t> IntegerOf(const SettingsValue& value);
std::optional<bool> BoolOf(const SettingsValue& value);

// Settings held in memory: the store of tests and of a profile that must not persist.
class MemorySettingsStore : public SettingsStore {
public:
    bool IsAvailable() const override { return available_; }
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

    // Simulates a key that cannot be opened: reads give nothing, writes are dropped.
    void SetAvailable(bool available) { available_ = available; }
    // Simulates a key that opens for reading but refuses writes.
    void SetWritable(bool writable) { writable_ = writable; }
    const SettingsValues& Values() const { return values_; }

private:
    void Store(const std::string& name, SettingsValue value);

    SettingsValues values_;
    bool available_ = true;
    bool writable_ = true;
};

}  // namespace tessaro
