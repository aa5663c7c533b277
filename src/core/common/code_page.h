#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The program's texts are Windows-1252 bytes. These convert at the edges: to UTF-8 for JSON
// and terminals, and to and from Unicode code points for the desktop.

// The code point of a byte; the five bytes the code page leaves undefined map to U+FFFD.
char32_t Windows1252ToUnicode(unsigned char byte);
// The byte of a code point; characters the code page cannot hold become "?".
char UnicodeToWindows1252(char32_t code);
std::string Windows1252ToUtf8(std::string_view bytes);
// UTF-8 text (the printed forms' wording in the source, command-line arguments, workbook cells)
// as the program's bytes; what the code page cannot hold, and malformed bytes, become "?".
std::string Utf8ToWindows1252(std::string_view utf8);

}  // namespace tessaro
