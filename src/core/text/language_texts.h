#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/text/ini_document.h"

namespace tessaro {

// The texts of the active language. Every user-visible text is looked up by key in section
// "Language" of the language file; a missing key (or an unreadable file) shows as "**".
// The file is read once when the program starts, so a changed file is seen at the next start.
class LanguageTexts {
public:
    static constexpr int kCodedTextCount = 601;  // "text0" to "text600"
    static constexpr std::string_view kMissing = "**";

    LanguageTexts();
    explicit LanguageTexts(IniDocument file);
    // An unreadable file gives texts that are all "**".
    static LanguageTexts FromFile(const std::filesystem::path& path);

    bool IsLoaded() const { return loaded_; }

    // The text of the key; the byte 0xA7 stands for a line break and becomes a line feed.
    std::string TextOf(std::string_view key) const;
    // Entry n of the coded-text table; entries 20, 22 and 23 come from their "_B" keys.
    // Outside 0 to 600 the text is "**".
    const std::string& CodedText(int n) const;

private:
    void IndexTexts(const IniDocument& file);
    void FillCodedTexts();

    bool loaded_ = false;
    // The section's texts by lower-case key, line breaks already in place: the result table
    // looks up a text for nearly every line it makes, and the file's own index compares keys
    // without regard to case, letter by letter.
    std::unordered_map<std::string, std::string> texts_;
    std::array<std::string, kCodedTextCount> codedTexts_;
};

// Marks a language key that a table holds rather than a TextOf call, so that the test that
// checks every used key against the language files finds it.
constexpr std::string_view LanguageKey(std::string_view key) { return key; }

// The key of coded text n as the table is filled from the language file.
std::string CodedTextKey(int n);

}  // namespace tessaro
