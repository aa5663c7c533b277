#include "cli/cli_support.h"

#include "platform/paths.h"

namespace tessaro::cli {

const LanguageTexts& CliTexts() {
    static const LanguageTexts texts =
        LanguageTexts::FromFile(platform::DiscoverPaths().programFolder / "English.ini");
    return texts;
}

std::string ToUtf8(const std::string& bytes) {
    // Windows-1252 0x80-0x9F; 0 marks the bytes the code page leaves undefined.
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        char32_t code = byte;
        if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) code = kHigh[byte - 0x80];
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

void CliLinkFeedback::Message(std::string_view textKey, std::string_view suffix) {
    silent_ = false;
    err_ << "tessaro-cli: " << ToUtf8(CliTexts().TextOf(textKey)) << suffix;
    if (textKey == "msgNotAvailPort_35" && !port_.Error().empty()) err_ << " (" << port_.Error() << ")";
    err_ << "\n";
}

void CliLinkFeedback::PlainMessage(const std::string& text) {
    silent_ = false;
    err_ << "tessaro-cli: " << ToUtf8(text) << "\n";
}

}  // namespace tessaro::cli
