#include "core/results/path_elision.h"

namespace tessaro::results {
namespace {

constexpr std::string_view kSeparator = " / ";
constexpr std::string_view kLeftOut = "\x85";  // "…" in Windows-1252

}  // namespace

std::string ElidedPath(std::string_view path, int width, const PathMeasure& measure) {
    if (measure(path) <= width) return std::string(path);
    const std::size_t firstEnd = path.find(kSeparator);
    if (firstEnd == std::string_view::npos) return {};
    // The nearest names are taken one more at a time while they fit: a path may be thousands of
    // names deep, and only the few that fit are ever looked at.
    for (const bool withFirst : {true, false}) {
        std::string lead =
            withFirst ? std::string(path.substr(0, firstEnd + kSeparator.size())) : std::string();
        lead.append(kLeftOut);
        std::string best;
        for (std::size_t separator = path.rfind(kSeparator);;) {
            // At least one name stays left out between the first and the names kept.
            if (withFirst ? separator <= firstEnd : separator < firstEnd) break;
            std::string candidate = lead;
            candidate.append(path.substr(separator));
            if (measure(candidate) > width) break;
            best = std::move(candidate);
            if (separator == 0) break;
            separator = path.rfind(kSeparator, separator - 1);
            if (separator == std::string_view::npos) break;
        }
        if (!best.empty()) return best;
    }
    return {};
}

}  // namespace tessaro::results
