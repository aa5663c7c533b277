#pragma once

// Whether the footer and the comment lines of the print header fit the light report. The
// header dialog refuses keys that would make them too wide (80 % of the band for the footer,
// 85 % for a comment line, at most 14 comment lines); confirming it and printing check again
// against 90 %, so text that was accepted while typing always passes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/reports/report_metrics.h"

namespace tessaro::reports {

inline constexpr int kMaxCommentLines = 14;
inline constexpr double kTypingFooterShare = 0.80;
inline constexpr double kTypingCommentShare = 0.85;
inline constexpr double kPrintShare = 0.90;

// The fonts the light report measures these texts in.
TextFont FooterFont();
TextFont CommentHeadingFont();

bool FooterFits(std::string_view footer, int bandWidth, double share, const ReportMetrics& metrics);

// How many leading characters of the footer the dialog keeps: the longest start that fits 80 %
// of the band, so that a pasted text of any length is cut once to a footer that passes OK.
std::size_t FittingFooterLength(std::string_view footer, int bandWidth,
                                const ReportMetrics& metrics);
bool CommentLineFits(std::string_view line, int bandWidth, double share,
                     const ReportMetrics& metrics);

// Lines of a comment text as the memo counts them: a final line break opens one more line.
std::vector<std::string> CommentLines(std::string_view text);

// The comment text after a key press is taken when every line fits 85 % of the band and there
// are at most 14 lines; otherwise the dialog restores the text from before the key.
bool CommentTextAcceptable(std::string_view text, int bandWidth, const ReportMetrics& metrics);

struct LengthCheck {
    bool footerTooLong = false;
    bool commentTooLong = false;
    // The language key of the information to show; empty when everything fits.
    std::string_view MessageKey() const;
};

LengthCheck CheckLengths(std::string_view footer, const std::vector<std::string>& comments,
                         int bandWidth, const ReportMetrics& metrics);

}  // namespace tessaro::reports
