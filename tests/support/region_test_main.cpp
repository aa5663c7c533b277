// The test main of the core and command-line tests. The desktop program takes the process
// locale from the user's region before any core code runs; these tests do the same, so that
// running them under LC_ALL=de_DE.UTF-8 checks the core as a German desktop runs it.

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
