// A failure the instrument reports is judged a failure, and a status the line did not give is
// never shown or judged as a pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/results/display_lines.h"
#include "core/results/verdicts.h"

namespace tessaro::results {
namespace {

const std::string kPass = "F;51;0;0;1;0;230;230;0;50;";

struct VerdictCase {
    const char* why;
    std::vector<std::string> lines;
    std::uint8_t expected;
};

TEST(MeasurementVerdict, CodesWhoseTitleCarriesAStatusAreJudgedByIt) {
    // Status O for 33 and the inspection records 36 to 39 ("1" fails), N+ for 81 ("2" fails).
    const VerdictCase cases[] = {
        {"33 failed", {"F;33;0;1;25;12;11;1;"}, kVerdictFailed},
        {"33 passed", {"F;33;0;0;25;12;11;1;"}, kVerdictPassed},
        {"36 failed", {"F;36;0;1;1;0120;"}, kVerdictFailed},
        {"37 failed", {"F;37;0;1;1;0120;"}, kVerdictFailed},
        {"38 failed", {"F;38;0;1;1;0120;"}, kVerdictFailed},
        {"39 failed", {"F;39;0;1;1;0120;"}, kVerdictFailed},
        {"39 to check", {"F;39;0;2;1;0120;"}, kVerdictOther},
        {"81 failed", {"F;81;0;2;1.5;0.2;"}, kVerdictFailed},
        {"81 high", {"F;81;0;4;1.5;0.2;"}, kVerdictOther},
        {"81 passed", {"F;81;0;0;1.5;0.2;"}, kVerdictPassed},
        {"a pass before a failed 36", {kPass, "F;36;0;1;1;0120;"}, kVerdictFailed},
    };
    for (const VerdictCase& c : cases) {
        DocumentResults results;
        EXPECT_EQ(MeasurementVerdict(c.lines, 1, kNoLineCode, results), c.expected) << c.why;
    }
}

TEST(MeasurementVerdict, AStatusTheLineDidNotGiveIsNoPass) {
    const VerdictCase cases[] = {
        {"a token outside status map N", {"F;55;1;7;500;1.00M;>199.9M;512;"}, kVerdictOther},
        {"an empty status field", {"F;51;0;;1;0;230;230;0;50;"}, kVerdictOther},
        {"a line that ends before its status", {"F;51;0;"}, kVerdictOther},
        // The mode field is no number: decoding stops before the status is reached.
        {"a mode outside its map", {"F;52;x;0;1;0.45;512;"}, kVerdictOther},
        // The pass of the line before is still in the work record's status byte.
        {"after a passing line", {kPass, "F;51;0;9;1;0;230;230;0;50;"}, kVerdictOther},
        {"a failure stays a failure", {"F;51;0;2;1;0;230;230;0;50;", "F;51;0;;"}, kVerdictFailed},
    };
    for (const VerdictCase& c : cases) {
        DocumentResults results;
        EXPECT_EQ(MeasurementVerdict(c.lines, 1, kNoLineCode, results), c.expected) << c.why;
    }
    // An "A" line's judgement still replaces the lines' own.
    DocumentResults results;
    EXPECT_EQ(MeasurementVerdict({"F;51;0;;1;0;230;230;0;50;"}, 1, 0, results), kVerdictPassed);
}

std::string TitleOf(const std::vector<std::string>& lines) {
    DocumentResults results;
    for (const std::string& line : lines)
        results.Decode(line, 1);
    ResultTexts texts;
    texts.textOf = [](std::string_view key) { return std::string(key); };
    texts.codedText = [](int) { return std::string(); };
    DisplayContext context;
    context.texts = &texts;
    LineList out;
    GenerateDisplayLines(results.Data(), context, out);
    return out.empty() ? std::string() : std::string(out.ToStrings().front());
}

TEST(DisplayLines, ATitleShowsNoMarkForAStatusTheLineDidNotGive) {
    // Read: status "0" of map N is a pass.
    EXPECT_TRUE(TitleOf({"F;55;1;0;500;1.00M;>199.9M;512;"}).ends_with("#Cb#AR#K023"));
    // Not read: the byte left by the line before must not show through as OK.
    for (const char* unread : {"F;55;1;7;500;1.00M;>199.9M;512;", "F;55;1;;500;1.00M;>199.9M;"}) {
        const std::string title = TitleOf({"F;55;1;0;500;1.00M;>199.9M;512;", unread});
        EXPECT_FALSE(title.empty()) << unread;
        EXPECT_EQ(title.find("#K023"), std::string::npos) << title;
        EXPECT_EQ(title.find("#AR"), std::string::npos) << title;
    }
}

}  // namespace
}  // namespace tessaro::results
