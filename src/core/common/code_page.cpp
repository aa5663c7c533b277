/*
 * Converts between the Windows-1252 bytes the program keeps and Unicode. A byte maps to its own
 * code point except in 0x80–0x9F, where a 32-entry table supplies it, and the reverse direction
 * searches that same table. The UTF-8 converters run every character through these two
 * per-character functions.
 */
#include "core/common/code_page.h"

namespace tessaro {
namespace {

// 0x80-0x9F differ from Latin-1.
constexpr char16_t kHighControlRange[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

char32_t Windows1252ToUnicode(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) ? kHighControlRange[byte - 0x80] : byte;
}

char UnicodeToWindows1252(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (int i = 0; i < 32; ++i) {
        // U+FFFD marks the bytes that have no character, so it never maps back to one of them and
        // falls through to "?".
        if (kHighControlRange[i] == code && code != 0xFFFD) return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Each byte of 0x80 or above grows to two or three UTF-8 bytes, so a little room beyond the
    // input size is reserved.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const char32_t code = Windows1252ToUnicode(static_cast<unsigned char>(c));
        // Codes never pass 0xFFFF (plain bytes and a char16_t table), so no four-byte form is
        // needed; byte 0xE9, for example, becomes 0xC3 0xA9.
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

std::string Utf8ToWindows1252(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        // A byte that cannot start a character, or a character cut off by the end.
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            bytes += '?';
            ++i;
            continue;
        }
        // The mask 0x7F >> length keeps only the lead's payload bits: for "é", C3 A9, the lead
        // gives 0x03 and the loop gives (3 << 6) | 0x29 = 0xE9.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) |
                   (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        bytes += UnicodeToWindows1252(code);
        i += static_cast<std::size_t>(length);
    }
    return bytes;
}

}  // namespace tessaro
