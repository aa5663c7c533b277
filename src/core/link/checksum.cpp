/*
 * Computes the CRC-16/X-25 of a line with a 256-entry table built at compile time, and formats and
 * checks the ";!" check suffix that carries it. CheckSuffixOf appends the CRC of the given text as
 * four upper-case hex digits. VerifyCheckSuffix finds the last ";!", reads the digits after it
 * with HexToInt and compares them with the CRC of everything before the mark.
 */
#include "core/link/checksum.h"

#include <array>

namespace tessaro {
namespace {

// Each entry is the remainder left after shifting that byte's eight bits through the reflected
// polynomial, so Crc16X25 can process a whole byte per step instead of a bit.
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint16_t crc = static_cast<uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
        }
        table[byte] = crc;
    }
    return table;
}

constexpr auto kTable = MakeTable();

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

uint16_t Crc16X25(std::string_view text) {
    uint16_t crc = 0xFFFF;
    for (const char c : text) {
        // Reflected update: the low byte of the running CRC XOR the input byte picks the table
        // entry, and shifting right by 8 drops the byte just processed.
        crc = static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ static_cast<uint8_t>(c)) & 0xFF]);
    }
    return static_cast<uint16_t>(crc ^ 0xFFFF);
}

std::string Hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    // Only one-digit results are padded: 10 gives "A" and then "0A", while 300 keeps its three
    // digits "12C".
    if (digits.size() == 1) digits.insert(digits.begin(), '0');
    return digits;
}

uint32_t HexToInt(std::string_view text) {
    uint32_t value = 0;
    // Unsigned arithmetic wraps, so more than eight digits keep only the last eight's value.
    for (const char c : text) value = value * 16 + static_cast<uint32_t>(DigitValue(c));
    return value;
}

std::string CheckSuffixOf(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint16_t crc = Crc16X25(text);
    std::string suffix = ";!";
    // Shifts 12, 8, 4, 0 always give exactly four digits, so 0x906E becomes ";!906E".
    for (int shift = 12; shift >= 0; shift -= 4) suffix += kDigits[(crc >> shift) & 0xF];
    return suffix;
}

CheckResult VerifyCheckSuffix(std::string_view line) {
    // The last ";!" is taken, so text that itself contains ";!" is still checked against the
    // trailing suffix.
    const size_t mark = line.rfind(";!");
    if (mark == std::string_view::npos) return CheckResult::kNoSuffix;
    if (mark == 0) return CheckResult::kNoSuffix;
    const std::string_view digits = line.substr(mark + 2);
    // A suffix with other than four digits counts as a mismatch rather than as no suffix.
    if (digits.size() != 4) return CheckResult::kMismatch;
    return HexToInt(digits) == Crc16X25(line.substr(0, mark)) ? CheckResult::kMatches
                                                               : CheckResult::kMismatch;
}

}  // namespace tessaro
