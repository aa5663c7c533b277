/*
 * Exercises instrument identification over FakePort. A responder scripts either a family-A
 * instrument, whose commands and replies end in CR, or a family-B instrument, whose commands carry
 * no CR and whose identification comes as a NUL-separated block. The tests check how the numbered
 * reply lines fill TInstrumentData and how AutoIdentify tries family A before family B and records
 * the family and the model key in LinkState. They also cover the helpers that derive a region and
 * a firmware number from version text.
 */
#include "core/link/identification.h"

#include <gtest/gtest.h>

#include "core/link/model_table.h"
#include "fake_port.h"

namespace tessaro {
namespace {

using testing::FakePort;

// Members are built in declaration order, so the clock exists before the port, and both exist
// before the session that also takes the feedback.
class IdentificationTest : public ::testing::Test {
protected:
    ManualClock clock_;
    FakePort port_{clock_};
    RecordingLinkFeedback feedback_;
    LinkSession session_{port_, clock_, feedback_};
    LinkState state_;

    // A family-A instrument that answers the wake-up and the identification query.
    void FamilyAInstrument(const std::string& modelText, const std::string& hwVersion = "HW 2.0-DE") {
        // The wake-up answer arrives after 20 ms and the identification after 40 ms on the virtual
        // clock, so the code under test sees them only if it waits.
        port_.SetResponder([=](FakePort& port, const std::string& written) {
            if (written == "MRD\r") port.Arrive("%\rSER\r", 20);
            if (written == "MWH\r") {
                port.Arrive("01.70\r02.Installation tester\r03." + modelText + "\r04.1.4.2\r05." +
                                hwVersion + "\r06.x\r07.12345678\r08.Maker_Line 2\x01\r09.User\r"
                                "10.D3\r11.2026-01-15\r12.4\rSER\r",
                            40);
            }
        });
    }
};

TEST_F(IdentificationTest, FamilyAFillsTheInstrumentData) {
    FamilyAInstrument("VX 13BT");
    ASSERT_TRUE(port_.Open());
    TInstrumentData data;
    // The expected values trace to the reply lines: 01 gives the class, 03 the model text, 07 the
    // serial number, 08 the firm data and 12 the structure levels, while the region comes from the
    // suffix of the hardware version.
    ASSERT_TRUE(IdentifyFamilyA(session_, data));
    EXPECT_EQ(data.InstrClass, "70");
    EXPECT_EQ(data.ModelText, "VX 13BT");
    EXPECT_EQ(data.SerialNo, "12345678");
    EXPECT_EQ(data.FirmData, "Maker\rLine 2");  // "_" is a line break, control bytes dropped
    EXPECT_EQ(data.StructLevels, "4");
    EXPECT_EQ(data.RegionCode, "DE");
    EXPECT_TRUE(MatchesSelectedModel(data, "VX13"));
    EXPECT_FALSE(MatchesSelectedModel(data, "VX07"));
    data.InstrClass = "99";
    EXPECT_FALSE(MatchesSelectedModel(data, "VX13"));
}

TEST_F(IdentificationTest, AutoIdentifyMarksTheIdentifiedModel) {
    FamilyAInstrument("VX 13BT");
    // With no model selected, asking for the current key identifies the instrument, stores the key
    // and the family, and ends the session with MEX.
    EXPECT_EQ(CurrentModelKey(session_, state_), "VX13");
    EXPECT_EQ(state_.selectedKey, "VX13");
    EXPECT_EQ(state_.protocolFamily, 3);
    EXPECT_TRUE(port_.written.ends_with("MEX\r"));
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_TRUE(feedback_.messages.empty());
}

TEST_F(IdentificationTest, AutoIdentifyFindsAFamilyBInstrument) {
    port_.SetResponder([](FakePort& port, const std::string& written) {
        if (written == "MRD") port.Arrive(std::string("SER\0\0", 5), 20);
        if (written == "MWH") {
            const std::string block = std::string("\x46\x00", 2) + "Tester" + std::string(1, '\0') +
                                      "VX 02" + std::string(1, '\0') + "1.2-E" + std::string(1, '\0') +
                                      "998877";
            // A single byte after the header holds the block length, so this block must stay under
            // 256 bytes.
            port.Arrive("SWH" + std::string(1, '\0') + static_cast<char>(block.size()) + block, 20);
        }
    });
    state_.variantName = "Tessaro";
    // Family B answers only commands without CR, so identification gets past the unanswered
    // family-A attempt before it reaches this reply.
    EXPECT_EQ(AutoIdentify(session_, state_), "VX02");
    EXPECT_EQ(state_.protocolFamily, 1);
    EXPECT_EQ(state_.instrument.InstrClass, "70");
    EXPECT_EQ(state_.instrument.ModelText, "VX 02");
    EXPECT_EQ(state_.instrument.FwVersion, "1.2-E");
    EXPECT_EQ(state_.instrument.RegionCode, "EU");
    // The family-A wake-up was tried first, without an answer.
    EXPECT_TRUE(port_.written.starts_with("MRD\rMRD"));
    EXPECT_TRUE(port_.written.ends_with("MEX"));
}

TEST_F(IdentificationTest, SilenceEndsAfterTheOverallWindowWithAMessage) {
    // No responder is set, so nothing ever arrives; the clock bound shows that the attempts give
    // up within a fixed window instead of waiting forever.
    EXPECT_EQ(AutoIdentify(session_, state_), "");
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgConnectError_35"});
    EXPECT_LT(clock_.Now(), std::chrono::milliseconds(4320 + 300 + 3000));
}

TEST(RegionFromVersion, Suffixes) {
    struct Case {
        const char* version;
        const char* region;
    };
    // The text after the dash picks the region, and a trailing x is ignored; a version without a
    // known suffix leaves the caller's value as it was.
    const Case cases[] = {
        {"1.2-ESPx", "ESP"}, {"HW UK  ", "Tarvo"}, {"2.0-E", "EU"}, {"2.0-Ex", "EU"},
        {"3.1-OST", "AVSTRIJA"}, {"1.0-Karrowx", "Karrow"}, {"1.0-DE", "DE"},
        {"1.05", "previous"},  // no suffix: the code stays
    };
    for (const auto& c : cases) {
        std::string region = "previous";
        RegionFromVersion(c.version, region);
        EXPECT_EQ(region, c.region) << c.version;
    }
}

TEST(FamilyB, FirmwareNumberDecidesTheHardwareQuery) {
    // A leading letter or dot is skipped and trailing letters stop the number, so "1.09" is read
    // as 1.09 and compares below 1.1.
    EXPECT_DOUBLE_EQ(FirmwareNumber("V1.1"), 1.1);
    EXPECT_LT(FirmwareNumber("1.09"), 1.1);
    EXPECT_DOUBLE_EQ(FirmwareNumber(".1.25b"), 1.25);
}

}  // namespace
}  // namespace tessaro
