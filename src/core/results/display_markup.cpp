#include "core/results/display_markup.h"

#include <algorithm>
#include <array>

#include "core/text/language_texts.h"

namespace tessaro::results {
namespace {

constexpr SymbolInfo Char(int code, std::string_view screen, std::string_view clip,
                          bool key = false) {
    return {code, SymbolDraw::Character, screen, {}, clip, key};
}
constexpr SymbolInfo Pic(int code, std::string_view picture, std::string_view clip,
                         bool key = false) {
    return {code, SymbolDraw::Picture, {}, picture, clip, key};
}

// Degree sign in the document code page.
#define DEG "\xB0"

// Every symbol the instrument and the generator use, by code.
constexpr SymbolInfo kSymbols[] = {
    Pic(257, "imSmer", LanguageKey("imSmer"), true),
    Char(258, "\xCE\xA9", LanguageKey("imOhm"), true),
    Char(270, "\xE2\x89\xA5", ">="),
    Char(272, "_", "_"),
    // The copied and exported text has no Greek letters, so rho, phi and eta are spelt out.
    // The phase angles write their subscript right after phi ("phi_i"): a name ending in the
    // subscript's first letter would lose that letter when the runs are joined.
    Char(274, "\xCF\x81", "rho"),
    Char(275, "\xCF\x86", "phi_"),
    Char(276, "\xCE\xB7", "eta"),
    Pic(277, "imX12", "x 1/2"),
    Pic(278, "imX1", "x 1"),
    Pic(279, "imX5", "x 5"),
    // RCD test waveforms: type, multiplier, start angle.
    Pic(300, "imAC0", "AC 0" DEG),
    Pic(301, "imAC180", "AC 180" DEG),
    Pic(302, "imA0", "A 0" DEG),
    Pic(303, "imA180", "A 180" DEG),
    Pic(304, "imAC120", "AC x 1/2 0" DEG),
    Pic(305, "imAC12180", "AC x 1/2 180" DEG),
    Pic(306, "imA120", "A x 1/2 0" DEG),
    Pic(307, "imA12180", "A x 1/2 180" DEG),
    Pic(308, "imAC10", "AC x 1 0" DEG),
    Pic(309, "imAC1180", "AC x 1 180" DEG),
    Pic(310, "imA10", "A x 1 0" DEG),
    Pic(311, "imA1180", "A x 1 180" DEG),
    Pic(312, "imAC50", "AC x 5 0" DEG),
    Pic(313, "imAC5180", "AC x 5 180" DEG),
    Pic(314, "imA50", "A x 5 0" DEG),
    Pic(315, "imA5180", "A x 5 180" DEG),
    Pic(316, "imGen", "G"),
    Pic(317, "imSel", "S"),
    Pic(318, "imAC0_v", "AC"),
    Pic(319, "imA0_v", "A"),
    Pic(320, "imStep", LanguageKey("imStep"), true),
    Pic(321, "imBm", "B neg"),
    Pic(322, "imBp", "B pos"),
    Pic(323, "imB", "B"),
    Pic(324, "imB12p", "B x 1/2 pos"),
    Pic(325, "imB12m", "B x 1/2 neg"),
    Pic(326, "imB1p", "B x 1 pos"),
    Pic(327, "imB1m", "B x 1 neg"),
    Pic(328, "imB5p", "B x 5 pos"),
    Pic(329, "imB5m", "B x 5 neg"),
    Pic(330, "imAC20", "AC x 2 0" DEG),
    Pic(331, "imAC2180", "AC x 2 180" DEG),
    Pic(332, "imA20", "A x 2 0" DEG),
    Pic(333, "imA2180", "A x 2 180" DEG),
    // Check and state pictures give blanks in copied text.
    Pic(341, "imClamp", " "),
    Pic(342, "imUnChecked", " "),
    Pic(343, "imNonSelected", " "),
    Pic(344, "imChecked", " "),
    Pic(345, "imEmpty", " "),
    Pic(346, "imEmpty", " "),
    Pic(347, "imEmpty", " "),
    Pic(348, "imPass", " "),
    Pic(349, "imFail", " "),
    Pic(350, "imBlanc", " "),
    Pic(351, "imL", " "),
    Pic(352, "imMinus", " "),
    Pic(356, "imAC20", "AC x 2 0" DEG),
    Pic(357, "imAC2180", "AC x 2 180" DEG),
    Pic(358, "imA20", "A x 2 0" DEG),
    Pic(359, "imA2180", "A x 2 180" DEG),
    Pic(360, "imB2p", "B x 2 pos"),
    Pic(361, "imB2m", "B x 2 neg"),
    Pic(363, "imNA", " "),
    Pic(364, "imFI", " "),
    Pic(365, "imC1", " "),
    Pic(366, "imC2", " "),
    Pic(367, "imC3", " "),
    Pic(370, "imL_charact", " "),
    Pic(371, "imC_charact", " "),
    Pic(375, "imAC0_s", "AC 0" DEG),
    Pic(376, "imAC180_s", "AC 180" DEG),
    Pic(377, "imA0_s", "A 0" DEG),
    Pic(378, "imA180_s", "A 180" DEG),
    Pic(379, "imBm_s", "B neg"),
    Pic(380, "imBp_s", "B pos"),
};
#undef DEG

constexpr bool SortedByCode() {
    for (std::size_t i = 1; i < std::size(kSymbols); ++i) {
        if (kSymbols[i - 1].code >= kSymbols[i].code) return false;
    }
    return true;
}
static_assert(SortedByCode());

int ThreeDigits(std::string_view text, std::size_t at) {
    if (at + 3 > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + 3; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Font size letters "5" to "9" and "A" to "F" stand for 5 to 15.
int FontSizeOf(char letter) {
    if (letter >= '5' && letter <= '9') return letter - '0';
    if (letter >= 'A' && letter <= 'F') return 10 + (letter - 'A');
    return -1;
}

struct ColorCode {
    char letter;
    std::uint32_t color;
};
constexpr ColorCode kColors[] = {
    {'B', kColorBlue}, {'G', kColorDarkGreen}, {'R', kColorRed}, {'b', kColorBlack}};

struct StyleCode {
    char letter;
    TFontStyle style;
};
constexpr StyleCode kStyles[] = {
    {'B', TFontStyle::Bold}, {'I', TFontStyle::Italic}, {'U', TFontStyle::Underline}};

struct AlignCode {
    char letter;
    std::uint8_t align;
};
constexpr AlignCode kAligns[] = {{'L', 0}, {'R', 1}, {'C', 2}};

// Text codes may themselves hold codes; a text that names itself must still end.
constexpr int kMaxTextCodeDepth = 4;

class LineParser {
public:
    LineParser(const ResultTexts& texts, bool clipTexts, ParsedLine& out)
        : texts_(texts), clipTexts_(clipTexts), out_(out) {}

    void Parse(std::string_view text, int depth) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '#') {
                // Text comes in stretches between codes: take each stretch whole.
                std::size_t end = i;
                while (end < text.size() && !EndsStretch(text[end]))
                    ++end;
                if (end > i) {
                    AddText(text.substr(i, end - i));
                    i = end - 1;
                }
                continue;  // a control character is dropped
            }
            if (i + 1 >= text.size()) break;
            const char code = text[++i];
            const char arg = i + 1 < text.size() ? text[i + 1] : '\0';
            switch (code) {
                case '#':
                    AddText("#");
                    break;
                case 'P':
                    if (arg == '\0') break;
                    out_.prop.LineType.assign(1, arg);
                    ++i;
                    break;
                case 'L':
                    if (arg >= '1' && arg <= '3') {
                        out_.prop.Level = arg - '0';
                        ++i;
                    }
                    break;
                case 'A':
                    for (const AlignCode& entry : kAligns) {
                        if (entry.letter == arg) {
                            ChangeStyle([&](TResultText& s) { s.Align = entry.align; });
                            ++i;
                        }
                    }
                    break;
                case 'C':
                    for (const ColorCode& entry : kColors) {
                        if (entry.letter == arg) {
                            ChangeStyle([&](TResultText& s) { s.Color = entry.color; });
                            ++i;
                        }
                    }
                    break;
                case 'F':
                    for (const StyleCode& entry : kStyles) {
                        if (entry.letter == arg) {
                            ChangeStyle([&](TResultText& s) {
                                s.FontStyle |= static_cast<std::uint8_t>(entry.style);
                            });
                            ++i;
                        }
                    }
                    break;
                case 'H':
                    if (const int size = FontSizeOf(arg); size > 0) {
                        ChangeStyle([&](TResultText& s) { s.FontSize = size; });
                        ++i;
                    }
                    break;
                case 'K':
                    if (const int row = ThreeDigits(text, i + 1); row >= 0) {
                        i += 3;
                        if (depth < kMaxTextCodeDepth) Parse(texts_.CodedRef(row), depth + 1);
                    }
                    break;
                case 'S':
                    if (const int symbol = ThreeDigits(text, i + 1); symbol >= 0) {
                        i += 3;
                        AddSymbol(symbol);
                    }
                    break;
                default:
                    break;  // an unknown code is passed over with its letter
            }
        }
    }

    // Lets go of the runs of the line before that this line did not reuse.
    void Finish() { out_.runs.resize(used_); }

private:
    template <typename Change>
    void ChangeStyle(Change&& change) {
        change(style_);
        open_ = false;  // the next text starts a run of its own
    }

    // The runs of the line before stay in `out_` until Finish: a run is reused with the room
    // its text had, so a loop over many lines allocates next to nothing.
    DisplayRun* NewRun() {
        if (used_ >= kMaxRuns) return &LastRun();
        if (used_ == out_.runs.size()) out_.runs.emplace_back();
        DisplayRun& run = out_.runs[used_++];
        Restyle(run.style);
        run.symbol = 0;
        return &run;
    }
    // The run takes the current style with no text, keeping its text's room. Field by field:
    // the font name and the unused list hardly ever change, and copying them whole for every
    // run of every line cost more than the rest of the run.
    void Restyle(TResultText& run) const {
        run.Text.clear();
        run.Image = style_.Image;
        run.Color = style_.Color;
        run.Charset = style_.Charset;
        if (run.FontName != style_.FontName) run.FontName = style_.FontName;
        run.FontStyle = style_.FontStyle;
        run.FontSize = style_.FontSize;
        run.Align = style_.Align;
        if (run.Unused != style_.Unused) run.Unused = style_.Unused;
    }
    DisplayRun& LastRun() { return out_.runs[used_ - 1]; }

    // A code or a control character ends a stretch of text; one table look per character.
    static bool EndsStretch(char c) {
        static constexpr auto kEnds = [] {
            std::array<bool, 256> ends{};
            for (int byte = 0; byte < 32; ++byte)
                ends[static_cast<std::size_t>(byte)] = true;
            ends['#'] = true;
            ends[255] = true;
            return ends;
        }();
        return kEnds[static_cast<unsigned char>(c)];
    }

    void AddText(std::string_view text) {
        out_.plain += text;
        if (!open_ || used_ == 0) {
            NewRun();
            open_ = true;
        }
        LastRun().style.Text += text;
    }

    void AddSymbol(int code) {
        const SymbolInfo* info = FindSymbol(code);
        if (info == nullptr) return;  // draws nothing
        if (used_ >= kMaxRuns) {
            if (clipTexts_) LastRun().style.Text += SymbolClipText(code, texts_);
            return;
        }
        DisplayRun& run = *NewRun();
        run.symbol = code;
        if (info->code == 258 || (info->code >= 274 && info->code <= 276)) run.style.Charset = 161;
        if (clipTexts_) run.style.Text = SymbolClipText(code, texts_);
        open_ = false;  // text after a symbol is a run of its own
    }

    const ResultTexts& texts_;
    bool clipTexts_;
    ParsedLine& out_;
    TResultText style_;
    std::size_t used_ = 0;  // runs of this line so far
    bool open_ = false;
};

}  // namespace

ResultTexts ResultTexts::Of(const LanguageTexts& texts) {
    ResultTexts result;
    result.textOf = [&texts](std::string_view key) { return texts.TextOf(key); };
    result.codedText = [&texts](int row) {
        const std::string& text = texts.CodedText(row);
        return text == LanguageTexts::kMissing ? std::string() : text;
    };
    return result;
}

const SymbolInfo* FindSymbol(int code) {
    const auto it = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), code,
                                     [](const SymbolInfo& s, int c) { return s.code < c; });
    if (it == std::end(kSymbols) || it->code != code) return nullptr;
    return &*it;
}

std::string SymbolClipText(int code, const ResultTexts& texts) {
    const SymbolInfo* info = FindSymbol(code);
    if (info == nullptr) return {};
    if (info->clipIsLanguageKey) return texts.Text(info->clipText);
    return std::string(info->clipText);
}

ParsedLine ParseDisplayLine(std::string_view line, const ResultTexts& texts, bool clipTexts) {
    ParsedLine parsed;
    ParseDisplayLine(line, texts, clipTexts, parsed);
    return parsed;
}

void ParseDisplayLine(std::string_view line, const ResultTexts& texts, bool clipTexts,
                      ParsedLine& out) {
    out.prop = TResCommProp{};
    out.plain.clear();
    out.isDisplayLine = false;
    if (line.empty() || line.front() != 'X') {
        out.runs.clear();
        return;
    }
    out.isDisplayLine = true;
    LineParser parser(texts, clipTexts, out);
    parser.Parse(line.substr(1), 0);
    parser.Finish();
}

bool IsTitleLine(std::string_view line) {
    // Tables ask this of every line. Lines hold many "#" but few "L", so the search goes from
    // one "L" to the next and looks at its neighbours.
    bool holdsLevel1 = false;
    for (std::size_t at = line.find('L', 1); at != std::string_view::npos && at + 1 < line.size();
         at = line.find('L', at + 1)) {
        if (line[at - 1] == '#' && line[at + 1] == '1') {
            holdsLevel1 = true;
            break;
        }
    }
    return holdsLevel1 && ReadLineHead(line).type != 'N';
}

bool LevelShown(int level, DetailLevel detail) {
    switch (detail) {
        case DetailLevel::Full:
            return true;
        case DetailLevel::Medium:
            return level <= 2;
        case DetailLevel::Low:
            return level <= 1;
    }
    return true;
}

int IndentOf(int level, DetailLevel detail) {
    if (detail == DetailLevel::Full) return level == 2 ? 2 : level >= 3 ? 4 : 0;
    if (detail == DetailLevel::Medium) return level == 2 ? 2 : 0;
    return 0;
}

bool IsChartType(char type) {
    constexpr std::string_view kCharts = "GMKUIWYQ";
    return type != 0 && kCharts.find(type) != std::string_view::npos;
}

void JoinRunText(std::string& s, std::string_view t) {
    if (s.empty()) {
        s.append(t);
        return;
    }
    auto endsWith = [&](std::string_view tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    if (s.size() >= 2 && t.size() >= 2 && s.compare(s.size() - 2, 2, t.substr(0, 2)) == 0) {
        t.remove_prefix(2);
    } else if (!t.empty() && s.back() == t.front()) {
        t.remove_prefix(1);
    } else if (!t.empty() && t.front() == 'A' &&
               (endsWith("F") || endsWith("F ") || endsWith("A "))) {
        t.remove_prefix(1);
    }
    s.append(t);
}

std::string JoinedLineText(const ParsedLine& line) {
    std::string text;
    JoinedLineText(line, text);
    return text;
}

void JoinedLineText(const ParsedLine& line, std::string& text) {
    text.clear();
    for (const DisplayRun& run : line.runs) {
        const std::string& t = run.style.Text;
        // A symbol without a clipboard text ends the line; runs that only restyle never get here
        // empty, so a status mark after a colour change is kept.
        if (t.empty() && run.symbol != 0) break;
        if (t.empty()) continue;
        if (run.style.Align == 1) {
            text += "      ";
            text += t;
        } else {
            JoinRunText(text, t);
        }
    }
}

}  // namespace tessaro::results
