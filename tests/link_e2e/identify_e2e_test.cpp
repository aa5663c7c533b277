/*
 * End-to-end tests that identify an instrument simulated on a pseudo-terminal, both in-process and
 * through the command-line program. IdentifyOn opens a serial port on the simulator's device and
 * builds a LinkSession around it, a steady clock and a recording feedback. It then either
 * auto-identifies or picks a dialect from the model name, runs that dialect's identify call and
 * disconnects. The tests check the returned key, the recorded messages and the instrument fields
 * that were read. A last test runs AutoFindPort on the same kind of simulator.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "core/common/clock.h"
#include "core/link/identification.h"
#include "platform/serial/posix_serial_port.h"
#include "pty_simulator.h"

namespace tessaro {
namespace {

using e2e::Simulator;

// Result of one identification: an empty key means it failed, and feedback keeps whatever messages
// the session reported.
struct Identified {
    std::string key;
    LinkState state;
    RecordingLinkFeedback feedback;
};

Identified IdentifyOn(const std::string& device, int baud, const std::string& model) {
    platform::PosixSerialPort port;
    port.Configure(device, baud);
    port.SetCloseSettle(std::chrono::milliseconds(20));
    SteadyClock clock;
    Identified result;
    LinkSession session(port, clock, result.feedback);
    result.state.variantName = "Tessaro";
    SelectModel(result.state, model);
    // AutoFind takes its key straight from AutoIdentify and returns before the Disconnect call
    // below.
    if (model == "AutoFind") {
        result.key = AutoIdentify(session, result.state);
        return result;
    }
    // Dialect by model name: "VX33" gives kFamilyC, "VX02" gives kFamilyB, and any other name,
    // such as "VX13", gives kFamilyA.
    const Dialect dialect = model == "VX33" ? Dialect::kFamilyC
                            : model == "VX02" ? Dialect::kFamilyB : Dialect::kFamilyA;
    bool ok = false;
    // Family C is identified without a preceding Connect call; the other families identify only
    // after Connect succeeds.
    if (dialect == Dialect::kFamilyC) {
        ok = IdentifyFamilyC(session, result.state.instrument);
    } else if (session.Connect(dialect)) {
        ok = dialect == Dialect::kFamilyA ? IdentifyFamilyA(session, result.state.instrument)
                                          : IdentifyFamilyB(session, result.state.instrument, true,
                                                            model, "Tessaro");
    }
    // Disconnect runs whether Connect or identification failed or not.
    session.Disconnect(dialect);
    // The key becomes the model name only on success, so callers test result.key.empty().
    if (ok) result.key = model;
    return result;
}

TEST(IdentifyOverPty, EachFamilyAtSeveralSpeeds) {
    struct Case {
        const char* simulator;
        const char* model;
        int baud;
        const char* modelText;
    };
    // An empty modelText skips the model text check; VX33 is checked by its serial number instead.
    const Case cases[] = {
        {"--model VX13 --busy 3", "VX13", 4800, "VX 13"},
        {"--model VX13 --garbage", "AutoFind", 256000, "VX 13"},
        {"--model VX02", "VX02", 115200, "VX 02"},
        {"--model VX02", "AutoFind", 9600, "VX 02"},
        {"--model VX33", "VX33", 57600, ""},
    };
    for (const auto& c : cases) {
        Simulator simulator(c.simulator);
        ASSERT_FALSE(simulator.Device().empty()) << c.simulator;
        const auto result = IdentifyOn(simulator.Device(), c.baud, c.model);
        EXPECT_FALSE(result.key.empty()) << c.simulator << " as " << c.model;
        // A successful identification must report no messages at all.
        EXPECT_TRUE(result.feedback.messages.empty()) << c.simulator;
        if (*c.modelText) {
            EXPECT_EQ(result.state.instrument.ModelText, c.modelText) << c.simulator;
        }
        if (std::string(c.model) == "VX33") {
            EXPECT_EQ(result.state.instrument.SerialNo, "12345678");
        }
    }
}

TEST(IdentifyOverPty, ASilentInstrumentFailsWithTheConnectionMessage) {
    Simulator simulator("--model VX13 --silent");
    const auto result = IdentifyOn(simulator.Device(), 115200, "VX13");
    EXPECT_TRUE(result.key.empty());
    // A silent instrument yields exactly one message, the connection error, and no key.
    EXPECT_EQ(result.feedback.messages, std::vector<std::string>{"msgConnectError_35"});
}

// The command line prints what the instrument names; an instrument that is not the model
// asked for is an error, in every dialect that names its model.
TEST(IdentifyOverPty, TheCommandLinePrintsTheIdentifiedModelOrRefusesAnother) {
    struct Case {
        const char* simulator;
        const char* asked;
        int exitCode;
        const char* said;  // in the output (stdout and stderr)
    };
    const Case cases[] = {
        {"--model VX13", "VX13", 0, "\"model\": \"VX13\""},
        {"--model VX02", "VX02", 0, "\"model\": \"VX02\""},
        {"--model VX02", "VX14", 1, "No connection"},
        {"--model VX14", "VX02", 1, "No connection"},
        {"--model VX10", "VX13", 1, "No connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.simulator) + " asked as " + c.asked);
        Simulator simulator(c.simulator);
        // "2>&1" merges stderr into the pipe, so the expected text may come from either stream.
        const std::string command = std::string(TESSARO_CLI_PATH) + " identify --port " +
                                    simulator.Device() + " --baud 38400 --model " + c.asked +
                                    " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 256> chunk;
        // fgets reads at most 255 characters per call, and the pieces of a longer line are
        // appended in turn, so output holds the whole text.
        while (fgets(chunk.data(), static_cast<int>(chunk.size()), pipe))
            output += chunk.data();
        // pclose returns the wait status, and WEXITSTATUS extracts the program's exit code from
        // it.
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), c.exitCode) << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << output;
        if (c.exitCode != 0) {
            // A refused run must not print any model field.
            EXPECT_EQ(output.find("\"model\""), std::string::npos) << output;
        }
    }
}

}  // namespace
}  // namespace tessaro

#include "core/link/port_search.h"

namespace tessaro {
namespace {

TEST(PortSearchOverPty, FindsTheInstrumentOnTheSelectedDevice) {
    Simulator simulator("--model VX13 --busy 1");
    platform::PosixSerialPort port;
    port.SetCloseSettle(std::chrono::milliseconds(20));
    SteadyClock clock;
    RecordingLinkFeedback feedback;
    LinkSession session(port, clock, feedback);
    LinkState state;
    SelectModel(state, "VX13");
    const std::vector<PortCandidate> ports = {{"COM0", simulator.Device()}};
    const auto result = AutoFindPort(session, state, ports, 0, 5);
    // The search log goes to stderr so that a failure shows each step that was tried.
    for (const auto& line : result.log) std::fprintf(stderr, "%s\n", line.c_str());
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.baudIndex, 5);
    EXPECT_EQ(state.instrument.ModelText, "VX 13");
}

}  // namespace
}  // namespace tessaro
