/*
 * Copies texts with their ASCII letters folded, compares and orders texts regardless of that case,
 * and trims whitespace from both ends. Every fold goes through the header's per-byte AsciiUpper or
 * AsciiLower, so bytes above 0x7F pass unchanged.
 */
#include "core/common/ascii.h"

#include <algorithm>

namespace tessaro {

std::string AsciiUpperCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiUpper);
    return result;
}

std::string AsciiLowerCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
    return result;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Only space, tab, CR and LF count, and the result views the caller's bytes, so it lives only as
// long as they do.
std::string_view TrimSpaces(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    // Bytes compare as unsigned after folding, so "a" sorts before "_x" ('A' 0x41 < '_' 0x5F), and
    // bytes above 0x7F sort after all ASCII.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiUpper(x)) < static_cast<unsigned char>(AsciiUpper(y));
    });
}

}  // namespace tessaro
