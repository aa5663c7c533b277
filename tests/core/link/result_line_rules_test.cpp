/*
 * Checks two table-driven rules for result lines. NormaliseResultLine rewrites the function
 * number, the second field of an "F;" line, according to the instrument class and leaves every
 * other field as it is. FunctionName builds a display name from a function and sub-function
 * through a text lookup. Each failing case prints its inputs.
 */
#include "core/link/result_line_rules.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

TEST(ResultLineNormalisation, FunctionNumbersByInstrumentClass) {
    struct Case {
        const char* instrumentClass;
        const char* line;
        const char* normal;
    };
    // The same raw number maps differently per class: "F;9;…" becomes 63 under class 51 or 73 but
    // stays 9 under 75. Class "60" and an empty class leave the line unchanged.
    const Case cases[] = {
        {"51", "F;9;0;1", "F;63;0;1"}, {"52", "F;6;2;1", "F;61;2;1"}, {"53", "F;6;5;1", "F;62;5;1"},
        {"54", "F;10;1", "F;64;1"},    {"54", "F;1;0;1", "F;51;0;1"}, {"55", "F;13;0", "F;71;0"},
        {"55", "F;12;0", "F;72;0"},    {"55", "F;7;1", "F;73;1"},     {"70", "F;11;1", "F;65;1"},
        {"72", "F;14;0", "F;69;0"},    {"73", "F;9;0", "F;63;0"},     {"80", "F;3;0", "F;53;0"},
        {"81", "F;16;0", "F;113;0"},   {"82", "F;6;3", "F;61;3"},     {"83", "F;10;0", "F;64;0"},
        {"80", "F;13;0", "F;68;0"},    {"75", "F;13;0", "F;67;0"},    {"75", "F;4;1", "F;54;1"},
        {"75", "F;9;1", "F;9;1"},      {"62", "F;1;0;2", "F;81;0;2"}, {"62", "F;2;0", "F;80;0"},
        {"60", "F;1;0", "F;1;0"},      {"", "F;1;0", "F;1;0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseResultLine(c.line, c.instrumentClass), c.normal)
            << c.instrumentClass << " " << c.line;
}

TEST(FunctionNames, ByFunctionAndSubFunction) {
    // Each key comes back wrapped in angle brackets, so the expected names show which text keys
    // were asked for and what fixed text, such as " dU" or "  3 ", is joined around them.
    const TextLookup texts = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    struct Case {
        const char* function;
        const char* sub;
        std::string name;
    };
    // Both an unknown function ("99") and a non-numeric one ("x") give an empty name, as do some
    // known function and sub-function pairs.
    const Case cases[] = {
        {"40", "2", "Rpe (rcd)"},
        {"52", "17", "<text304> dU"},
        {"52", "12", "<text304>"},
        {"54", "11", "<Funct_RCD-Uc>"},
        {"55", "5", "<Funct_ISO_PV>"},
        {"55", "0", "<Funct_R-ISO>"},
        {"56", "2", ""},
        {"67", "2", "<Funct_UIf>  3 <Phase_15>"},
        {"73", "2", ""},
        {"113", "7", "<text313>"},
        {"99", "0", ""},
        {"x", "0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionName(c.function, c.sub, texts), c.name);
}

}  // namespace
}  // namespace tessaro
