// tessaro-cli send and instrument-data: Send Structure and the instrument data dialog of the
// desktop program from the command line.

#include <iostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "core/common/clock.h"
#include "core/common/code_page.h"
#include "core/common/variant.h"
#include "core/link/instrument_data.h"
#include "core/link/model_table.h"
#include "core/link/upload.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial/serial_port_list.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;

// Step texts and the progress on stderr.
class ProgressFeedback : public CliLinkFeedback {
public:
    explicit ProgressFeedback(std::ostream& err) : CliLinkFeedback(err), err_(err) {}
    // Prints the step's text and resets shown_, so the next step's percentages start over.
    void ShowProgress(std::string_view stepKey, bool, bool) override {
        err_ << "tessaro-cli: " << ToUtf8(CliTexts().TextOf(stepKey)) << "\n";
        shown_ = -1;
    }
    void SetMainBar(int percent) override {
        // Prints only on a rise of at least 10 over the last printed value, or on reaching 100:
        // from -1, 5 is skipped, 9 is printed, 15 is skipped, 19 is printed, and a repeated 100 is
        // skipped.
        if (percent <= shown_ || (percent < shown_ + 10 && percent != 100)) return;
        shown_ = percent;
        err_ << "tessaro-cli: " << percent << "%\n";
    }

private:
    std::ostream& err_;
    int shown_ = -1;
};

struct PortOptions {
    std::string port;
    int baud = 115200;
    // Without --model, the forced model key is used, at 115200 baud.
    std::string model = variant::kForcedModelKey;
};

// Reads --port, --baud and --model; false with the message when one is wrong.
bool PortOption(const std::vector<std::string>& args, size_t& i, PortOptions& options) {
    // Takes the next argument and advances i, or gives an empty string without advancing when none
    // is left, so a bare --port leaves the port empty for CheckPortOptions to report.
    const auto value = [&]() { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (args[i] == "--port") {
        options.port = value();
    } else if (args[i] == "--baud") {
        // atoi reads only leading digits and gives 0 for a missing or non-numeric value, which
        // CheckPortOptions then rejects.
        options.baud = std::atoi(value().c_str());
    } else if (args[i] == "--model") {
        options.model = value();
    } else {
        return false;
    }
    return true;
}

// Returns the first problem found, or an empty string when all three options are usable.
std::string CheckPortOptions(const PortOptions& options) {
    if (options.port.empty()) return "--port is missing";
    if (options.baud <= 0) return "--baud needs a positive number";
    if (!ModelByKey(options.model)) return "unknown model '" + options.model + "'";
    return {};
}

constexpr std::string_view kSendUsage =
    "usage: tessaro-cli send FILE.TSR --port DEVICE|COMn [--baud N] [--model KEY|AutoFind] [--yes]";

// Checks the arguments, reads the whole document, refuses a partial read, then runs SendStructure
// over the serial link, answering the instrument's questions from --yes.
int Send(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PortOptions options;
    std::string file;
    bool yes = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (PortOption(args, i, options)) continue;
        if (args[i] == "--yes") {
            yes = true;
        } else if (!args[i].starts_with("--") && file.empty()) {
            file = args[i];
        } else {
            return Fail(err, "send: unknown argument '" + args[i] + "'\n" + std::string(kSendUsage),
                        2);
        }
    }
    if (file.empty()) return Fail(err, std::string(kSendUsage), 2);
    if (const std::string problem = CheckPortOptions(options); !problem.empty())
        return Fail(err, "send: " + problem + "\n" + std::string(kSendUsage), 2);
    if (const std::string problem = InputProblem(file); !problem.empty())
        return Fail(err, file + ": " + problem);
    StructureDocument document(CliTexts().TextOf("AllItems_15"));
    const ReadResult read = ReadDocument(document, file, CliReadOptions());
    if (!read) return Fail(err, file + ": unreadable document: " + read.error);
    // Part of a tree in the instrument is worse than none: the user would measure into it.
    if (read.Incomplete()) {
        WarnIncomplete(err, file, read);
        return Fail(err, file + ": the document was read only in part; nothing is sent");
    }

    platform::PosixSerialPort serial;
    serial.Configure(platform::ResolvePortDevice(options.port), options.baud);
    SteadyClock clock;
    ProgressFeedback feedback(err);
    LinkSession session(serial, clock, feedback);
    LinkState state;
    state.variantName = variant::kProductTitle;
    SelectModel(state, options.model);
    bool refused = false;
    UploadQuestions questions;
    // A declined confirmation is recorded in refused so that the result can be reported as a usage
    // problem and not as a link failure.
    questions.confirmSend = [&]() {
        if (!yes) refused = true;
        return yes;
    };
    // Reports how many items the instrument holds; without --yes, the clearing is cancelled and
    // marked as refused.
    questions.clearStored = [&](int stored) {
        err << "tessaro-cli: the instrument holds " << stored << " items; "
            << (yes ? "they are cleared first\n" : "nothing is sent without --yes\n");
        if (!yes) refused = true;
        return yes ? ClearAnswer::kYes : ClearAnswer::kCancel;
    };
    const UploadOutcome outcome = SendStructure(session, state, document, questions);
    // Checked before the outcome, so a declined prompt always ends with exit code 2.
    if (refused)
        return Fail(err,
                    "send: the instrument's structure memory would be cleared; give --yes to "
                    "allow it",
                    2);
    if (!outcome.succeeded) {
        // An empty key means no instrument was selected, so nothing answered on the port.
        if (outcome.key.empty()) return Fail(err, "send: no instrument answered");
        if (outcome.started) {
            // With 5 items stored, 2 unconfirmed and 10 to send, the message reads "incomplete, 5
            // to 7 of 10 items are stored in the instrument".
            std::string stored = std::to_string(outcome.itemsStored);
            if (outcome.itemsUnconfirmed > 0)
                stored += " to " + std::to_string(outcome.itemsStored + outcome.itemsUnconfirmed);
            return Fail(err, "send: incomplete, " + stored + " of " +
                                 std::to_string(outcome.itemsToSend) +
                                 " items are stored in the instrument");
        }
        return Fail(err, "send: nothing was sent");
    }
    // Only success writes to stdout; every failure goes to err through Fail.
    out << "sent " << outcome.itemsStored << " items to " << outcome.key << "\n";
    return 0;
}

// Each field goes through ToJsonText under a fixed key, in the same order each time.
nlohmann::json InstrumentJson(const TInstrumentData& data) {
    return {
        {"class", ToJsonText(data.InstrClass)},         {"name", ToJsonText(data.InstrName)},
        {"model", ToJsonText(data.ModelText)},          {"firmware", ToJsonText(data.FwVersion)},
        {"hardware", ToJsonText(data.HwVersion)},       {"serial", ToJsonText(data.SerialNo)},
        {"maker_data", ToJsonText(data.FirmData)},      {"user_data", ToJsonText(data.UserData)},
        {"documentation", ToJsonText(data.DocVersion)}, {"calibration", ToJsonText(data.CalDate)},
        {"levels", ToJsonText(data.StructLevels)},      {"region", ToJsonText(data.RegionCode)}};
}

constexpr std::string_view kDataUsage =
    "usage: tessaro-cli instrument-data --port DEVICE|COMn [--baud N] [--model KEY|AutoFind] "
    "[--set-clock] [--user-data TEXT]";

// Optionally writes the clock and user data first, then always reads the instrument data and
// prints it as indented JSON, together with the selected key.
int InstrumentData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    PortOptions options;
    bool setClock = false;
    std::optional<std::string> userData;
    for (size_t i = 0; i < args.size(); ++i) {
        if (PortOption(args, i, options)) continue;
        if (args[i] == "--set-clock") {
            setClock = true;
        } else if (args[i] == "--user-data" && i + 1 < args.size()) {
            userData = args[++i];
        } else {
            return Fail(
                err,
                "instrument-data: unknown argument '" + args[i] + "'\n" + std::string(kDataUsage),
                2);
        }
    }
    if (const std::string problem = CheckPortOptions(options); !problem.empty())
        return Fail(err, "instrument-data: " + problem + "\n" + std::string(kDataUsage), 2);

    platform::PosixSerialPort serial;
    serial.Configure(platform::ResolvePortDevice(options.port), options.baud);
    SteadyClock clock;
    CliLinkFeedback feedback(err);
    LinkSession session(serial, clock, feedback);
    LinkState state;
    state.variantName = variant::kProductTitle;
    SelectModel(state, options.model);
    nlohmann::json result;
    // Writing happens only when asked; a failed write stops before any reading.
    if (setClock || userData) {
        InstrumentDataToSend data;
        data.now = LocalDateTime::Now();
        data.setClock = setClock;
        data.writeUserData = userData.has_value();
        if (userData) {
            // Converted to Windows-1252 first, then each LF becomes CR, so "a\nb" is sent as
            // "a\rb".
            std::string text = Utf8ToWindows1252(*userData);
            // A line break typed as LF travels as CR, as the dialog's memo sends it.
            std::string memo;
            for (const char c : text)
                memo += c == '\n' ? std::string("\r") : std::string(1, c);
            data.userData = memo;
        }
        const SendDataEnd end = SendInstrumentData(session, state, data);
        if (end != SendDataEnd::kSent)
            return Fail(err, "instrument-data: nothing or not all was written");
        // Records in the result which parts were written, next to the data read back afterwards.
        result["written"] = {{"clock", setClock}, {"user_data", userData.has_value()}};
        // The instrument needs a moment before it takes the next conversation.
        clock.Sleep(std::chrono::milliseconds(500));
    }
    // The read follows any write, so the printed data show the instrument after the change.
    const InstrumentDataReceived received = ReceiveInstrumentData(session, state);
    if (!received) return Fail(err, "instrument-data: no instrument data were received");
    result["key"] = state.selectedKey;
    result["instrument"] = InstrumentJson(state.instrument);
    out << result.dump(2) << "\n";
    // A cut-short answer still prints what arrived on stdout, but ends with kExitIncomplete.
    if (!received.complete) {
        err << "tessaro-cli: instrument-data: the instrument's answer was cut short; what arrived "
               "is shown\n";
        return kExitIncomplete;
    }
    return 0;
}

}  // namespace

// Each entry holds the command word, its usage, its description and its handler.
std::vector<Command> UploadCommands() {
    return {
        {"send", "FILE.TSR --port DEVICE|COMn [--baud N] [--model KEY|AutoFind] [--yes]",
         "sends the document's structure to the instrument (--yes: its memory may be cleared)",
         Send},
        {"instrument-data",
         "--port DEVICE|COMn [--baud N] [--model KEY|AutoFind] [--set-clock] [--user-data TEXT]",
         "writes the clock and user data when asked, then prints the instrument's data as JSON",
         InstrumentData},
    };
}

}  // namespace tessaro::cli
