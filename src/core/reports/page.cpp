/*
 * Converts millimetres to whole dots and builds blank A4 pages, portrait by the Page defaults.
 */
#include "core/reports/page.h"

#include <cmath>

namespace tessaro::reports {

int MmToDots(double mm) {
    return static_cast<int>(std::lround(mm * kDotsPerMm));
}

Page A4Portrait() {
    return Page{};
}

Page A4Landscape() {
    Page page;
    // The portrait width and height are swapped.
    page.width = MmToDots(297);
    page.height = MmToDots(210);
    page.orientation = Orientation::Landscape;
    return page;
}

}  // namespace tessaro::reports
