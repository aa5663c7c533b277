/*
 * Builds each chart page as one A4 landscape page with a single picture box covering it from its
 * origin to width-1, height-1.
 */
#include "core/pv/chart_page.h"

namespace tessaro::pv {

reports::Page ChartPage::BuildPage(int index) const {
    reports::Page page = reports::A4Landscape();
    page.boxes.push_back(reports::PictureBox{{0, 0, page.width - 1, page.height - 1},
                                             pictures_.at(static_cast<std::size_t>(index))});
    return page;
}

}  // namespace tessaro::pv
