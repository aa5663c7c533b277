#pragma once

// The markup of display lines: "X" followed by text in which "#" starts a code. The screen,
// the printer and the text form of the table all read a line through ParseDisplayLine, so they
// cannot disagree about what a line says.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/results/result_records.h"

namespace tessaro {
class LanguageTexts;
}

namespace tessaro::results {

// Texts a ResultTexts has looked up. A copy starts empty, so that a copy given other lookups
// never answers with the texts of the first.
class ResolvedTexts {
public:
    ResolvedTexts() = default;
    ResolvedTexts(const ResolvedTexts&) {}
    ResolvedTexts& operator=(const ResolvedTexts&) {
        byKey_.clear();
        byRow_.clear();
        return *this;
    }

    template <typename Lookup>
    const std::string& ByKey(std::string_view key, Lookup&& lookup) {
        auto found = byKey_.find(key);
        if (found == byKey_.end()) found = byKey_.emplace(std::string(key), lookup(key)).first;
        return found->second;
    }
    template <typename Lookup>
    const std::string& ByRow(int row, Lookup&& lookup) {
        auto found = byRow_.find(row);
        if (found == byRow_.end()) found = byRow_.emplace(row, lookup(row)).first;
        return found->second;
    }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>()(key);
        }
    };
    std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> byKey_;
    std::unordered_map<int, std::string> byRow_;
};

// Where display texts come from: language texts by key and the text code table ("#Knnn").
struct ResultTexts {
    std::function<std::string(std::string_view key)> textOf;
    std::function<std::string(int row)> codedText;
    // Each text is looked up once: the display lines of a whole site ask for the same few
    // texts hundreds of thousands of times. Set textOf and codedText before the first lookup.
    mutable ResolvedTexts resolved;

    static ResultTexts Of(const LanguageTexts& texts);
    std::string Text(std::string_view key) const { return TextRef(key); }
    const std::string& TextRef(std::string_view key) const {
        return resolved.ByKey(
            key, [this](std::string_view k) { return textOf ? textOf(k) : std::string(); });
    }
    std::string Coded(int row) const { return CodedRef(row); }
    const std::string& CodedRef(int row) const {
        return resolved.ByRow(row,
                              [this](int r) { return codedText ? codedText(r) : std::string(); });
    }
};

// Colours as the grid stores them: 0x00BBGGRR.
inline constexpr std::uint32_t kColorBlack = 0x000000;
inline constexpr std::uint32_t kColorBlue = 0xFF0000;
inline constexpr std::uint32_t kColorDarkGreen = 0x008000;
inline constexpr std::uint32_t kColorRed = 0x0000FF;

// How an instrument symbol appears on screen.
enum class SymbolDraw : std::uint8_t {
    None,       // an unknown code draws nothing
    Character,  // a character of another font or charset (ScreenText)
    Picture,    // a small picture named Picture
};

struct SymbolInfo {
    int code = 0;
    SymbolDraw draw = SymbolDraw::None;
    std::string_view screenText;  // UTF-8 of the character drawn (Character)
    std::string_view picture;     // picture name (Picture)
    std::string_view clipText;    // the text of the symbol in copied or exported text
    bool clipIsLanguageKey = false;
};

// nullptr for a code that has no symbol.
const SymbolInfo* FindSymbol(int code);
// The text a symbol gives in copied text.
std::string SymbolClipText(int code, const ResultTexts& texts);

// One text run of a parsed line. A run holds either text or one symbol.
struct DisplayRun {
    TResultText style;  // style.Text holds the run's text (the clipboard text of a symbol)
    int symbol = 0;     // instrument symbol code, 0 for a text run
};

struct ParsedLine {
    TResCommProp prop;
    std::vector<DisplayRun> runs;  // at most kMaxRuns, runs without text or symbol left out
    std::string plain;             // all text after the codes, for the chart and number lines
    bool isDisplayLine = false;    // starts with "X"
};

inline constexpr std::size_t kMaxRuns = 20;

// Reads one line. Text codes ("#K") are expanded from `texts`; a symbol run takes its clipboard
// text when `clipTexts` is set, otherwise its Text stays empty and the painter draws it.
ParsedLine ParseDisplayLine(std::string_view line, const ResultTexts& texts, bool clipTexts);
// The same into `out`, whose room is kept (a loop over many lines allocates nothing).
void ParseDisplayLine(std::string_view line, const ResultTexts& texts, bool clipTexts,
                      ParsedLine& out);

// Line type and level without reading the whole line (row heights of large tables).
struct LineHead {
    char type = 0;  // the letter after "#P"; 0 when none
    int level = 1;
    bool isDisplayLine = false;
};
// Inline: the table reads the head of every line it lays out or shows.
inline LineHead ReadLineHead(std::string_view line) {
    LineHead head;
    if (line.empty() || line.front() != 'X') return head;
    head.isDisplayLine = true;
    // The type and level codes stand in front of the first text; a "##" there is text.
    for (std::size_t i = 1; i + 1 < line.size() && line[i] == '#'; i += 2) {
        const char code = line[i + 1];
        if (code == 'P' && i + 2 < line.size()) {
            head.type = line[i + 2];
            ++i;
        } else if (code == 'L' && i + 2 < line.size() && line[i + 2] >= '1' && line[i + 2] <= '3') {
            head.level = line[i + 2] - '0';
            ++i;
        } else {
            break;
        }
    }
    return head;
}

// A title line holds "#L1"; a hidden ("N") line that holds it too is no measurement of its own.
bool IsTitleLine(std::string_view line);

// Detail levels of the table.
enum class DetailLevel : int { Full = 0, Medium = 1, Low = 2 };

// Whether a line of type R or L with `level` is shown at the detail level.
bool LevelShown(int level, DetailLevel detail);

// Blanks in front of a shown R or L line in text form (and letter widths on screen).
int IndentOf(int level, DetailLevel detail);

// The run that is drawn at the start of its line, without indentation.
inline constexpr std::string_view kUnindentedRun = "Methods of protection against electric shock";

bool IsChartType(char type);

// Appends run text t to line text s by the joining rule of copied text.
void JoinRunText(std::string& s, std::string_view t);

// The text form of a parsed line: runs joined by the joining rule, right-aligned runs after
// six blanks. Runs that hold nothing (a run only opened by a colour or font change) are passed
// over, so status marks and verdicts after such a change are kept.
std::string JoinedLineText(const ParsedLine& line);
// The same into `text` (emptied first, its room kept).
void JoinedLineText(const ParsedLine& line, std::string& text);

}  // namespace tessaro::results
