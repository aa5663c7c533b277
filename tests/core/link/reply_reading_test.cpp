// Counted replies, header counts and ports that misreport what they hold.
#include <gtest/gtest.h>

#include "core/link/identification.h"
#include "core/link/link_replies.h"
#include "core/link/link_session.h"
#include "fake_port.h"

namespace tessaro {
namespace {

using testing::FakePort;
using namespace std::chrono_literals;

class ReplyReading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(port_.Open()); }
    ManualClock clock_;
    FakePort port_{clock_};
    RecordingLinkFeedback feedback_;
    LinkSession session_{port_, clock_, feedback_};
};

// Each counted command: the header that answers it, how much of it is read, and the count.
TEST_F(ReplyReading, EveryCountedCommandReadsItsHeaderAndCount) {
    struct Case {
        std::string command;
        std::string expected;
        Dialect dialect;
        std::string reply;
        size_t read;  // bytes taken from the port
        int count;    // -7: left as it was
    };
    const Case cases[] = {
        {"MNU", "SNU", Dialect::kFamilyB, std::string("SNU\x09\x01\x2C", 6), 6, 300},
        {"MRE", "SRE", Dialect::kFamilyB, std::string("SRE\xC8rest", 8), 4, 200},
        {"MRG", "SRG", Dialect::kFamilyB, std::string("SRG\x07", 4), 4, 7},
        {"MWH", "SWH", Dialect::kFamilyB, std::string("SWH\x01\x02xyz", 8), 5, 258},
        {"MHW", "SHW", Dialect::kFamilyB, std::string("SHW\x00\x05", 5), 5, 5},
        {"P", "E", Dialect::kFamilyC, std::string("E\x02\x03", 3), 1, -7},
        {"R\xFF", "\x02", Dialect::kFamilyC, std::string("\x02\x00\x10", 3), 3, 16},
        {"R\xFF", "\x02", Dialect::kFamilyC, std::string("\x02\x00\x10\x01", 4), 4, 272},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FakePort port(clock_);
        RecordingLinkFeedback feedback;
        LinkSession session(port, clock_, feedback);
        ASSERT_TRUE(port.Open());
        port.SetResponder([&](FakePort& p, const std::string& written) {
            if (written == c.command) p.Arrive(c.reply, 10);
        });
        int count = -7;
        EXPECT_TRUE(session.Exchange(c.command, c.expected, c.dialect, count));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(port.BytesWaiting(), c.reply.size() - c.read);
    }
}

// After a count the instrument sends status lines up to its "SER" line; the reading stops
// there, so that what follows is left for the next answer and no line time-out is waited for.
TEST(CountReplies, StatusLinesAreReadUpToTheSerLineAndNoFurther) {
    struct Case {
        const char* name;
        std::string reply;
        std::optional<int> count;
        std::string left;  // what the port still holds afterwards
        bool waitsForATimeOut;
    };
    const Case cases[] = {
        {"SER right after the count", "12\rSER 0\rNEXT\r", 12, "NEXT\r", false},
        {"busy lines and a status before SER", "%\r%\r7\rOK\rSER\rNEXT\r", 7, "NEXT\r", false},
        {"a count that is no number", "x\rSER\rNEXT\r", std::nullopt, "NEXT\r", false},
        {"five status lines without SER", "3\rA\rB\rC\rD\rE\rSER\r", 3, "SER\r", false},
        {"SER never comes", "4\rA\r", 4, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        FakePort port(clock);
        RecordingLinkFeedback feedback;
        LinkSession session(port, clock, feedback);
        ASSERT_TRUE(port.Open());
        port.SetResponder([&](FakePort& p, const std::string& written) {
            if (written == "MNU\r") p.Arrive(c.reply, 10);
        });
        const auto start = clock.Now();
        std::optional<int> count = -1;
        ASSERT_TRUE(ReadCountReply(session, "MNU\r", count));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(port.ReadAll(), c.left);
        EXPECT_EQ(clock.Now() - start >= link_timing::kUnit, c.waitsForATimeOut);
    }
}

// The family-C count's high byte follows the three-byte header on the wire: one character
// time later at a slow rate, up to an adapter's latency later at a fast one. A byte that comes
// long after belongs to nothing the count waits for.
TEST_F(ReplyReading, TheRecordCountWaitsForAHighByteStillOnItsWay) {
    struct Case {
        int baud;
        int highByteAfterMs;  // after the header; -1: the instrument sends none
        int count;
        size_t leftWaiting;
    };
    const Case cases[] = {
        {4800, 3, 300, 0},                          // one character time at 4800 baud is 2.1 ms
        {115200, 16, 300, 0},                       // an adapter's latency timer
        {4800, -1, 44, 0},                          // no high byte: the count is the low byte
        {115200, -1, 44, 0},  {4800, 2000, 44, 1},  // far too late to be part of the header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, high byte after " +
                     std::to_string(c.highByteAfterMs) + " ms");
        FakePort port(clock_);
        port.Configure("/dev/ttyS0", c.baud);
        RecordingLinkFeedback feedback;
        LinkSession session(port, clock_, feedback);
        ASSERT_TRUE(port.Open());
        port.SetResponder([&](FakePort& p, const std::string& written) {
            if (written != "R\xFF") return;
            p.Arrive(std::string("\x02\x00\x2C", 3), 5);
            if (c.highByteAfterMs >= 0) p.Arrive("\x01", 5 + c.highByteAfterMs);
        });
        int count = -7;
        EXPECT_TRUE(session.Exchange("R\xFF", "\x02", Dialect::kFamilyC, count));
        EXPECT_EQ(count, c.count);
        clock_.Advance(3s);
        EXPECT_EQ(port.BytesWaiting(), c.leftWaiting);
    }
}

TEST_F(ReplyReading, HeaderLineCountsThatAreNoNumberShowNoProgress) {
    for (const std::string header : {"#99999999999;\n", "#-3;\n", "#x;\n", "#4;\n"}) {
        SCOPED_TRACE(header);
        feedback_.secondBar.reset();
        port_.Arrive(header + "\ra\rb\r\n\r#EOF;");
        std::string text;
        EXPECT_TRUE(session_.ReadToEof(text));
        EXPECT_EQ(text, "a\rb\r\n\r#EOF;");
        if (header == "#4;\n") {
            EXPECT_EQ(feedback_.secondBar, 75);  // 100 / 4 x 3 lines
        } else {
            EXPECT_FALSE(feedback_.secondBar.has_value());
        }
    }
}

TEST_F(ReplyReading, EveryLineEndHidesTheSecondBar) {
    feedback_.SetSecondBar(40);  // left by a block read before
    port_.Arrive("SER\r");
    std::string line;
    EXPECT_TRUE(session_.ReadLine(line, 1.5));
    EXPECT_FALSE(feedback_.secondBar.has_value());
}

// Keeps every value the second bar was given, not only the last.
class BarHistory : public RecordingLinkFeedback {
public:
    void SetSecondBar(std::optional<int> percent) override {
        RecordingLinkFeedback::SetSecondBar(percent);
        values.push_back(percent);
    }
    std::vector<std::optional<int>> values;
};

// The long result lines of the slow models move the second bar by their semicolons.
TEST(SecondBar, SlowModelsShowTheProgressOfALongLine) {
    std::string line = "F;12;5;";
    for (int i = 0; i < 802; ++i)
        line += "x;";  // 805 semicolons: 37 + 768
    struct Case {
        std::string modelText;
        bool slow;
    };
    const Case cases[] = {{"VX 07", true}, {"VX 08", true}, {"VX 13", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelText);
        ManualClock clock;
        FakePort port(clock);
        BarHistory feedback;
        LinkSession session(port, clock, feedback);
        ASSERT_TRUE(port.Open());
        session.SetIdentifiedModelText(c.modelText);
        port.Arrive(line + "\r");
        std::string text;
        ASSERT_TRUE(session.ReadLine(text, 1.5));
        EXPECT_EQ(text, line);
        ASSERT_FALSE(feedback.values.empty());
        EXPECT_FALSE(feedback.values.back().has_value()) << "the line end hides the bar";
        if (!c.slow) {
            EXPECT_EQ(feedback.values.size(), 1u);
            continue;
        }
        // Shown at 0, then one value per semicolon count from the third semicolon on.
        ASSERT_EQ(feedback.values.size(), 1u + (805u - 3u + 1u) + 1u);
        EXPECT_EQ(feedback.values[0], 0);
        EXPECT_EQ(feedback.values[1], -4);         // 3 semicolons: (3 - 37) x 100 / 768
        EXPECT_EQ(feedback.values[1 + 34], 0);     // 37
        EXPECT_EQ(feedback.values[1 + 418], 50);   // 421
        EXPECT_EQ(feedback.values[1 + 802], 100);  // 805
        for (size_t i = 2; i + 1 < feedback.values.size(); ++i) {
            EXPECT_GE(*feedback.values[i], *feedback.values[i - 1]) << i;
        }
    }
}

// A port that claims a byte but hands over nothing (a driver losing its device, say).
class LyingPort : public FakePort {
public:
    using FakePort::FakePort;
    size_t BytesWaiting() override { return 1; }
    std::string Read(size_t) override { return {}; }
};

TEST(LyingPortReplies, WaitsStillEndAtTheirTimeOut) {
    ManualClock clock;
    LyingPort port(clock);
    RecordingLinkFeedback feedback;
    LinkSession session(port, clock, feedback);
    ASSERT_TRUE(port.Open());
    std::string text;
    const auto start = clock.Now();
    EXPECT_FALSE(session.ReadLine(text, 1.5));
    EXPECT_EQ(clock.Now() - start, 1296ms);
    EXPECT_FALSE(session.ReadToEof(text));
    EXPECT_EQ(feedback.messages.back(), "msgCommunFail_35   Error #4");
    int count = 0;
    EXPECT_FALSE(session.Exchange("R\xFF", "\x02", Dialect::kFamilyC, count));
}

TEST(IdentifiedModels, TheAdapterSetsItsFamilyButLeavesTheMenuOnAutoFind) {
    LinkState state;
    MarkIdentifiedModel(state, "VX34");
    EXPECT_EQ(state.selectedKey, "AutoFind");
    EXPECT_EQ(state.protocolFamily, 3);
    MarkIdentifiedModel(state, "VX02");
    EXPECT_EQ(state.selectedKey, "VX02");
    EXPECT_EQ(state.protocolFamily, 1);
}

TEST(IdentifiedModels, AutoIdentifiedAdapterIsIdentifiedAgainNextTime) {
    ManualClock clock;
    FakePort port(clock);
    RecordingLinkFeedback feedback;
    LinkSession session(port, clock, feedback);
    int identifications = 0;
    port.SetResponder([&](FakePort& p, const std::string& written) {
        if (written == "MRD\r") p.Arrive("SER\r", 20);
        if (written == "MWH\r") {
            ++identifications;
            p.Arrive("01.70\r03.VX 34\rSER\r", 20);
        }
    });
    LinkState state;
    EXPECT_EQ(CurrentModelKey(session, state), "VX34");
    EXPECT_EQ(state.protocolFamily, 3);
    EXPECT_EQ(CurrentModelKey(session, state), "VX34");
    EXPECT_EQ(identifications, 2);
}

}  // namespace
}  // namespace tessaro
