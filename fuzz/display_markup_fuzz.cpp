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
    if (IsTitleLine(line) !=
        (line.find("#L1") != std::string::npos && ReadLineHead(line).type != 'N'))
        __builtin_trap();

    // Lines read one after another into one ParsedLine, as export and painting read them:
    // the second must read as it does on its own.
    const std::size_t cut = line.find('\n');
    if (cut != std::string::npos) {
        const std::string_view first = std::string_view(line).substr(0, cut);
        const std::string_view second = std::string_view(line).substr(cut + 1);
        ParsedLine used;
        ParseDisplayLine(first, texts, true, used);
        ParseDisplayLine(second, texts, true, used);
        const ParsedLine fresh = ParseDisplayLine(second, texts, true);
        if (used.runs.size() != fresh.runs.size() || used.plain != fresh.plain ||
            used.prop.LineType != fresh.prop.LineType || used.prop.Level != fresh.prop.Level ||
            used.isDisplayLine != fresh.isDisplayLine)
            __builtin_trap();
        for (std::size_t i = 0; i < used.runs.size(); ++i) {
            const TResultText& a = used.runs[i].style;
            const TResultText& b = fresh.runs[i].style;
            if (used.runs[i].symbol != fresh.runs[i].symbol || a.Text != b.Text ||
                a.Color != b.Color || a.Charset != b.Charset || a.FontStyle != b.FontStyle ||
                a.FontSize != b.FontSize || a.Align != b.Align || a.FontName != b.FontName)
                __builtin_trap();
        }
    }
    return 0;
}
