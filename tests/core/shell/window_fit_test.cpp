#include "core/shell/window_fit.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(WindowFit, AWindowEndsUpInsideTheAvailableArea) {
    // A 1280 x 800 screen with a 40-pixel task bar at the bottom.
    const WindowRect area{0, 0, 1280, 760};
    struct Case {
        const char* what;
        WindowRect window;
        WindowRect expected;
    };
    const Case cases[] = {
        {"fits: unchanged", {100, 50, 900, 600}, {100, 50, 900, 600}},
        {"too tall: shrunk and moved up", {190, 0, 900, 1000}, {190, 0, 900, 760}},
        {"hangs over the bottom right: moved in", {600, 400, 900, 600}, {380, 160, 900, 600}},
        {"left of and above the area: moved in", {-30, -10, 400, 300}, {0, 0, 400, 300}},
        {"larger both ways: the whole area", {-5, -5, 2000, 1200}, {0, 0, 1280, 760}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitInside(c.window, area), c.expected);
    }
    // A second screen to the right, task bar on the left.
    EXPECT_EQ(FitInside({1200, 100, 900, 1000}, {1340, 0, 1860, 1080}),
              (WindowRect{1340, 80, 900, 1000}));
}

}  // namespace
}  // namespace tessaro
