#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// The text made fit to be a file name on the systems documents travel to: path separators, the
// characters Windows refuses and control bytes become "-", trailing dots and blanks go (Windows
// drops them without a word), and a name Windows keeps for a device gets a "_". Empty when
// nothing usable is left.
std::string SafeFileName(std::string_view text);

// The name, without folder and extension, that Save proposes for a downloaded document: the
// first Object's name and the day of the download, so that the user sees what the file holds.
// The date alone when the instrument named no Object.
std::string DownloadFileStem(std::string_view objectName, std::string_view downloadDate);

}  // namespace tessaro
