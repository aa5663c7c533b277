/*
 * Turns free text from a download into a file name, and builds the stem that Save proposes for a
 * downloaded document.
 */
#include "core/shell/download_name.h"

#include <array>

#include "core/common/ascii.h"

namespace tessaro {
namespace {

bool RefusedInFileNames(unsigned char c) {
    constexpr std::string_view kRefused = "/\\:*?\"<>|";
    return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

// Windows opens the device, not a file, for these names, whatever the extension.
bool IsDeviceName(std::string_view name) {
    // Only the part before the first dot is tested, so "nul.txt" counts as a device name too.
    const std::string_view base = name.substr(0, name.find('.'));
    constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kPlain) {
        if (EqualsIgnoreCase(base, device)) return true;
    }
    // COM1 to COM9 and LPT1 to LPT9 count; "COM0" and "COM10" are ordinary names.
    return base.size() == 4 &&
           (StartsWithIgnoreCase(base, "COM") || StartsWithIgnoreCase(base, "LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string SafeFileName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        const bool refused = RefusedInFileNames(static_cast<unsigned char>(c));
        // A run of refused characters, or one that follows a literal "-", gives a single "-":
        // "A/B:*C" becomes "A-B-C".
        if (refused && !name.empty() && name.back() == '-') continue;
        name += refused ? '-' : c;
    }
    const size_t first = name.find_first_not_of(' ');
    // Nothing but blanks left: empty, and DownloadFileStem then uses the other part alone.
    if (first == std::string::npos) return {};
    name.erase(0, first);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (IsDeviceName(name)) name += '_';
    return name;
}

std::string DownloadFileStem(std::string_view objectName, std::string_view downloadDate) {
    const std::string object = SafeFileName(objectName);
    const std::string date = SafeFileName(downloadDate);
    if (object.empty()) return date;
    if (date.empty()) return object;
    return object + " " + date;
}

}  // namespace tessaro
