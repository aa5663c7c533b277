/*
 * Measures the footer and the comment lines against a share of the band width, stricter while
 * typing than at print. FittingFooterLength cuts an over-wide footer by halving,
 * CommentTextAcceptable vets a whole memo line by line, and CheckLengths flags what is too wide
 * for print, which LengthCheck turns into one message key.
 */
#include "core/reports/header_fit.h"

#include <cmath>

#include "core/text/language_texts.h"

namespace tessaro::reports {

namespace {

// The allowed width is rounded down: a band of 1000 at a share of 0.85 lets a text up to 850 wide
// fit.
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

std::size_t FittingFooterLength(std::string_view footer, int bandWidth,
                                const ReportMetrics& metrics) {
    if (FooterFits(footer, bandWidth, kTypingFooterShare, metrics)) return footer.size();
    // Widths grow with the length, so halving finds the cut in a few measurements even for a
    // pasted page of text; what it keeps was measured to fit, kerning or not.
    std::size_t fits = 0, tooLong = footer.size();
    // Invariant: the first `fits` characters fit and the first `tooLong` do not (the whole footer
    // was just found too wide); the loop ends when they are adjacent, and 0 is returned when not
    // even one character fits.
    while (tooLong - fits > 1) {
        const std::size_t middle = fits + (tooLong - fits) / 2;
        if (FooterFits(footer.substr(0, middle), bandWidth, kTypingFooterShare, metrics)) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return fits;
}

bool CommentLineFits(std::string_view line, int bandWidth, double share,
                     const ReportMetrics& metrics) {
    return Within(metrics.TextWidth(line, CommentHeadingFont()), bandWidth, share);
}

std::vector<std::string> CommentLines(std::string_view text) {
    std::vector<std::string> lines;
    // An empty text has no lines, while "a\n" gives two, "a" and an empty one.
    if (text.empty()) return lines;
    std::size_t at = 0;
    while (true) {
        std::size_t end = text.find('\n', at);
        // For the last piece `end` is npos, which substr takes as the rest of the text.
        std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
        // A CR before the LF is dropped, so CR LF line ends measure like plain ones.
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
    // Both faults together get their own combined message instead of two.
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
        // One too-wide comment line is enough; the lines after it are not measured.
        if (!CommentLineFits(line, bandWidth, kPrintShare, metrics)) {
            check.commentTooLong = true;
            break;
        }
    }
    return check;
}

}  // namespace tessaro::reports
