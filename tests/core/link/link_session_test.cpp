/*
 * Drives LinkSession against a FakePort on a ManualClock, so every wait and time-out runs on
 * simulated time. Each test installs a responder that reacts to what the session writes by
 * scheduling bytes to arrive at later clock offsets. It then checks the result, the bytes written,
 * the elapsed simulated time and what RecordingLinkFeedback received. The expected timings are
 * multiples of 0.864 s: a line waits 1.5 of them (1.296 s), an exchange window three and the
 * family-A wake-up window ten.
 */
#include "core/link/link_session.h"

#include <gtest/gtest.h>

#include "fake_port.h"

namespace tessaro {
namespace {

using testing::FakePort;
using namespace std::chrono_literals;

class LinkSessionTest : public ::testing::Test {
protected:
    ManualClock clock_;
    FakePort port_{clock_};
    RecordingLinkFeedback feedback_;
    // Declared last so that the clock, port and feedback it refers to are constructed before it
    // and destroyed after it.
    LinkSession session_{port_, clock_, feedback_};
};

TEST_F(LinkSessionTest, FamilyAWakesThroughBusyLines) {
    int wakes = 0;
    // Reacts only to the family-A wake-up with its carriage return; other writes get no bytes.
    port_.SetResponder([&](FakePort& port, const std::string& written) {
        if (written != "MRD\r") return;
        ++wakes;
        // Busy lines keep restarting the 0.864 s reply wait; the answer comes after 2.4 s.
        for (int i = 1; i <= 4; ++i) port.Arrive("%BUSY\r", i * 600);
        // 2900 ms is 500 ms after the last busy line, inside the 864 ms wait that line restarted,
        // so the first wake-up already succeeds.
        port.Arrive("SER\r", 2400 + 500);
    });
    EXPECT_TRUE(session_.Connect(Dialect::kFamilyA));
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(port_.IsOpen());
    EXPECT_TRUE(feedback_.messages.empty());
    EXPECT_EQ(feedback_.steps.at(0), "ConnectInstr_35");
}

TEST_F(LinkSessionTest, NoAnswerWithinTheWindowFailsWithAMessage) {
    int wakes = 0;
    // Counts wake-ups but never answers, so the whole window is spent.
    port_.SetResponder([&](FakePort&, const std::string&) { ++wakes; });
    const auto start = clock_.Now();
    EXPECT_FALSE(session_.Connect(Dialect::kFamilyA));
    const auto spent = clock_.Now() - start;
    // 0.2 s before, the 8.64 s window (each wake-up waits one 1.296 s line), 1 s after.
    EXPECT_GE(spent, 200ms + 8640ms + 1000ms);
    // The upper bound lets the last wake-up's full 1.296 s wait run past the window, plus 10 ms of
    // slack.
    EXPECT_LE(spent, 200ms + 8640ms + 1296ms + 1000ms + 10ms);
    // Six 1.296 s waits end at 7.776 s, still inside 8.64 s, so a seventh wake-up is sent; it ends
    // at 9.072 s, past the window.
    EXPECT_EQ(wakes, 7);
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgConnectError_35"});
}

TEST_F(LinkSessionTest, APortThatCannotOpenSaysSo) {
    // Makes the fake's Open fail, so no wake-up is ever written.
    port_.openable = false;
    EXPECT_FALSE(session_.Connect(Dialect::kFamilyB));
    // The port's own reason comes with the message: it is what the user can act on.
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgNotAvailPort_35 (cannot open)"});
}

TEST_F(LinkSessionTest, FamiliesBAndCWakeOnBytes) {
    port_.SetResponder([](FakePort& port, const std::string& written) {
        // Family B wakes with a bare MRD and family C with P; neither carries a line end.
        if (written == "MRD") port.Arrive("SER\x01\x02", 100);
        if (written == "P") port.Arrive("E", 50);
    });
    EXPECT_TRUE(session_.Connect(Dialect::kFamilyB));
    session_.Disconnect(Dialect::kFamilyB);
    // Disconnecting family B sends MEX before closing the port.
    EXPECT_TRUE(port_.written.ends_with("MEX"));
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_TRUE(session_.Connect(Dialect::kFamilyC));
    const auto before = port_.written.size();
    session_.Disconnect(Dialect::kFamilyC);
    EXPECT_EQ(port_.written.size(), before);  // family C only closes
}

TEST_F(LinkSessionTest, ReadLineTimesOutAfterOneAndAHalfUnits) {
    ASSERT_TRUE(port_.Open());
    port_.Arrive("partial", 100);
    std::string line;
    const auto start = clock_.Now();
    // Only "partial" arrives and no CR, so the wait runs its full 1.5 × 864 ms; the false return
    // still leaves the bytes read in line.
    EXPECT_FALSE(session_.ReadLine(line, 1.5));
    EXPECT_EQ(clock_.Now() - start, 1296ms);
    EXPECT_EQ(line, "partial");

    // Arrives at once; only CR ends a line, and "rest" stays in the port.
    port_.Arrive("A\nB\rrest", 0);
    EXPECT_TRUE(session_.ReadLine(line, 1.5));
    EXPECT_EQ(line, "A\nB");  // a LF before CR stays in the line
}

TEST_F(LinkSessionTest, SlowModelsStretchTheLineTimeoutWithEveryByte) {
    ASSERT_TRUE(port_.Open());
    // With this model text each byte restarts the wait, and bytes 1000 ms apart stay under 1296
    // ms.
    session_.SetIdentifiedModelText("VX 07");
    // A byte every second: each restarts the 1.296 s wait.
    for (int i = 0; i < 6; ++i) port_.Arrive("x", 1000 * (i + 1));
    port_.Arrive("\r", 7000);
    std::string line;
    EXPECT_TRUE(session_.ReadLine(line, 1.5));
    EXPECT_EQ(line, "xxxxxx");

    // VX 13 gets no restart per byte, so the same spacing with no CR ends in a time-out.
    session_.SetIdentifiedModelText("VX 13");
    for (int i = 0; i < 3; ++i) port_.Arrive("y", 1000 * (i + 1));
    EXPECT_FALSE(session_.ReadLine(line, 1.5));
}

TEST_F(LinkSessionTest, LongLinesOfSlowModelsMoveTheSecondBar) {
    ASSERT_TRUE(port_.Open());
    session_.SetIdentifiedModelText("VX 08");
    std::string text = "F;12;5;";
    for (int i = 0; i < 421; ++i) text += "1;";
    port_.Arrive(text + "\r");
    std::string line;
    EXPECT_TRUE(session_.ReadLine(line, 1.5));
    EXPECT_FALSE(feedback_.secondBar.has_value());  // hidden again at the end of the line
}

TEST_F(LinkSessionTest, CountedRepliesAreReadOnlyWhenComplete) {
    ASSERT_TRUE(port_.Open());
    port_.SetResponder([](FakePort& port, const std::string& written) {
        if (written != "MNU") return;
        port.Arrive("SNU", 100);       // the header arrives in two pieces
        port.Arrive(std::string("\x00\x01\x2C", 3), 600);
    });
    int count = 0;
    // The header comes as SNU at 100 ms and its count bytes at 600 ms; the count is 1 × 256 + 44 =
    // 300, and one write shows the command was not resent while the header was incomplete.
    EXPECT_TRUE(session_.Exchange("MNU", "SNU", Dialect::kFamilyB, count));
    EXPECT_EQ(count, 300);
    EXPECT_EQ(port_.writes.size(), 1u);
}

TEST_F(LinkSessionTest, ExchangeRepeatsTheCommandAndFailsWithError2C) {
    ASSERT_TRUE(port_.Open());
    int sends = 0;
    port_.SetResponder([&](FakePort&, const std::string&) { ++sends; });
    int count = -1;
    // No reply ever comes, so the command is resent until the window runs out and error 2C is
    // reported.
    EXPECT_FALSE(session_.Exchange("MWH", "SWH", Dialect::kFamilyB, count));
    EXPECT_EQ(sends, 3);  // 2.592 s window, 0.864 s each
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgCommunFail_35   Error #2C"});
}

TEST_F(LinkSessionTest, AWrongReplyPrefixFailsSilently) {
    ASSERT_TRUE(port_.Open());
    // The reply has the wrong prefix; no message is raised, and LastReply keeps what was read.
    port_.SetResponder([](FakePort& port, const std::string&) { port.Arrive(std::string("XYZ\x00\x05", 5), 10); });
    int count = 0;
    EXPECT_FALSE(session_.Exchange("MWH", "SWH", Dialect::kFamilyB, count));
    EXPECT_TRUE(feedback_.messages.empty());
    EXPECT_EQ(session_.LastReply().substr(0, 3), "XYZ");
}

TEST_F(LinkSessionTest, CancelDuringExchangeIsSilentAndStaysSetUntilDisconnect) {
    ASSERT_TRUE(port_.Open());
    // Cancels from inside the first write.
    port_.SetResponder([&](FakePort&, const std::string&) { session_.RequestCancel(); });
    int count = 0;
    EXPECT_FALSE(session_.Exchange("MWH", "SWH", Dialect::kFamilyB, count));
    EXPECT_TRUE(feedback_.messages.empty());
    EXPECT_TRUE(session_.CancelRequested());
    session_.Disconnect(Dialect::kFamilyB);
    EXPECT_FALSE(session_.CancelRequested());
}

TEST_F(LinkSessionTest, ReadBlockWaitsLongerForLargeBlocksAtLowSpeed) {
    // A small block at 115200 baud gets three units (2.592 s); 1000 bytes at 4800 baud get 7.2 s.
    EXPECT_EQ(link_timing::BlockTimeout(10, 115200), 2592ms);
    EXPECT_EQ(link_timing::BlockTimeout(1000, 4800), 7200ms);
    port_.Configure("/dev/fake", 4800);
    ASSERT_TRUE(port_.Open());
    // Arrives at 6 s, inside the 7.2 s allowed for 1000 bytes at 4800 baud.
    port_.Arrive(std::string(1000, 'x'), 6000);
    EXPECT_TRUE(session_.ReadBlock(1000));
    EXPECT_EQ(session_.ReplyBuffer().size(), 1000u);
    // Nothing more is waiting, so the five-byte read times out with error 3.
    EXPECT_FALSE(session_.ReadBlock(5));
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgCommunFail_35   Error #3"});
}

TEST_F(LinkSessionTest, ReadToEofReadsTheCountedBlock) {
    ASSERT_TRUE(port_.Open());
    // The #2; header line and the CR after it are dropped; the text keeps everything up to and
    // including #EOF;.
    port_.Arrive("#2;\n\rline one\rline two\r\n\r#EOF;");
    std::string text;
    EXPECT_TRUE(session_.ReadToEof(text));
    EXPECT_EQ(text, "line one\rline two\r\n\r#EOF;");
    port_.Arrive("no end");
    EXPECT_FALSE(session_.ReadToEof(text));
    EXPECT_EQ(feedback_.messages.back(), "msgCommunFail_35   Error #4");
}

}  // namespace
}  // namespace tessaro
