/*
 * Turns section "Language" of a language file into a map keyed by lower-case key, then fills the
 * coded-text array from it once, so CodedText returns a stored string without a lookup. The file
 * constructor indexes before filling, as filling reads the map.
 */
#include "core/text/language_texts.h"

#include <algorithm>

namespace tessaro {
namespace {

constexpr std::string_view kLanguageSection = "Language";
constexpr char kLineBreakMark = static_cast<char>(0xA7);

// A lasting string, so CodedText can hand out a reference even for n outside the table.
const std::string& MissingText() {
    static const std::string missing(LanguageTexts::kMissing);
    return missing;
}

}  // namespace

std::string CodedTextKey(int n) {
    std::string key = "text" + std::to_string(n);
    // Example: 5 gives "text5", 22 gives "text22_B".
    if (n == 20 || n == 22 || n == 23) key += "_B";
    return key;
}

// With no map, every coded text is "**".
LanguageTexts::LanguageTexts() { FillCodedTexts(); }

LanguageTexts::LanguageTexts(IniDocument file) : loaded_(true) {
    IndexTexts(file);
    FillCodedTexts();
}

void LanguageTexts::IndexTexts(const IniDocument& file) {
    const auto* entries = file.Entries(kLanguageSection);
    if (entries == nullptr) return;
    texts_.reserve(entries->size());
    for (const auto& [key, value] : *entries) {
        std::string text = value;
        std::replace(text.begin(), text.end(), kLineBreakMark, '\n');
        texts_.emplace(AsciiLowerCase(key), std::move(text));  // the first of a key wins
    }
}

LanguageTexts LanguageTexts::FromFile(const std::filesystem::path& path) {
    auto file = IniDocument::Load(path);
    return file ? LanguageTexts(std::move(*file)) : LanguageTexts();
}

std::string LanguageTexts::TextOf(std::string_view key) const {
    // Keys are lowered on both sides, so the lookup ignores ASCII case.
    const auto found = texts_.find(AsciiLowerCase(key));
    return found != texts_.end() ? found->second : std::string(kMissing);
}

const std::string& LanguageTexts::CodedText(int n) const {
    if (n < 0 || n >= kCodedTextCount) return MissingText();
    return codedTexts_[static_cast<size_t>(n)];
}

void LanguageTexts::FillCodedTexts() {
    for (int n = 0; n < kCodedTextCount; ++n) codedTexts_[static_cast<size_t>(n)] = TextOf(CodedTextKey(n));
}

}  // namespace tessaro
