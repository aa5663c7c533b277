/*
 * Keeps settings in an INI file, in one section named after the product, with each value stored as
 * text carrying a kind prefix: "s:" for escaped text, "i:" for an integer, "b:" for a boolean.
 * Every read loads the file afresh, and every write loads it, changes one key and saves it whole.
 * If the file cannot be read when the store is built, every call for the rest of the store's life
 * goes to an in-memory store held in held_, and the file is never touched.
 */
#include "platform/file_settings_store.h"

#include <system_error>

#include "core/common/variant.h"
#include "core/text/ini_document.h"

namespace tessaro::platform {
namespace {

std::string SectionName() {
    return std::string("Software\\") + variant::kProductTitle;
}

// Backslash, CR and LF become two-letter escapes, and so does each space or tab in the trailing
// run of whitespace, so that run is kept as visible letters. For example "a b  " becomes "a
// b\s\s". Text made only of spaces and tabs, where find_last_not_of gives npos, has every
// character escaped.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t trailingFrom = text.find_last_not_of(" \t");
    trailingFrom = trailingFrom == std::string::npos ? 0 : trailingFrom + 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (i >= trailingFrom) {
            out += c == ' ' ? "\\s" : "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes Escape. An unknown escape gives its letter, so "\\x" reads as "x", and a lone backslash
// at the very end is kept as it is.
std::string Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 's':
                out += ' ';
                break;
            case 't':
                out += '\t';
                break;
            default:
                out += text[i];
        }
    }
    return out;
}

// A value typed into the file by hand has no kind prefix ("ShowPVCommands=1"); it is kept as
// the text it is (a typed "C:\Daten" has no escapes), which reads as the integer or boolean the
// program asks for when it holds one.
std::optional<SettingsValue> Decode(const std::string& stored) {
    // Fewer than two characters, or no colon in the second place, means a hand-typed value with no
    // prefix.
    if (stored.size() < 2 || stored[1] != ':') return SettingsValue(stored);
    const std::string body = stored.substr(2);
    switch (stored[0]) {
        case 's':
            return SettingsValue(Unescape(body));
        // An "i:" body that is not an integer makes the whole value read as absent, rather than as
        // text.
        case 'i': {
            auto number = IntegerOf(SettingsValue(body));
            if (!number) return std::nullopt;
            return SettingsValue(*number);
        }
        // Any body other than exactly "1", including an empty one, reads as false.
        case 'b':
            return SettingsValue(body == "1");
        // An unknown prefix such as "x:1" keeps the whole stored text, prefix included.
        default:
            return SettingsValue(stored);
    }
}

std::string Encode(const SettingsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return "s:" + Escape(*text);
    if (const auto* number = std::get_if<int32_t>(&value)) return "i:" + std::to_string(*number);
    return std::get<bool>(value) ? "b:1" : "b:0";
}

}  // namespace

// The file is checked only here. A null held_ means the store is backed by the file; otherwise it
// falls back to memory for good, and unreadable_ holds what went wrong.
FileSettingsStore::FileSettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    if (CheckedIniFile checked = LoadCheckedIniFile(file_); !checked.document) {
        unreadable_ = std::move(checked.problem);
        held_ = std::make_unique<MemorySettingsStore>();
    }
}

bool FileSettingsStore::IsAvailable() const {
    if (held_) return true;
    std::error_code error;
    // An existing path counts only when it is a regular file, not a directory.
    if (std::filesystem::exists(file_, error))
        return std::filesystem::is_regular_file(file_, error);
    // A missing file is an empty key as long as it can be created.
    std::filesystem::create_directories(file_.parent_path(), error);
    return std::filesystem::is_directory(file_.parent_path(), error);
}

std::optional<SettingsValue> FileSettingsStore::Read(const std::string& name) const {
    // Reloaded on every call, so values another program has written show up at once. A file that
    // has become unreadable reads as holding no values.
    const auto file = LoadCheckedIniFile(file_).document;
    if (!file) return std::nullopt;
    const auto stored = file->Value(SectionName(), name);
    return stored ? Decode(*stored) : std::nullopt;
}

void FileSettingsStore::Write(const std::string& name, const std::optional<SettingsValue>& value) {
    std::error_code ignored;
    std::filesystem::create_directories(file_.parent_path(), ignored);
    // A file that turned unreadable since the start (another program wrote it) is left alone:
    // a write that fails is dropped, and rewriting would drop every other value with it.
    std::optional<IniDocument> loaded = LoadCheckedIniFile(file_).document;
    // Nothing is written, and no error is reported.
    if (!loaded) return;
    IniDocument& file = *loaded;
    if (value) {
        file.WriteString(SectionName(), name, Encode(*value));
    } else {
        // A nullopt value removes the key, which is how DeleteValue works.
        file.DeleteKey(SectionName(), name);
    }
    (void)file.Save(file_);  // a settings write that fails is dropped
}

// Each public call checks held_ first, so a store that fell back to memory never reaches the file.
bool FileSettingsStore::ValueExists(const std::string& name) const {
    if (held_) return held_->ValueExists(name);
    return Read(name).has_value();
}

std::optional<std::string> FileSettingsStore::ReadString(const std::string& name) const {
    if (held_) return held_->ReadString(name);
    const auto value = Read(name);
    return value ? StringOf(*value) : std::nullopt;
}

std::optional<int32_t> FileSettingsStore::ReadInteger(const std::string& name) const {
    if (held_) return held_->ReadInteger(name);
    const auto value = Read(name);
    return value ? IntegerOf(*value) : std::nullopt;
}

std::optional<bool> FileSettingsStore::ReadBool(const std::string& name) const {
    if (held_) return held_->ReadBool(name);
    const auto value = Read(name);
    return value ? BoolOf(*value) : std::nullopt;
}

void FileSettingsStore::WriteString(const std::string& name, const std::string& value) {
    if (held_) return held_->WriteString(name, value);
    Write(name, SettingsValue(value));
}
void FileSettingsStore::WriteInteger(const std::string& name, int32_t value) {
    if (held_) return held_->WriteInteger(name, value);
    Write(name, SettingsValue(value));
}
void FileSettingsStore::WriteBool(const std::string& name, bool value) {
    if (held_) return held_->WriteBool(name, value);
    Write(name, SettingsValue(value));
}
void FileSettingsStore::DeleteValue(const std::string& name) {
    if (held_) return held_->DeleteValue(name);
    Write(name, std::nullopt);
}

std::unique_ptr<SettingsStore> OpenUserSettings(const std::filesystem::path& settingsFile) {
    return std::make_unique<FileSettingsStore>(settingsFile);
}

}  // namespace tessaro::platform
