#include "core/reports/header_fit.h"

#include <cmath>

#include "core/text/language_texts.h"

namespace tessaro::reports {

namespace {

bool Within(int width, int bandWidth, double share) {
    return width <= static_cast<int>(std::floor(bandWidth * share));
}

}  // namespace

TextFont FooterFont() {
    return TextFont{FontFamily::Sans, 13, false, false, false};
}

TextFont CommentHeadingFont() {
    return TextFont{FontFamily::Sans, 13, true, true, true};
}

bool FooterFits(std::string_view footer, int bandWidth, double share,
                const ReportMetrics& metrics) {
    return Within(metrics.TextWidth(footer, FooterFont()), bandWidth, share);
}

bool CommentLineFits(std::string_view line, int bandWidth, double share,
                     const ReportMetrics& metrics) {
    return Within(metrics.TextWidth(line, CommentHeadingFont()), bandWidth, share);
}

std::vector<std::string> CommentLines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t at = 0;
    while (true) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return lines;
}

bool CommentTextAcceptable(std::string_view text, int bandWidth, const ReportMetrics& metrics) {
    const std::vector<std::string> lines = CommentLines(text);
    if (lines.size() > static_cast<std::size_t>(kMaxCommentLines)) return false;
    for (const std::string& line : lines) {
        if (!CommentLineFits(line, bandWidth, kTypingCommentShare, metrics)) return false;
    }
    return true;
}

std::string_view LengthCheck::MessageKey() const {
    if (footerTooLong && commentTooLong) return LanguageKey("msgFotComLong_35");
    if (commentTooLong) return LanguageKey("msgComentLong_35");
    if (footerTooLong) return LanguageKey("msgFooterLong_35");
    return {};
}

LengthCheck CheckLengths(std::string_view footer, const std::vector<std::string>& comments,
                         int bandWidth, const ReportMetrics& metrics) {
    LengthCheck check;
    check.footerTooLong = !FooterFits(footer, bandWidth, kPrintShare, metrics);
    for (const std::string& line : comments) {
        if (!CommentLineFits(line, bandWidth, kPrintShare, metrics)) {
            check.commentTooLong = true;
            break;
        }
    }
    return check;
}

}  // namespace tessaro::reports
