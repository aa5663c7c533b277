/*
 * Holds the helpers every subcommand shares: the startup language and its texts, the storage
 * limits from the user's settings, and the reading options built from both. The language, texts
 * and limits are each computed once in a function-local static on first use and then shared for
 * the rest of the process. A document's results are made ready in one of two ways: ReadWithResults
 * decodes them while the file is read, and PrepareResults decodes them after a full read. Both
 * leave a PreparedResults, whose LineMaker is called after the read so that it can take the
 * document's region. Failures and warnings go to err with the "tessaro-cli" prefix, and Fail
 * returns the exit code so that a command can return its result directly.
 */
#include "cli/cli_support.h"

#include <charconv>

#include "core/common/code_page.h"
#include "core/common/variant.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/results_while_reading.h"
#include "core/text/language_choice.h"
#include "platform/file_settings_store.h"
#include "platform/paths.h"

namespace tessaro::cli {

namespace {

// The language the desktop program would start with (English without stored settings); the
// command line never writes settings.
const StartupLanguage& CliLanguage() {
    // Built once per process: the stored Language value is copied into a memory store, so
    // ChooseStartupLanguage works on a copy instead of the user's settings file.
    static const StartupLanguage language = [] {
        const platform::Paths paths = platform::DiscoverPaths();
        MemorySettingsStore settings;
        if (auto stored = platform::OpenUserSettings(paths.settingsFile)) {
            if (auto chosen = stored->ReadString("Language"))
                settings.WriteString("Language", *chosen);
        }
        // A missing settings file, an unreadable one and an unset key all end here with ENGLISH.
        if (!settings.ValueExists("Language")) settings.WriteString("Language", "ENGLISH");
        // A main settings file that fails to load counts as an empty one, not as an error.
        const IniDocument mainSettings =
            IniDocument::Load(paths.programFolder / variant::kMainSettingsFile)
                .value_or(IniDocument());
        return ChooseStartupLanguage(settings, mainSettings, paths.programFolder);
    }();
    return language;
}

}  // namespace

// Loaded once from the file that the chosen language names; every later call returns the same
// object, so references to it stay valid for the whole process.
const LanguageTexts& CliTexts() {
    static const LanguageTexts texts = LanguageTexts::FromFile(
        platform::DiscoverPaths().programFolder / CliLanguage().languageFileName);
    return texts;
}

const std::string& CliLanguageKey() {
    return CliLanguage().currentLanguageKey;
}

std::string ToUtf8(const std::string& bytes) {
    return Windows1252ToUtf8(bytes);
}

// Read once; without a user settings file the limits are the defaults of StorageLimits.
const StorageLimits& CliStorageLimits() {
    static const StorageLimits limits = [] {
        const platform::Paths paths = platform::DiscoverPaths();
        if (auto stored = platform::OpenUserSettings(paths.settingsFile))
            return StorageLimitsFrom(*stored);
        return StorageLimits();
    }();
    return limits;
}

// Returns a fresh value on each call, so a command may set sink or other fields on its own copy.
ReadOptions CliReadOptions() {
    ReadOptions options;
    options.texts = TextLookupOf(CliTexts());
    options.maxFileBytes = CliStorageLimits().maxDocumentBytes;
    return options;
}

namespace {

// The decoder is tied to a region code; ReadWithResults starts it with an empty one, and LineMaker
// sets the document's region later.
results::DocumentResults DocumentResultsFor(const std::string& region) {
    return results::DocumentResults(region, results::UnitTexts::FromLanguage(CliTexts()));
}

}  // namespace

// Decoding follows a full read, so the region is already known and is passed at construction. The
// format error is taken out of the decoder into undecodable.
PreparedResults PrepareResults(StructureDocument& document) {
    PreparedResults prepared{results::ResultTexts::Of(CliTexts()),
                             DocumentResultsFor(document.instrumentData.RegionCode), false};
    results::PrepareDocumentResults(document, prepared.decoded);
    prepared.undecodable = prepared.decoded.TakeFormatError();
    return prepared;
}

ReadResult ReadWithResults(StructureDocument& document, const std::filesystem::path& file,
                           PreparedResults& prepared, results::KeepDisplayLines keep) {
    // Reset first, with no region, because the region is unknown until the file is read. The
    // context points at prepared.texts and the sink at prepared.decoded, so both live in the
    // caller's object throughout the read.
    prepared = PreparedResults{results::ResultTexts::Of(CliTexts()), DocumentResultsFor({}), false};
    results::DisplayContext context;
    context.texts = &prepared.texts;
    results::ResultsWhileReading sink(prepared.decoded, context, keep);
    ReadOptions options = CliReadOptions();
    options.sink = &sink;
    const ReadResult read = ReadDocument(document, file, options);
    // On a failed read the sink is not finished and undecodable stays false; the caller reports
    // the read error instead.
    if (!read) return read;
    sink.Finish(document);
    prepared.undecodable = prepared.decoded.TakeFormatError();
    return read;
}

// Sets the region on both the decoder and the line context, since ReadWithResults left the decoder
// without one.
results::DisplayLineMaker PreparedResults::LineMaker(const StructureDocument& document) {
    results::DisplayContext context;
    context.texts = &texts;
    context.region = document.instrumentData.RegionCode;
    decoded.SetRegion(document.instrumentData.RegionCode);
    return results::DisplayLineMaker(decoded, context);
}

void WarnUndecodable(std::ostream& err) {
    err << "tessaro-cli: warning: "
        << ToUtf8(CliTexts().TextOf(results::UndecodedFunctionsMessageKey())) << "\n";
}

int Fail(std::ostream& err, const std::string& message, int code) {
    err << "tessaro-cli: " << message << "\n";
    return code;
}

// Not found is checked first, whatever error came with it, so a missing file gets the plain
// message. Any other error gives its system text, and an existing file of any type gives an empty
// string.
std::string InputProblem(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return "the file does not exist";
    if (error) return "the file cannot be reached: " + error.message();
    return {};
}

// Always returns 1; the line number is added only when the reader reported one above zero.
int FailUnreadable(std::ostream& err, const std::string& command, const std::string& file,
                   const ReadResult& read) {
    err << "tessaro-cli " << command << ": " << file << ": " << read.error;
    if (read.errorLine > 0) err << " (line " << read.errorLine << ")";
    err << "\n";
    return 1;
}

// Prints nothing for a complete read with no attachment problems. Otherwise it writes one line
// each for a partial read, for every attachment issue and for an unreadable attachment folder. It
// leaves the exit code alone: callers check Incomplete themselves.
void WarnIncomplete(std::ostream& err, const std::string& file, const ReadResult& read) {
    if (read.Incomplete())
        err << "tessaro-cli: warning: " << file << " was read only in part: " << read.warning
            << "\n";
    for (const std::string& issue : read.attachmentIssues)
        err << "tessaro-cli: warning: attachment " << issue << "\n";
    if (!read.attachmentListError.empty())
        err << "tessaro-cli: warning: the attachment folder could not be read: "
            << read.attachmentListError << "\n";
}

// Any message clears silent_, so Silent() after a link operation tells whether anything was
// reported.
void CliLinkFeedback::Message(std::string_view textKey, std::string_view suffix) {
    silent_ = false;
    err_ << "tessaro-cli: " << ToUtf8(CliTexts().TextOf(textKey)) << suffix << "\n";
}

void CliLinkFeedback::PlainMessage(const std::string& text) {
    silent_ = false;
    err_ << "tessaro-cli: " << ToUtf8(text) << "\n";
}

// Accepts only a whole base-10 int: "12" gives 12 and "-5" gives -5. "12a", "", "+3" and values
// beyond int range give nothing.
std::optional<int> WholeArgument(std::string_view value) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return {};
    return number;
}

}  // namespace tessaro::cli
