/*
 * Reads settings values as text, integer or flag, converting between the variant's alternatives,
 * and keeps them in an in-memory map. The available_ flag gates every read and write. The
 * writable_ flag also gates writes and deletes, which are silently dropped when it is off.
 */
#include "core/common/settings_store.h"

#include <charconv>

namespace tessaro {

std::optional<std::string> StringOf(const SettingsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    // A flag has no text form and gives nothing.
    return std::nullopt;
}

std::optional<int32_t> IntegerOf(const SettingsValue& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return *number;
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1 : 0;
    const auto& text = std::get<std::string>(value);
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text must be a decimal int32: "-7" gives -7, while "+5", " 5", "12x", the empty
    // text and values past int32 give nothing.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return parsed;
}

std::optional<bool> BoolOf(const SettingsValue& value) {
    if (const auto* flag = std::get_if<bool>(&value)) return *flag;
    // Any nonzero number, whether stored as an integer or as text, is true; text such as "yes"
    // gives nothing.
    if (const auto number = IntegerOf(value)) return *number != 0;
    return std::nullopt;
}

bool MemorySettingsStore::ValueExists(const std::string& name) const {
    return available_ && values_.contains(name);
}

std::optional<std::string> MemorySettingsStore::ReadString(const std::string& name) const {
    if (!available_) return std::nullopt;
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : StringOf(it->second);
}

std::optional<int32_t> MemorySettingsStore::ReadInteger(const std::string& name) const {
    if (!available_) return std::nullopt;
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : IntegerOf(it->second);
}

std::optional<bool> MemorySettingsStore::ReadBool(const std::string& name) const {
    if (!available_) return std::nullopt;
    const auto it = values_.find(name);
    return it == values_.end() ? std::nullopt : BoolOf(it->second);
}

void MemorySettingsStore::WriteString(const std::string& name, const std::string& value) {
    Store(name, value);
}
void MemorySettingsStore::WriteInteger(const std::string& name, int32_t value) { Store(name, value); }
void MemorySettingsStore::WriteBool(const std::string& name, bool value) { Store(name, value); }

void MemorySettingsStore::DeleteValue(const std::string& name) {
    if (available_ && writable_) values_.erase(name);
}

void MemorySettingsStore::Store(const std::string& name, SettingsValue value) {
    if (!available_ || !writable_) return;
    // A new value replaces the old one whatever its alternative, so a name written as text reads
    // back as an integer only if the text parses.
    values_.insert_or_assign(name, std::move(value));
}

}  // namespace tessaro
