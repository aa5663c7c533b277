#include "core/reports/label_symbols.h"

#include "core/common/code_page.h"

namespace tessaro::reports {
namespace {

struct LabelSymbol {
    std::string_view escape;
    std::string_view utf8;
    std::string_view standIn;
};

constexpr LabelSymbol kSymbols[] = {
    {"{Delta}", "\xCE\x94", "D"},
    {"{Omega}", "\xCE\xA9", "O"},
};

// The label with every escape replaced; the text between escapes goes through `plain`.
template <typename Plain>
std::string Replaced(std::string_view label, Plain plain, std::string_view LabelSymbol::*with) {
    std::string out;
    std::size_t from = 0;
    // A brace starting no known escape stays as text; after a match `at` is set one before `from`,
    // so the next search resumes right after the escape.
    for (std::size_t at = label.find('{'); at != std::string_view::npos;
         at = label.find('{', at + 1)) {
        for (const LabelSymbol& symbol : kSymbols) {
            if (label.substr(at, symbol.escape.size()) != symbol.escape) continue;
            // Only the text between escapes passes through `plain`, so inserted letters are never
            // converted a second time.
            out += plain(label.substr(from, at - from));
            out += symbol.*with;
            from = at + symbol.escape.size();
            at = from - 1;
            break;
        }
    }
    out += plain(label.substr(from));
    return out;
}

}  // namespace

std::string LabelToUtf8(std::string_view label) {
    return Replaced(label, Windows1252ToUtf8, &LabelSymbol::utf8);
}

std::string LabelStandIn(std::string_view label) {
    return Replaced(
        label, [](std::string_view text) { return std::string(text); }, &LabelSymbol::standIn);
}

}  // namespace tessaro::reports
