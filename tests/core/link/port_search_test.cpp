/*
 * Tests AutoFindPort over three candidate ports with a FakePort whose responder answers only on
 * one device at one rate, so the search must reach that pair. It checks the pair found, what the
 * search writes, its log lines, the LinkState it leaves and that the port is closed afterwards.
 * The last test saves and loads the port and rate selection through a MemorySettingsStore.
 */
#include "core/link/port_search.h"

#include <gtest/gtest.h>

#include "fake_port.h"

namespace tessaro {
namespace {

using testing::FakePort;

// An instrument that answers only on one device at one rate.
class PortSearchTest : public ::testing::Test {
protected:
    // Each wake-up is answered only for a matching model, while the MWH identification reply is
    // the same for every model on the right device and rate.
    void InstrumentOn(const std::string& device, int baud, const std::string& model) {
        port_.SetResponder([=](FakePort& port, const std::string& written) {
            if (port.Device() != device || port.Baud() != baud) return;
            if (written == "MRD\r" && model == "A") port.Arrive("SER\r", 20);
            if (written == "MWH\r") port.Arrive("01.70\r03.VX 37T\r07.4711\rSER\r", 20);
            if (written == "MRD" && model == "B") port.Arrive(std::string("SER\0\0", 5), 20);
            if (written == "P" && model == "C") port.Arrive("E", 10);
        });
    }
    // Each candidate pairs a displayed name with a device path; InstrumentOn compares against the
    // path.
    std::vector<PortCandidate> ports_ = {{"COM1", "/dev/ttyS0"}, {"COM33", "/dev/ttyUSB0"}, {"COM34", "/dev/ttyUSB1"}};
    ManualClock clock_;
    FakePort port_{clock_};
    RecordingLinkFeedback feedback_;
    LinkSession session_{port_, clock_, feedback_};
    LinkState state_;
};

TEST_F(PortSearchTest, TheSelectedPortAndRateAreTriedFirstAndAloneWhenTheyAnswer) {
    InstrumentOn("/dev/ttyUSB0", 57600, "A");
    // Port 1 and rate index 4 are preselected, which is where the instrument answers.
    const auto result = AutoFindPort(session_, state_, ports_, 1, 4);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.portIndex, 1u);
    EXPECT_EQ(result.baudIndex, 4);
    // A brand partner's model text, known to the port search.
    EXPECT_EQ(state_.selectedKey, "VX13");
    EXPECT_EQ(result.label, "Ostrel VX 37");
    // No line mentions COM1, so no other port was tried once the selected pair answered.
    for (const auto& line : result.log) EXPECT_EQ(line.find("COM:1 "), std::string::npos) << line;
    EXPECT_EQ(result.log.front(), "COM:33 / BR:4800   SUCCESS_1A");
    EXPECT_FALSE(port_.IsOpen());
}

TEST_F(PortSearchTest, TheSecondPassTriesEveryPortFromTheFastestRateDown) {
    InstrumentOn("/dev/ttyUSB1", 19200, "A");
    // The preselected pair 0/0 is silent, so the result comes from the later pass over every port.
    const auto result = AutoFindPort(session_, state_, ports_, 0, 0);
    ASSERT_TRUE(result.found);
    EXPECT_EQ(result.portIndex, 2u);
    EXPECT_EQ(result.baudIndex, 2);
}

TEST_F(PortSearchTest, AFamilyBModelNeverSendsTheOtherWakeUps) {
    InstrumentOn("/dev/ttyUSB1", 9600, "B");
    // A family-1 selection limits the search to the family-B wake-up.
    state_.selectedKey = "VX02";
    state_.protocolFamily = 1;
    AutoFindPort(session_, state_, ports_, 0, 0);
    for (const auto& write : port_.writes) {
        EXPECT_NE(write, "MRD\r");
        EXPECT_NE(write, "P");
    }
}

TEST_F(PortSearchTest, CancelEndsTheSearchAsNotFound) {
    InstrumentOn("/dev/ttyUSB1", 4800, "A");
    port_.SetResponder([&](FakePort&, const std::string&) { session_.RequestCancel(); });
    const auto result = AutoFindPort(session_, state_, ports_, 0, 0);
    EXPECT_FALSE(result.found);
    EXPECT_TRUE(feedback_.messages.empty());
    // The responder cancels at the first write, so fewer than three writes go out.
    EXPECT_LT(port_.writes.size(), 3u);
}

TEST_F(PortSearchTest, PortsThatDoNotOpenAreSkipped) {
    port_.openable = false;
    const auto result = AutoFindPort(session_, state_, ports_, 0, 0);
    EXPECT_FALSE(result.found);
    // A port that never opens gets no writes, only an EXCEPT log line.
    EXPECT_TRUE(port_.writes.empty());
    EXPECT_EQ(result.log.front(), "COM:1 / BR:4800   EXCEPT_1A");
}

}  // namespace
}  // namespace tessaro

#include "core/link/port_settings.h"

namespace tessaro {
namespace {

TEST(PortSettings, StoredPortAndRate) {
    const std::vector<PortCandidate> ports = {{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/ttyS2"}, {"COM7", "/dev/ttyS6"}};
    MemorySettingsStore settings;
    // Port index 2 is COM7, stored as 6, while the rate index is stored as given.
    SavePortSettings(settings, ports, {2, 4});
    EXPECT_EQ(settings.ReadInteger("COMPort", -1), 6);
    EXPECT_EQ(settings.ReadInteger("BaudRate", -1), 4);

    settings.WriteInteger("COMPort", 2);
    // COMPort 2 names COM3, found at index 1 of this list.
    EXPECT_EQ(LoadPortSettings(settings, ports, {}).portIndex, 1);  // COM3 present
    const std::vector<PortCandidate> withoutCom3 = {{"COM1", "/dev/ttyS0"}, {"COM7", "/dev/ttyS6"}};
    EXPECT_EQ(LoadPortSettings(settings, withoutCom3, {}).portIndex, 0);  // absent: the first

    MemorySettingsStore empty;
    // An empty store falls back to the first port but keeps the given rate index 5.
    const PortSelection kept = LoadPortSettings(empty, ports, {2, 5});
    EXPECT_EQ(kept.portIndex, 0);
    EXPECT_EQ(kept.baudIndex, 5);  // no stored rate keeps the current one
}

}  // namespace
}  // namespace tessaro
