/*
 * Formats and parses doubles with std::to_chars and std::from_chars, which never consult the
 * locale. A conversion that fails gives an empty text or nothing.
 */
#include "core/common/number_text.h"

#include <charconv>
#include <cmath>

namespace tessaro {
namespace {

// Large enough for any double in fixed form with the decimals asked for here.
constexpr size_t kFixedRoom = 400;

}  // namespace

std::string GeneralNumberText(double value, int significantDigits) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            std::chars_format::general, significantDigits);
    if (error != std::errc()) return std::string();
    return std::string(buffer, end);
}

std::string FixedNumberText(double value, int decimals) {
    // The buffer grows with the decimals asked for and is cut back to what was written, so 3.14159
    // with 2 decimals becomes "3.14".
    std::string text(kFixedRoom + static_cast<size_t>(decimals), '\0');
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc()) return std::string();
    text.resize(static_cast<size_t>(end - text.data()));
    return text;
}

std::optional<double> LeadingNumber(std::string_view text) {
    const char* begin = text.data();
    const char* const last = text.data() + text.size();
    // from_chars rejects a leading "+", so one is skipped here. Spaces are not skipped, so " 5"
    // gives nothing, while "12.5kg" gives 12.5.
    if (begin != last && *begin == '+') ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, last, value, std::chars_format::general);
    if (error != std::errc() || stop == begin) return std::nullopt;
    return value;
}

}  // namespace tessaro
