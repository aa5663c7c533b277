// tessaro-cli download and replay: the Download command of the desktop program from the
// command line, and a recorded download played back on the virtual clock.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "core/common/clock.h"
#include "core/common/code_page.h"
#include "core/common/file_io.h"
#include "core/common/variant.h"
#include "core/link/download.h"
#include "core/link/link_log.h"
#include "core/link/model_table.h"
#include "core/results/document_pass.h"
#include "core/storage/document_writer.h"
#include "platform/paths.h"
#include "platform/serial/posix_serial_port.h"
#include "platform/serial/serial_port_list.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;

// Messages as the desktop program shows them, and the progress as a percentage on stderr.
class DownloadFeedback : public CliLinkFeedback {
public:
    // With showProgress false, both the step texts and the percentages are suppressed; Download
    // passes true and Replay passes false.
    DownloadFeedback(std::ostream& err, bool showProgress)
        : CliLinkFeedback(err), err_(err), showProgress_(showProgress) {}
    // The step key is looked up in the command-line texts and converted to UTF-8. The two flags
    // are ignored.
    void ShowProgress(std::string_view stepKey, bool, bool) override {
        if (showProgress_) err_ << "tessaro-cli: " << ToUtf8(CliTexts().TextOf(stepKey)) << "\n";
    }
    void SetMainBar(int percent) override {
        // A repeated or negative percentage prints nothing.
        if (!showProgress_ || percent == shown_ || percent < 0) return;
        // A value prints when it falls below the last one shown, rises by at least 10, or reaches
        // 100. Starting from shown_ = -1, the values 0, 3 and 8 print nothing, 9 prints (9 >= -1 +
        // 10), 15 stays silent, 19 prints, and 100 always prints.
        if (percent < shown_ || percent >= shown_ + 10 || percent == 100) {
            shown_ = percent;
            err_ << "tessaro-cli: " << percent << "%\n";
        }
    }

private:
    std::ostream& err_;
    bool showProgress_;
    // -1 means nothing has been shown yet. With the 10-step rule, the first line therefore appears
    // at 9% or above, or at 100.
    int shown_ = -1;
};

// Only the text lookup is set, so the reader uses the command-line language; every other read
// option keeps its default.
ReadOptions DownloadReadOptions() {
    ReadOptions options;
    options.texts = TextLookupOf(CliTexts());
    return options;
}

// Runs the download over the session and writes what it loaded.
int DownloadInto(LinkSession& session, LinkState& state, const fs::path& target,
                 const fs::path& raw, const fs::path& resultsFolder, std::ostream& out,
                 std::ostream& err) {
    // The new document gets the command-line text of "AllItems_15".
    StructureDocument document(CliTexts().TextOf("AllItems_15"));
    DownloadOptions options;
    options.resultsFolder = resultsFolder;
    options.number = 1;
    options.read = DownloadReadOptions();
    // DownloadResults fills the document over the session. The outcome carries the read error,
    // whether anything loaded, the received bytes and their temporary file, the key, the loss
    // messages and the count of corrupted records.
    const DownloadOutcome outcome = DownloadResults(session, state, document, options);
    // The read error is checked first, so an unreadable reply reports its reason instead of
    // "nothing was downloaded".
    if (!outcome.readError.empty())
        return Fail(err, "the received document is unreadable: " + outcome.readError);
    if (!outcome.loaded) return Fail(err, "nothing was downloaded");

    // Undecodable lines only produce a warning; the document is still written.
    if (PrepareResults(document).undecodable) WarnUndecodable(err);
    // The raw bytes are written before the document. A failure here returns early, and the
    // temporary file is left in place because it is removed only after the document is saved.
    if (!raw.empty()) {
        if (const std::string error = WriteFileAtomically(raw, outcome.temporaryBytes);
            !error.empty())
            return Fail(err, raw.string() + ": " + error);
    }
    // The failure line combines the translated general message with the writer's own error in
    // parentheses.
    const WriteResult written = WriteDocument(document, target);
    if (!written)
        return Fail(err, target.string() + ": " +
                             CliTexts().TextOf(WriteResult::FailureMessageKey()) + " (" +
                             written.error + ")");
    // The error_code overload is used, so a failed removal neither throws nor changes the exit
    // code.
    std::error_code ignored;
    fs::remove(outcome.temporaryFile, ignored);  // the saved document needs it no more
    // The count covers every node that ForEachItem visits.
    size_t items = 0;
    document.ForEachItem([&](StructureNode&) { ++items; });
    out << "downloaded " << items << " items from " << outcome.key << " into " << target.string()
        << "\n";
    // A complete download exits 0. An incomplete one still keeps the written document but returns
    // kExitIncomplete.
    if (!outcome.Incomplete()) return 0;
    // What arrived is kept, but a script must not take it for the instrument's whole memory.
    std::string why;
    // The reasons are joined with "; ". For example, two loss messages and 3 corrupted records
    // give "A; B; 3 records corrupted or given up".
    for (const std::string& key : outcome.lossMessages)
        why += (why.empty() ? "" : "; ") + ToUtf8(CliTexts().TextOf(key));
    if (outcome.corruptedRecords > 0) {
        why += (why.empty() ? "" : "; ") + std::to_string(outcome.corruptedRecords) +
               " records corrupted or given up";
    }
    err << "tessaro-cli: " << target.string() << ": the download is incomplete: " << why << "\n";
    return kExitIncomplete;
}

// Printed both for an unknown argument and when the port or output path is missing.
constexpr std::string_view kDownloadUsage =
    "usage: tessaro-cli download --port DEVICE|COMn [--baud N] [--model KEY|AutoFind] -o OUT.TSR "
    "[--raw RAW] [--log LINK.LOG]";

int Download(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string port, target, raw, logFile;
    // The baud defaults to 115200 here, while identify starts at the first entry of its own rate
    // table.
    int baud = 115200;
    std::string modelKey = variant::kForcedModelKey;
    for (size_t i = 0; i < args.size(); ++i) {
        // The lambda consumes the next argument by advancing i. At the end of the list it returns
        // an empty string: a trailing "--port" then fails the check below, and a trailing "--baud"
        // gives atoi("") = 0, which is rejected.
        const auto value = [&]() { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (args[i] == "--port") {
            port = value();
        } else if (args[i] == "--baud") {
            baud = std::atoi(value().c_str());
        } else if (args[i] == "--model") {
            modelKey = value();
        } else if (args[i] == "-o") {
            target = value();
        } else if (args[i] == "--raw") {
            raw = value();
        } else if (args[i] == "--log") {
            logFile = value();
        } else {
            return Fail(
                err, "download: unknown argument '" + args[i] + "'\n" + std::string(kDownloadUsage),
                2);
        }
    }
    // Argument errors use exit code 2; the later failures use Fail's default code.
    if (port.empty() || target.empty()) return Fail(err, std::string(kDownloadUsage), 2);
    if (baud <= 0) return Fail(err, "download: --baud needs a positive number", 2);
    // The model is validated before any port is configured.
    if (!ModelByKey(modelKey)) return Fail(err, "download: unknown model '" + modelKey + "'", 2);

    platform::PosixSerialPort serial;
    // The port is given as a device path or as COMn and resolved to a device before configuring.
    serial.Configure(platform::ResolvePortDevice(port), baud);
    SteadyClock clock;
    // logStream is declared before logging, so the LoggingSerialPort is destroyed first and never
    // writes into a closed stream.
    std::ofstream logStream;
    std::unique_ptr<LoggingSerialPort> logging;
    if (!logFile.empty()) {
        // An existing log is truncated. The header records the model and baud; Replay later reads
        // the model from it.
        logStream.open(logFile, std::ios::binary | std::ios::trunc);
        if (!logStream) return Fail(err, logFile + ": the link log cannot be written");
        logging = std::make_unique<LoggingSerialPort>(
            serial, clock, logStream,
            std::map<std::string, std::string>{{"model", modelKey},
                                               {"baud", std::to_string(baud)}});
    }
    // When a log is requested, the session talks through the logging wrapper, so every exchange
    // passes through it.
    SerialPort& used = logging ? static_cast<SerialPort&>(*logging) : serial;
    DownloadFeedback feedback(err, true);
    LinkSession session(used, clock, feedback);
    LinkState state;
    state.variantName = variant::kProductTitle;
    // The variant name and selected model must be set on the state before DownloadInto runs.
    SelectModel(state, modelKey);
    return DownloadInto(session, state, target, raw, platform::DiscoverPaths().ResultsFolder(), out,
                        err);
}

// The first argument that is neither -o nor --raw with a value is taken as the log; any further
// positional argument is a usage error.
int Replay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string logFile, target, raw;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            target = args[++i];
        } else if (args[i] == "--raw" && i + 1 < args.size()) {
            raw = args[++i];
        } else if (logFile.empty()) {
            logFile = args[i];
        } else {
            return Fail(err, "usage: tessaro-cli replay LINK.LOG -o OUT.TSR [--raw RAW]", 2);
        }
    }
    if (logFile.empty() || target.empty())
        return Fail(err, "usage: tessaro-cli replay LINK.LOG -o OUT.TSR [--raw RAW]", 2);
    const auto text = ReadFileBytes(logFile);
    // ReadFileBytes gives no value when the file cannot be read.
    if (!text) return Fail(err, logFile + ": the file cannot be read");
    std::string error;
    const std::optional<LinkLog> log = ParseLinkLog(*text, error);
    if (!log) return Fail(err, logFile + ": " + error);
    // Only the header's model entry is used; the recorded baud plays no part in a replay. A
    // missing entry gives an empty key, which then goes through the same ModelByKey check.
    const auto model = log->header.find("model");
    const std::string modelKey = model == log->header.end() ? std::string() : model->second;
    if (!ModelByKey(modelKey)) return Fail(err, logFile + ": the log names no known model");

    // A ManualClock replaces SteadyClock, and the ReplayPort answers from the parsed log.
    ManualClock clock;
    ReplayPort port(*log, clock);
    // Progress is off, so a replay's stderr holds only messages, warnings and the divergence
    // report.
    DownloadFeedback feedback(err, false);
    LinkSession session(port, clock, feedback);
    LinkState state;
    state.variantName = variant::kProductTitle;
    SelectModel(state, modelKey);
    const int code = DownloadInto(session, state, target, raw,
                                  platform::DiscoverPaths().ResultsFolder(), out, err);
    // The divergence is reported after the download as a warning, and the exit code stays whatever
    // DownloadInto returned.
    if (!port.Divergence().empty())
        err << "tessaro-cli: warning: the program did not send what the log recorded:\n"
            << port.Divergence();
    return code;
}

}  // namespace

// Each entry gives the name, usage, summary and handler of one command.
std::vector<Command> DownloadCommands() {
    return {
        {"download",
         "--port DEVICE|COMn [--baud N] [--model KEY|AutoFind] -o OUT.TSR [--raw RAW] [--log "
         "LINK.LOG]",
         "downloads everything the instrument stored into a document", Download},
        {"replay", "LINK.LOG -o OUT.TSR [--raw RAW]",
         "plays a recorded download back and writes the document it gives", Replay},
    };
}

}  // namespace tessaro::cli
