// Any bytes as a display line: markup comes from files and instruments, so the reader must give
// runs without reading past the line, and text codes that refer to themselves must end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/results/display_markup.h"

using namespace tessaro::results;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    ResultTexts texts;
    // Coded texts that hold markup of their own, one of them pointing back at itself.
    texts.codedText = [](int row) -> std::string {
        if (row == 304) return "Line #K304";
        if (row == 23) return "OK";
        return row % 2 ? "#FB" + std::to_string(row) : "t";
    };
    texts.textOf = [](std::string_view key) { return std::string(key); };
    for (const bool clip : {false, true}) {
        const ParsedLine parsed = ParseDisplayLine(line, texts, clip);
        (void)JoinedLineText(parsed);
    }
    (void)ReadLineHead(line);
    return 0;
}
