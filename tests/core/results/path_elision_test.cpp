/*
 * Checks ElidedPath, which shortens a " / " path to a width measured by the given function,
 * keeping the item's own name and putting one mark where dropped names were; if even the mark and
 * that name do not fit, the result is empty.
 */
#include "core/results/path_elision.h"

#include <gtest/gtest.h>

namespace tessaro::results {
namespace {

int Letters(std::string_view text) {
    return static_cast<int>(text.size());
}

TEST(ElidedPath, NamesLeaveFromTheMiddleAndTheItemsOwnNameStays) {
    // The whole path is 52 bytes. At 42 the first name plus mark and last name (30 bytes) is kept
    // over mark, F1 Kitchen and last name (28); at 29 only the latter fits.
    const std::string path = "House Miller / Main board / F1 Kitchen / Socket sink";
    const struct {
        int width;
        std::string shown;
    } cases[] = {
        {100, path},
        {52, path},
        {51, "House Miller / \x85 / F1 Kitchen / Socket sink"},
        {43, "House Miller / \x85 / F1 Kitchen / Socket sink"},
        {42, "House Miller / \x85 / Socket sink"},
        {29, "\x85 / F1 Kitchen / Socket sink"},
        {27, "\x85 / Socket sink"},
        {15, "\x85 / Socket sink"},
        {14, ""},  // not even the item's own name: the caller cuts it like any text
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElidedPath(path, c.width, Letters), c.shown) << c.width;
    EXPECT_EQ(ElidedPath("A very long single name", 10, Letters), "");
}

TEST(ElidedPath, AChainThousandsOfNamesDeepKeepsItsEnds) {
    std::string path = "Site";
    for (int level = 1; level < 50000; ++level)
        path += " / L" + std::to_string(level);
    // "Site / \x85 / L49998 / L49999" is 26 bytes; adding L49997 would make 35, past the width of
    // 30.
    EXPECT_EQ(ElidedPath(path, 30, Letters), "Site / \x85 / L49998 / L49999");
}

}  // namespace
}  // namespace tessaro::results
