/*
 * Word-wraps text into lines no wider than a given width, measured through ReportMetrics. WrapText
 * splits the text at newlines and drops a trailing carriage return from each paragraph. It then
 * hands each paragraph to WrapParagraph, which fills lines greedily word by word and breaks a word
 * too long for a line into pieces.
 */
#include "core/reports/report_metrics.h"

#include <string>
#include <vector>

namespace tessaro::reports {

namespace {

// Greedy wrapping of one paragraph; a word longer than the line is broken by characters, so
// that nothing runs off the page.
void WrapParagraph(std::string_view paragraph, const TextFont& font, int width,
                   const ReportMetrics& metrics, std::vector<std::string>& lines) {
    std::string line;
    std::size_t at = 0;
    auto fits = [&](std::string_view candidate) {
        return metrics.TextWidth(candidate, font) <= width;
    };
    while (at < paragraph.size()) {
        std::size_t end = paragraph.find(' ', at);
        if (end == std::string_view::npos) end = paragraph.size();
        std::string word(paragraph.substr(at, end - at));
        // Steps past the space. Consecutive spaces give empty words, which join as extra spaces.
        at = end + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        while (!word.empty() && !fits(word)) {
            std::size_t take = word.size() - 1;
            // Searches downward for the longest prefix that fits, stopping at one character.
            while (take > 1 && !fits(std::string_view(word).substr(0, take)))
                --take;
            lines.push_back(word.substr(0, take));
            word.erase(0, take);
        }
        line = word;
    }
    // The last line is pushed even when empty, so an empty paragraph still yields one blank line.
    lines.push_back(line);
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, const TextFont& font, int width,
                                  const ReportMetrics& metrics) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    // The <= lets an empty text, or one ending in '\n', produce a final empty paragraph. For
    // example, "a\n" gives the lines "a" and "".
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(at, end - at);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        WrapParagraph(paragraph, font, width, metrics, lines);
        at = end + 1;
    }
    return lines;
}

}  // namespace tessaro::reports
