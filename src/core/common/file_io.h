#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Reads a whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside the target and renames it over the target only
// when the whole write succeeded, so that a failed save never damages the old file. Returns an
// empty string on success, otherwise what went wrong.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Splits a file's bytes into lines ended by CR LF, LF or a lone CR; the last line need not be
// ended.
template <typename Visitor>
void ForEachLine(std::string_view bytes, Visitor&& visit) {
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            visit(bytes.substr(start));
            return;
        }
        visit(bytes.substr(start, end - start));
        if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

}  // namespace tessaro
