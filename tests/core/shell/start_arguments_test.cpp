#include "core/shell/start_arguments.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(StartDocumentArgument, OpensTheFirstArgumentUnlessItIsAServiceWord) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/home/a/Results/Hall.TSR"}, "/home/a/Results/Hall.TSR"},
        {{"/home/a/one.TSR", "/home/a/two.TSR"}, "/home/a/one.TSR"},
        {{"paxdorvilumet"}, ""},
        {{"wintopax"}, ""},
        {{"paxdorvilumet", "wintopax"}, ""},
        {{"WINTOPAX"}, "WINTOPAX"},  // the service words are case-sensitive
        {{"/x/a.TSR", "wintopax"}, "/x/a.TSR"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartDocumentArgument(c.arguments, {"paxdorvilumet", "wintopax"}), c.expected)
            << (c.arguments.empty() ? std::string("(none)") : c.arguments.front());
    }
    // Words changed in the settings: the old ones open as documents, an emptied one never hides.
    EXPECT_EQ(StartDocumentArgument({"wintopax"}, {"other", ""}), "wintopax");
    EXPECT_EQ(StartDocumentArgument({"other"}, {"other", ""}), "");
}

}  // namespace
}  // namespace tessaro
