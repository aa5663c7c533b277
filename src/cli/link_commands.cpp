/*
 * Provides two link commands: ports lists the serial ports, and identify wakes the instrument on a
 * port and prints its identification as JSON. Identify parses its arguments as download does and
 * can wrap the port in a LoggingSerialPort. It then runs either AutoIdentify or
 * IdentifySelectedModel, which connects in the model's dialect, queries the instrument and
 * disconnects. The identification fills state.instrument, and InstrumentJson turns its fields into
 * text for the output.
 */
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "core/common/clock.h"
#include "core/common/variant.h"
#include "core/link/identification.h"
#include "core/link/link_log.h"
#include "core/link/model_table.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial/serial_port_list.h"

namespace tessaro::cli {
namespace {

// Only the first entry is used in this file, as identify's default baud of 4800.
constexpr int kBaudRates[] = {4800, 9600, 19200, 38400, 57600, 115200, 256000};

int ListPorts(const std::vector<std::string>&, std::ostream& out, std::ostream&) {
    // Each port is printed as one line, with its name, a tab and its device.
    for (const auto& port : platform::ListSerialPorts())
        out << port.name << "\t" << port.device << "\n";
    return 0;
}

// Every field goes through ToJsonText, so the JSON holds text even where the instrument data is
// bytes.
nlohmann::json InstrumentJson(const TInstrumentData& data) {
    return {{"RawReply", ToJsonText(data.RawReply)},
            {"InstrClass", ToJsonText(data.InstrClass)},
            {"InstrName", ToJsonText(data.InstrName)},
            {"ModelText", ToJsonText(data.ModelText)},
            {"FwVersion", ToJsonText(data.FwVersion)},
            {"HwVersion", ToJsonText(data.HwVersion)},
            {"SerialNo", ToJsonText(data.SerialNo)},
            {"FirmData", ToJsonText(data.FirmData)},
            {"UserData", ToJsonText(data.UserData)},
            {"Info06", ToJsonText(data.Info06)},
            {"RegionCode", ToJsonText(data.RegionCode)},
            {"DocVersion", ToJsonText(data.DocVersion)},
            {"CalDate", ToJsonText(data.CalDate)},
            {"StructLevels", ToJsonText(data.StructLevels)}};
}

// Identifies a selected model the way every link operation starts: wake-up in its dialect,
// the identification query, and for families A and B the check that it is the selected model.
bool IdentifySelectedModel(LinkSession& session, LinkState& state) {
    const InstrumentModel* model = ModelByKey(state.selectedKey);
    switch (model->dialect) {
        // Family A disconnects whether or not identification succeeded. A reply from a different
        // model is reported with the connection-error message and counts as failure.
        case Dialect::kFamilyA: {
            if (!session.Connect(Dialect::kFamilyA)) return false;
            const bool identified = IdentifyFamilyA(session, state.instrument);
            session.Disconnect(Dialect::kFamilyA);
            if (!identified || !MatchesSelectedModel(state.instrument, state.selectedKey)) {
                session.Feedback().Message(LanguageKey("msgConnectError_35"));
                return false;
            }
            return true;
        }
        case Dialect::kFamilyB: {
            if (!session.Connect(Dialect::kFamilyB)) return false;
            // For family B, the selected key and variant name are passed to the identification
            // itself. A failed identification returns false without the message below.
            const bool identified = IdentifyFamilyB(session, state.instrument, true,
                                                    state.selectedKey, state.variantName);
            session.Disconnect(Dialect::kFamilyB);
            // The same test as the download's: another instrument is no answer for this model.
            if (identified && !MatchesCountedModel(state.instrument.ModelText, state.selectedKey)) {
                session.Feedback().Message(LanguageKey("msgConnectError_35"));
                return false;
            }
            return identified;
        }
        // Family C has no Connect call before its query, but it is still disconnected afterwards.
        case Dialect::kFamilyC: {
            const bool identified = IdentifyFamilyC(session, state.instrument);
            session.Disconnect(Dialect::kFamilyC);
            return identified;
        }
    }
    // Reached only for a dialect outside the three cases above.
    return false;
}

int Identify(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string port;
    int baud = kBaudRates[0];
    std::string modelKey = variant::kForcedModelKey;
    std::string logFile;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto value = [&]() { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (args[i] == "--port") {
            port = value();
        } else if (args[i] == "--log") {
            logFile = value();
        } else if (args[i] == "--baud") {
            // A value that is not a number gives atoi 0, which the baud check below rejects.
            baud = std::atoi(value().c_str());
        } else if (args[i] == "--model") {
            modelKey = value();
        } else {
            err << "identify: unknown argument '" << args[i] << "'\n";
            return 2;
        }
    }
    if (port.empty()) {
        err << "identify: --port DEVICE is required (a device path or COM<n>; see tessaro-cli "
               "ports)\n";
        return 2;
    }
    if (baud <= 0) {
        err << "identify: --baud needs a positive number\n";
        return 2;
    }
    if (!ModelByKey(modelKey)) {
        err << "identify: unknown model '" << modelKey << "'\n";
        return 2;
    }
    const std::string device = platform::ResolvePortDevice(port);
    platform::PosixSerialPort serial;
    serial.Configure(device, baud);
    SteadyClock clock;
    std::ofstream logStream;
    std::unique_ptr<LoggingSerialPort> logging;
    if (!logFile.empty()) {
        logStream.open(logFile, std::ios::binary | std::ios::trunc);
        // An unwritable log exits 1 rather than 2, because the arguments themselves were valid.
        if (!logStream) {
            err << "identify: " << logFile << ": the link log cannot be written\n";
            return 1;
        }
        logging = std::make_unique<LoggingSerialPort>(
            serial, clock, logStream,
            std::map<std::string, std::string>{{"model", modelKey},
                                               {"baud", std::to_string(baud)}});
    }
    CliLinkFeedback feedback(err);
    // logStream is declared before logging, so the wrapper is destroyed before the stream it
    // writes into.
    LinkSession session(logging ? static_cast<SerialPort&>(*logging) : serial, clock, feedback);
    LinkState state;
    state.variantName = variant::kProductTitle;
    SelectModel(state, modelKey);

    std::string identified;
    // AutoIdentify returns the key of the model it found, or an empty string when none answered.
    if (modelKey == kAutoFindKey) {
        identified = AutoIdentify(session, state);
    } else if (IdentifySelectedModel(session, state)) {
        identified = modelKey;
    }
    if (identified.empty()) {
        // Both a failed identification and a model mismatch exit 1. The generic line is added only
        // when feedback.Silent() holds.
        if (feedback.Silent()) err << "tessaro-cli: the instrument was not identified\n";
        return 1;
    }
    nlohmann::json result = {{"model", identified},
                             {"protocolFamily", state.protocolFamily},
                             {"instrument", InstrumentJson(state.instrument)}};
    // dump(2) indents with two spaces, and the output ends with a newline.
    out << result.dump(2) << "\n";
    return 0;
}

}  // namespace

std::vector<Command> LinkCommands() {
    return {
        {"ports", "", "lists the serial ports as COM<n> with their devices", ListPorts},
        {"identify", "--port DEVICE [--baud N] [--model KEY|AutoFind] [--log LINK.LOG]",
         "identifies the instrument on a port and prints its data as JSON", Identify},
    };
}

}  // namespace tessaro::cli
