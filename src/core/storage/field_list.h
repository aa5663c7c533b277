#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// List values of the document file: fields each followed by ";" and byte 0x14.
inline constexpr char kFieldEnd = '\x14';

// Splits a list value: bytes 0x00 and 0x14 are skipped; a ";" followed by 0x14 or by the end
// of the value ends a field; any other ";" is an ordinary character.
std::vector<std::string> SplitFieldList(std::string_view value);

// Report texts carry their line breaks as 0x11 (LF) and 0x12 (CR).
std::string EscapeFieldText(std::string_view text);
std::string UnescapeFieldText(std::string_view text);

// Appends one field and its separator.
void AppendField(std::string& out, std::string_view field);

}  // namespace tessaro
