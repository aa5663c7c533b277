#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro {

// CRC-16/X-25: width 16, reflected polynomial 0x8408 (0x1021 unreflected), initial value
// 0xFFFF, reflected input and output, final XOR 0xFFFF. Check value of "123456789": 0x906E.
uint16_t Crc16X25(std::string_view text);

// Upper-case hexadecimal without leading zeros, except that one digit gets a leading zero
// (0 -> "00", 10 -> "0A", 300 -> "12C").
std::string Hex(uint32_t value);
// Reads hexadecimal digits (either case); any other character counts as the digit 0.
uint32_t HexToInt(std::string_view text);

// The check suffix of a line: ";!" followed by four upper-case hexadecimal digits of the CRC
// of everything before it.
std::string CheckSuffixOf(std::string_view text);

enum class CheckResult { kNoSuffix, kMatches, kMismatch };
// A line without ";!" is accepted unchecked; a line whose text before ";!" is empty is not
// compared either.
CheckResult VerifyCheckSuffix(std::string_view line);

}  // namespace tessaro
