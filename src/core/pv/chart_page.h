#pragma once

// Charts on paper: one landscape A4 page per chart, its picture filling the printable page.

#include <string>
#include <vector>

#include "core/reports/page.h"

namespace tessaro::pv {

class ChartPage : public reports::PageSource {
public:
    // Each picture is named as the page painter knows pictures ("file:PATH").
    explicit ChartPage(std::vector<std::string> pictures) : pictures_(std::move(pictures)) {}
    int PageCount() const override { return static_cast<int>(pictures_.size()); }
    reports::Page BuildPage(int index) const override;

private:
    std::vector<std::string> pictures_;
};

}  // namespace tessaro::pv
