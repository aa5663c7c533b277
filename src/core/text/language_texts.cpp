#include "core/text/language_texts.h"

#include <algorithm>

namespace tessaro {
namespace {

constexpr std::string_view kLanguageSection = "Language";
constexpr char kLineBreakMark = static_cast<char>(0xA7);

const std::string& MissingText() {
    static const std::string missing(LanguageTexts::kMissing);
    return missing;
}

}  // namespace

std::string CodedTextKey(int n) {
    std::string key = "text" + std::to_string(n);
    if (n == 20 || n == 22 || n == 23) key += "_B";
    return key;
}

LanguageTexts::LanguageTexts() { FillCodedTexts(); }

LanguageTexts::LanguageTexts(IniDocument file) : file_(std::move(file)), loaded_(true) {
    FillCodedTexts();
}

LanguageTexts LanguageTexts::FromFile(const std::filesystem::path& path) {
    auto file = IniDocument::Load(path);
    return file ? LanguageTexts(std::move(*file)) : LanguageTexts();
}

std::string LanguageTexts::TextOf(std::string_view key) const {
    std::string text = file_.ReadString(kLanguageSection, key, kMissing);
    std::replace(text.begin(), text.end(), kLineBreakMark, '\n');
    return text;
}

const std::string& LanguageTexts::CodedText(int n) const {
    if (n < 0 || n >= kCodedTextCount) return MissingText();
    return codedTexts_[static_cast<size_t>(n)];
}

void LanguageTexts::FillCodedTexts() {
    for (int n = 0; n < kCodedTextCount; ++n) codedTexts_[static_cast<size_t>(n)] = TextOf(CodedTextKey(n));
}

}  // namespace tessaro
