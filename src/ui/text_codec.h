#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tessaro::ui {

// The one place where the program's 8-bit texts (Windows-1252, as in the language files, the
// documents and on the wire) become Unicode for the screen, and back.
QString FromBytes(std::string_view bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string ToBytes(const QString& text);

}  // namespace tessaro::ui
