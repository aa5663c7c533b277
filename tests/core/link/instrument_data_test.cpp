// The instrument data exchanges and the PV module transfer on the scripted port.

#include "core/link/instrument_data.h"

#include <gtest/gtest.h>

#include "core/link/checksum.h"
#include "core/link/pv_module_link.h"
#include "scripted_instrument.h"
#include "simulated_port.h"

namespace tessaro {
namespace {

using testing::FakePort;
using testing::ScriptedInstrument;

// A block is the command header followed by its payload. A text block carries the 16-bit sum of
// its bytes with the low byte first, then the text and a closing NUL: A, B, CR and C sum to 211 =
// 0xD3 with a high byte of 0, and the digits 1 and 2 sum to 99 = 0x63.
TEST(InstrumentDataBlocks, DateAndTextBlocks) {
    const LocalDateTime when{2026, 12, 13, 14, 5, 9};
    // Date fields travel as hex, each followed by CR: 2026 is 7EA, 12 is 0C, 13 is 0D and 14 is
    // 0E.
    EXPECT_EQ(DateBlock("MDT\r", when), "MDT\r7EA\r0C\r0D\r0E\r05\r09\r");
    // Two typed lines "AB" and "C": the memo's CR LF travels as CR.
    EXPECT_EQ(TextBlock("MWU\r", WithoutLineFeeds("AB\r\nC")), std::string("MWU\r\xD3\x00"
                                                                           "AB\rC\x00",
                                                                           11));
    // The serial number's sum is combined with the guard value.
    EXPECT_EQ(TextBlock("MWN\r", "12", uint16_t{0x1200}), std::string("MWN\r\x63\x12"
                                                                      "12\x00",
                                                                      9));
    // Only bits 0 to 15 of the sum travel.
    const std::string large(300, '\xFF');
    // Worked sum: 300 × 255 = 76500 = 0x12AD4, so the block carries 0xD4 and then 0x2A, and bit 16
    // is lost.
    const std::string block = TextBlock("MWF\r", large);
    EXPECT_EQ(static_cast<unsigned char>(block[4]), (300 * 255) & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(block[5]), ((300 * 255) >> 8) & 0xFF);
}

// Each case fixes one result. A carry keeps the width of an eight-digit serial, a short text such
// as 0099 grows by a digit, and empty text, text with a non-digit or an all-nines eight-digit
// serial gives no result.
TEST(InstrumentDataBlocks, IncrementKeepsLeadingZeros) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"00000099", "00000100"}, {"00000000", "00000001"},
        {"12345678", "12345679"}, {"0", "1"},
        {"0099", "00100"},        {"99999999", std::nullopt},
        {"", std::nullopt},       {"12a", std::nullopt},
        {"09999999", "10000000"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(IncrementSerial(text), expected) << text;
}

TEST(ServiceModes, WordsComeFromTheSettings) {
    // An empty store yields the default service words, which the cases below use without spelling
    // them out.
    MemorySettingsStore store;
    ServiceSettings settings = ServiceSettings::From(store);
    struct Case {
        std::vector<std::string> args;
        bool factory;
        bool calibration;
    };
    // The factory word counts only as the first argument, while the calibration word is found in
    // any position.
    const Case cases[] = {
        {{}, false, false},
        {{"house.TSR"}, false, false},
        {{settings.factoryWord}, true, false},
        {{settings.calibrationWord}, false, true},
        {{settings.factoryWord, settings.calibrationWord}, true, true},
        {{"x", settings.factoryWord}, false, false},
        {{"x", settings.calibrationWord}, false, true},
    };
    for (const Case& c : cases) {
        const ServiceModes modes = ServiceModesOf(c.args, settings);
        EXPECT_EQ(modes.factory, c.factory);
        EXPECT_EQ(modes.calibration, c.calibration);
    }
    // Changed settings replace the defaults: the old factory word stops working, and an empty
    // calibration word matches nothing, not even an empty argument.
    store.WriteString("ServiceWordFactory", "other");
    store.WriteString("ServiceWordCalibration", "");
    store.WriteInteger("SerialNumberGuard", 0x1234);
    const ServiceSettings changed = ServiceSettings::From(store);
    EXPECT_TRUE(ServiceModesOf({"other"}, changed).factory);
    EXPECT_FALSE(ServiceModesOf({settings.factoryWord}, changed).factory);
    EXPECT_FALSE(ServiceModesOf({""}, changed).calibration);
    EXPECT_EQ(changed.serialGuard, 0x1234);
    EXPECT_TRUE(IsServiceWord("other", changed));
    EXPECT_FALSE(IsServiceWord("", changed));
}

// Shares one port, clock and session within a test. Instrument swaps in a fresh scripted
// instrument, and status_ decides the reply each data block gets; by default that is a plain SER
// line.
class InstrumentDataTest : public ::testing::Test {
protected:
    ManualClock clock_;
    FakePort port_{clock_};
    RecordingLinkFeedback feedback_;
    LinkSession session_{port_, clock_, feedback_};
    LinkState state_;
    std::vector<std::string> blocks_;
    std::function<std::string(const std::string&)> status_ = [](const std::string&) {
        return "SER\r";
    };
    std::unique_ptr<ScriptedInstrument> instrument_;

    void Instrument(const std::string& key, const std::string& modelText) {
        SelectModel(state_, key);
        instrument_ = std::make_unique<ScriptedInstrument>(port_, modelText, "4");
        // Only the first three characters are kept, so blocks_ lists command names such as MDT
        // whatever their payload. The reply is taken from status_ at call time, so a test can
        // change it after calling Instrument.
        instrument_->script = [this](const std::string& written) {
            blocks_.push_back(written.substr(0, 3));
            return status_(written);
        };
    }

    // Every call returns the same data apart from the two service modes, so the tests differ only
    // in which blocks the modes allow.
    InstrumentDataToSend Data(bool factory, bool calibration) {
        InstrumentDataToSend data;
        data.serialNo = "00001235";
        data.firmData = "Maker";
        data.userData = "AB\r\nC";
        data.modes = {factory, calibration};
        data.serialGuard = 0x5A3C;
        data.now = {2026, 12, 13, 14, 5, 9};
        return data;
    }
};

TEST_F(InstrumentDataTest, SendWritesWhatTheServiceModesAllow) {
    Instrument("VX13", "VX 13BT");
    // Without service modes only the date and the user text go out.
    EXPECT_EQ(SendInstrumentData(session_, state_, Data(false, false)), SendDataEnd::kSent);
    EXPECT_EQ(blocks_, (std::vector<std::string>{"MDT", "MWU"}));
    EXPECT_TRUE(port_.written.find(std::string("MWU\r\xD3\x00"
                                               "AB\rC\x00",
                                               11)) != std::string::npos);
    blocks_.clear();
    // With both modes on, the serial number and the firm data come before the user text and an MCD
    // block follows it; the session still ends with MEX and closes the port.
    EXPECT_EQ(SendInstrumentData(session_, state_, Data(true, true)), SendDataEnd::kSent);
    EXPECT_EQ(blocks_, (std::vector<std::string>{"MDT", "MWN", "MWF", "MWU", "MCD"}));
    EXPECT_TRUE(feedback_.messages.empty());
    EXPECT_EQ(port_.writes.back(), "MEX\r");
    EXPECT_FALSE(port_.IsOpen());
}

TEST_F(InstrumentDataTest, StatusReplies) {
    struct Case {
        std::string reply;
        SendDataEnd end;
        std::vector<std::string> messages;
        size_t blocks;
    };
    // A bare SER, SER0 or OK counts as accepted. SER with another number reports that number and
    // stops after the first block, and no reply at all also stops there.
    const Case cases[] = {
        {"SER\r", SendDataEnd::kSent, {}, 2},
        {"SER0\r", SendDataEnd::kSent, {}, 2},
        {"OK\r", SendDataEnd::kSent, {}, 2},
        {"SER7\r", SendDataEnd::kFailed, {"Error: #7", "msgSendError_35"}, 1},
        {"", SendDataEnd::kFailed, {"msgSendError_35"}, 1},
    };
    for (const Case& c : cases) {
        blocks_.clear();
        feedback_.messages.clear();
        // The scripted instrument is rebuilt for each case; status_ captures the case by
        // reference, which stays valid for the whole loop body.
        Instrument("VX13", "VX 13BT");
        status_ = [&](const std::string&) { return c.reply; };
        EXPECT_EQ(SendInstrumentData(session_, state_, Data(false, false)), c.end) << c.reply;
        EXPECT_EQ(feedback_.messages, c.messages) << c.reply;
        EXPECT_EQ(blocks_.size(), c.blocks) << c.reply;
    }
}

TEST_F(InstrumentDataTest, SendWithOtherFamilies) {
    // For VX33 nothing is sent and nothing is reported; for VX02 nothing is sent but a connect
    // error is reported. In both cases the port receives no write.
    SelectModel(state_, "VX33");
    EXPECT_EQ(SendInstrumentData(session_, state_, Data(false, false)), SendDataEnd::kNothingSent);
    EXPECT_TRUE(feedback_.messages.empty());
    SelectModel(state_, "VX02");
    EXPECT_EQ(SendInstrumentData(session_, state_, Data(false, false)), SendDataEnd::kNothingSent);
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgConnectError_35"});
    EXPECT_TRUE(port_.writes.empty());
}

TEST_F(InstrumentDataTest, ReceiveFillsOrEmptiesTheData) {
    Instrument("VX13", "VX 13BT");
    state_.instrument.UserData = "old";
    ASSERT_TRUE(ReceiveInstrumentData(session_, state_));
    EXPECT_EQ(state_.instrument.ModelText, "VX 13BT");
    // The serial number comes from the scripted instrument's identification, and the old user text
    // is cleared instead of kept.
    EXPECT_EQ(state_.instrument.SerialNo, "00001234");
    EXPECT_EQ(state_.instrument.UserData, "");
    EXPECT_FALSE(port_.IsOpen());

    // Replacing the responder leaves only the wake-up answered, so identification fails and the
    // stale serial number is cleared.
    port_.SetResponder([](FakePort& port, const std::string& written) {
        if (written == "MRD\r") port.Arrive("SER\r", 10);  // and then no identification
    });
    state_.instrument.SerialNo = "kept?";
    EXPECT_FALSE(ReceiveInstrumentData(session_, state_));
    EXPECT_EQ(state_.instrument.SerialNo, "");
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgConnectError_35"});
}

TEST(SendButton, StateByModelEntry) {
    // nullopt for VX33 marks a model entry with no send state at all, which is distinct from
    // false.
    EXPECT_EQ(SendEnabledFor("AutoFind"), true);
    EXPECT_EQ(SendEnabledFor("VX13"), true);
    EXPECT_EQ(SendEnabledFor("VX02"), false);
    EXPECT_EQ(SendEnabledFor("VX33"), std::nullopt);
}

// --- PV modules ---

TPV_Modul Module(std::string name) {
    // Numeric fields are kept as text, exactly as ModuleLine writes them out.
    TPV_Modul module;
    module.Name = std::move(name);
    module.Pmax = "250";
    module.NOCT = "42.0";
    module.Umpp = "30.5";
    module.Impp = "8.2";
    module.Isc = "8.9";
    module.Uoc = "37.1";
    module.Alpha = "4.5";
    module.Beta = "-0.13";
    module.Gamma = "-0.440";
    module.Rs = "0.50";
    return module;
}

TEST(PvModuleLine, FieldsAndAlpha) {
    // The line is "M;" followed by the fields, each ending in ";", with 12 after Pmax and Alpha
    // rescaled, so 4.5 becomes 0.004500.
    EXPECT_EQ(ModuleLine(Module("Sun 250")),
              "M;Sun 250;250;12;42.0;30.5;8.2;8.9;37.1;0.004500;-0.13;-0.440;0.50;");
    // Alpha is divided by 1000 and written with six decimals: 12.345 gives 0.012345 and 300 gives
    // 0.300000. A comma is accepted as the decimal mark, and text that is not a single number
    // gives nullopt.
    const std::pair<std::string, std::optional<std::string>> alphas[] = {
        {"4.5", "0.004500"}, {"12.345", "0.012345"}, {"4,5", "0.004500"}, {"-2", "-0.002000"},
        {"300", "0.300000"}, {"abc", std::nullopt},  {"", std::nullopt},  {"1.2.3", std::nullopt},
    };
    for (const auto& [text, expected] : alphas)
        EXPECT_EQ(AlphaForInstrument(text), expected) << text;
}

// Extends the fixture with a scripted PV instrument. The count command is answered with countLine,
// each module request is passed to moduleReply_, and stored_ collects the module lines that are
// sent.
class PvTransferTest : public InstrumentDataTest {
protected:
    std::vector<std::string> stored_;
    std::function<std::string(int)> moduleReply_;

    void PvInstrument(const std::string& countLine) {
        SelectModel(state_, "VX08");
        instrument_ = std::make_unique<ScriptedInstrument>(port_, "VX 08", "4");
        // Writes are recorded whole here, unlike in the base fixture, so tests can count repeated
        // requests such as MM1;1.
        instrument_->script = [this, countLine](const std::string& written) -> std::string {
            blocks_.push_back(written);
            if (written == "MNM\r") return countLine + "\rSER\r";
            if (written.starts_with("MM1;")) {
                const int n = std::stoi(written.substr(4));
                // Without moduleReply_ a request gets no answer, which the code under test meets
                // as a time-out.
                return moduleReply_ ? moduleReply_(n) : std::string();
            }
            if (written == "MCP\r") return "SER\r";
            if (written.starts_with("M;")) {
                stored_.push_back(written);
                // The fifth stored line gets SER99, which the send test expects to be reported as
                // a full memory.
                return stored_.size() == 5 ? "SER99\r" : "SER\r";
            }
            return {};
        };
    }
};

TEST_F(PvTransferTest, ReceiveAsksForEachModuleAndDropsTheGivenUp) {
    PvInstrument("3;");
    // Module 2 answers with an error status and is dropped; modules 1 and 3 carry a valid check
    // suffix.
    moduleReply_ = [](int n) -> std::string {
        if (n == 2) return "SER2\r";
        const std::string line = "M;Mod" + std::to_string(n) + ";250;12;";
        return line + CheckSuffixOf(line) + "\rSER\r";
    };
    // The list starts with four entries and ends with the two received ones, so the receive
    // replaces the list instead of appending to it.
    std::vector<TPV_Modul> modules(4);
    EXPECT_EQ(ReceiveModules(session_, state_, modules), ModuleTransferEnd::kDone);
    // The third module is still asked for by number after the second one failed.
    EXPECT_TRUE(std::find(blocks_.begin(), blocks_.end(), "MM1;3\r") != blocks_.end());
    ASSERT_EQ(modules.size(), 2u);
    EXPECT_TRUE(modules[0].Line.starts_with("M;Mod1;"));
    EXPECT_TRUE(modules[1].Line.starts_with("M;Mod3;"));
    // Dropped modules are counted in one message, which comes before the success message.
    EXPECT_EQ(feedback_.messages, (std::vector<std::string>{"Recognised   1  corrupted modules !",
                                                            "msgSuccesExec_35"}));
}

TEST_F(PvTransferTest, CountRepliesThatEndTheReceive) {
    struct Case {
        std::string countLine;
        ModuleTransferEnd end;
        std::vector<std::string> messages;
    };
    // A count of 0 stores nothing and reports nothing. A non-number, or a count without its
    // semicolon, is reported as corrupt. In every case the caller's list keeps its two entries.
    const Case cases[] = {
        {"0;", ModuleTransferEnd::kNothingStored, {}},
        {"x;", ModuleTransferEnd::kFailed, {"msgDataCorrupt_35", "msgCommunFail_35"}},
        {"3", ModuleTransferEnd::kFailed, {"msgDataCorrupt_35", "msgCommunFail_35"}},
    };
    for (const Case& c : cases) {
        feedback_.messages.clear();
        PvInstrument(c.countLine);
        std::vector<TPV_Modul> modules(2);
        EXPECT_EQ(ReceiveModules(session_, state_, modules), c.end) << c.countLine;
        EXPECT_EQ(feedback_.messages, c.messages) << c.countLine;
        EXPECT_EQ(modules.size(), 2u) << c.countLine;
    }
}

TEST_F(PvTransferTest, ABadCheckIsAskedAgain) {
    // Busy lines before the count, and the status line of the broken answer still pending
    // when the module is asked for again: neither may be taken for an answer.
    PvInstrument("%\r%\r1;");
    int asked = 0;
    moduleReply_ = [&](int) -> std::string {
        const std::string line = "M;Mod;250;12;";
        // The first answer has a check suffix that does not match, so the module is asked for once
        // more and the second, valid answer is kept.
        return line + (++asked == 1 ? std::string(";!0000") : CheckSuffixOf(line)) + "\rSER\r";
    };
    std::vector<TPV_Modul> modules;
    EXPECT_EQ(ReceiveModules(session_, state_, modules), ModuleTransferEnd::kDone);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_TRUE(modules[0].Line.starts_with("M;Mod;250;12;")) << modules[0].Line;
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgSuccesExec_35"});
}

TEST_F(PvTransferTest, AModuleThatNeverArrivesWholeIsReportedNotDropped) {
    PvInstrument("2;");
    // Module 1 never answers with a module line. It is asked for six times and then counted as
    // corrupted, while module 2 is still received.
    moduleReply_ = [](int n) -> std::string {
        if (n == 1) return "GARBLED\rSER\r";
        const std::string line = "M;Mod2;250;12;";
        return line + CheckSuffixOf(line) + "\rSER\r";
    };
    std::vector<TPV_Modul> modules;
    EXPECT_EQ(ReceiveModules(session_, state_, modules), ModuleTransferEnd::kDone);
    EXPECT_EQ(std::count(blocks_.begin(), blocks_.end(), "MM1;1\r"), 6);
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_TRUE(modules[0].Line.starts_with("M;Mod2;"));
    EXPECT_EQ(feedback_.messages, (std::vector<std::string>{"Recognised   1  corrupted modules !",
                                                            "msgSuccesExec_35"}));
}

TEST_F(PvTransferTest, FourTimeOutsInARowFail) {
    // No moduleReply_ is set, so every request meets silence; four unanswered requests for the
    // first module end the transfer.
    PvInstrument("2;");
    std::vector<TPV_Modul> modules;
    EXPECT_EQ(ReceiveModules(session_, state_, modules), ModuleTransferEnd::kFailed);
    EXPECT_EQ(std::count(blocks_.begin(), blocks_.end(), "MM1;1\r"), 4);
    EXPECT_EQ(feedback_.messages.back(), "msgCommunFail_35");
}

TEST_F(PvTransferTest, ReceiveRefusesAnotherInstrument) {
    SelectModel(state_, "VX08");
    // The attached instrument reports VX 07 while VX08 is selected, so the receive is refused with
    // a connect error.
    instrument_ = std::make_unique<ScriptedInstrument>(port_, "VX 07", "4");
    std::vector<TPV_Modul> modules(1);
    EXPECT_EQ(ReceiveModules(session_, state_, modules), ModuleTransferEnd::kNotConnected);
    EXPECT_EQ(feedback_.messages, std::vector<std::string>{"msgConnectError_35"});
    // With VX13 selected the receive is also refused, and the caller's list is left as it was.
    SelectModel(state_, "VX13");
    EXPECT_EQ(ReceiveModules(session_, state_, modules), ModuleTransferEnd::kNotConnected);
    EXPECT_EQ(modules.size(), 1u);
}

TEST_F(PvTransferTest, SendStopsWhenTheMemoryIsFull) {
    PvInstrument("0;");
    std::vector<TPV_Modul> modules;
    for (int i = 1; i <= 8; ++i)
        modules.push_back(Module("M" + std::to_string(i)));
    // Eight modules are offered, but once the fifth gets SER99 the rest are not sent, and the
    // transfer still ends as done.
    EXPECT_EQ(SendModuleList(session_, state_, modules), ModuleTransferEnd::kDone);
    EXPECT_EQ(stored_.size(), 5u);
    // MCP and then MAM;1 are written before any module line.
    EXPECT_EQ(blocks_[0], "MCP\r");
    EXPECT_EQ(blocks_[1], "MAM;1\r");
    EXPECT_EQ(feedback_.messages,
              (std::vector<std::string>{"msgMemoryFull_35", "msgSuccesExec_35"}));
    EXPECT_FALSE(port_.IsOpen());
}

TEST_F(PvTransferTest, SendReportsARefusedModule) {
    PvInstrument("0;");
    instrument_->script = [this](const std::string& written) -> std::string {
        blocks_.push_back(written);
        if (written == "MCP\r") return "SER\r";
        // Every module line is refused with SER2; the send stops after the first one and reports
        // the number.
        if (written.starts_with("M;")) return "SER2\r";
        return {};
    };
    EXPECT_EQ(SendModuleList(session_, state_, {Module("A"), Module("B")}),
              ModuleTransferEnd::kFailed);
    EXPECT_EQ(feedback_.messages, (std::vector<std::string>{"Error: #2", "msgCommunFail_35"}));
    EXPECT_EQ(std::count_if(blocks_.begin(), blocks_.end(),
                            [](const std::string& w) { return w.starts_with("M;"); }),
              1);
}

// The module transfer against the simulated instrument: busy lines before the count and a
// module whose first answer is broken still give the whole list; an empty memory ends quietly.
TEST(PvModulesFromTheSimulator, BusyLinesBrokenAnswersAndAnEmptyMemory) {
    const std::string instrument =
        "[instrument]\nmodel=VX08\nclass=70\nmodel_text=VX 08\nlevels=4\n"
        "[faults]\nreply_delay_ms=5\nbusy_lines=2\nbad_check_module=2\n";
    // The [modules] section lists the stored lines by number; a scenario without it gives an
    // instrument with an empty memory.
    const std::string modules =
        "[modules]\n1=M;Sun 250;250;12;42.0;30.5;8.2;8.9;37.1;0.004500;-0.13;-0.440;0.50;\n"
        "2=M;Moon 300;300;12;43.0;31.5;9.5;9.9;38.1;0.004000;-0.12;-0.400;0.40;\n"
        "3=M;Star 200;200;12;41.0;29.5;6.8;7.2;36.1;0.005000;-0.14;-0.450;0.60;\n";
    // Each call builds its own clock, simulated port and session, so the two runs share no state.
    const auto receive = [](const std::string& scenario, std::vector<TPV_Modul>& list,
                            std::vector<std::string>& messages) {
        ManualClock clock;
        testing::SimulatedPort simulated(clock, scenario);
        RecordingLinkFeedback feedback;
        LinkSession session(simulated.Port(), clock, feedback);
        LinkState state;
        SelectModel(state, "VX08");
        const ModuleTransferEnd end = ReceiveModules(session, state, list);
        messages = feedback.messages;
        return end;
    };
    std::vector<TPV_Modul> list;
    std::vector<std::string> messages;
    ASSERT_EQ(receive(instrument + modules, list, messages), ModuleTransferEnd::kDone);
    EXPECT_EQ(messages, std::vector<std::string>{"msgSuccesExec_35"});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list[0].Line.starts_with("M;Sun 250;"));
    EXPECT_TRUE(list[1].Line.starts_with("M;Moon 300;")) << list[1].Line;
    EXPECT_TRUE(list[2].Line.starts_with("M;Star 200;"));

    std::vector<TPV_Modul> kept(2);
    kept[0].Name = "mine";
    // With no modules stored, the receive ends as nothing stored, reports nothing and leaves the
    // caller's list untouched.
    EXPECT_EQ(receive(instrument, kept, messages), ModuleTransferEnd::kNothingStored);
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].Name, "mine");
}

}  // namespace
}  // namespace tessaro
