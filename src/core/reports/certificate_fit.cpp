#include <algorithm>

#include "core/reports/certificate_layout.h"
#include "core/reports/label_symbols.h"

namespace tessaro::reports {
namespace {

constexpr int kSmallestLabelFont = 6;

bool Fits(const SheetElement& label, const ReportMetrics& metrics) {
    const std::string shown = LabelStandIn(label.text);
    const bool upright = label.angle == 0;
    const int across = upright ? label.box.width : label.box.height;
    const int down = upright ? label.box.height : label.box.width;
    int lines = 0;
    for (std::size_t from = 0; from <= shown.size(); ++lines) {
        std::size_t end = shown.find('\n', from);
        if (end == std::string::npos) end = shown.size();
        if (metrics.TextWidth(std::string_view(shown).substr(from, end - from), label.font) >
            across)
            return false;
        from = end + 1;
    }
    // A single line may use the box's full height; more lines must stack inside it.
    return lines <= 1 || lines * metrics.LineHeight(label.font) <= down + 2;
}

}  // namespace

FittedText FitCellText(std::string_view text, TextFont font, const Rect& box,
                       const ReportMetrics& metrics) {
    // Values are short; a long one is a conflict text in some language or a designation the
    // user typed, and either must print whole rather than be cut at the cell's edges.
    while (font.pixelSize > kSmallestLabelFont && metrics.TextWidth(text, font) > box.width)
        --font.pixelSize;
    return {font, metrics.TextWidth(text, font) > box.width};
}

void FitLabels(SheetLayout& layout, const ReportMetrics& metrics) {
    for (SheetElement& element : layout.elements) {
        if (element.kind != ElementKind::Label || element.text.empty()) continue;
        while (element.font.pixelSize > kSmallestLabelFont && !Fits(element, metrics))
            --element.font.pixelSize;
    }
}

}  // namespace tessaro::reports
