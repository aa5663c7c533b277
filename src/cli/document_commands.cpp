/*
 * Implements the document subcommands. show prints a document as text or JSON, save-as writes it
 * under another path, import turns an import file into a document, and unpack expands a packed
 * document. Each command parses its own arguments, answers bad usage with exit code 2 and uses
 * InputProblem to check that its input exists. show and save-as read into a CommandDocument, so
 * the parsed tree may be left to the process end. save-as and import write through Save, which
 * refuses a target that another program holds or that changed on disk unless --ignore-lock is
 * given. A partial read still yields output but ends with kExitIncomplete.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

#include "cli/cli_command.h"
#include "cli/cli_support.h"
#include "cli/command_document.h"
#include "cli/terminal_text.h"
#include "core/common/code_page.h"
#include "core/common/file_io.h"
#include "core/common/settings_store.h"
#include "core/common/variant.h"
#include "core/results/document_pass.h"
#include "core/storage/attachments.h"
#include "core/storage/document_lock.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/storage/kvt_import.h"
#include "core/storage/packed_document.h"
#include "core/storage/save_guard.h"
#include "core/text/language_choice.h"
#include "core/text/language_texts.h"
#include "platform/file_settings_store.h"
#include "platform/lock_environment.h"
#include "platform/paths.h"

namespace tessaro::cli {
namespace {

namespace fs = std::filesystem;

// Builds a JSON string literal by hand from 8-bit text. The text is converted to UTF-8 first, so
// every byte of a multibyte sequence is 0x80 or above and passes through unchanged; only the
// quote, the backslash and control characters are escaped.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : Windows1252ToUtf8(text)) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* kHex = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Works for any indexable list of strings that has size(); an empty list gives [].
template <typename Lines>
std::string JsonList(const Lines& lines) {
    std::string out = "[";
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? "," : "") + JsonString(lines[i]);
    return out + "]";
}

// Pairs a JSON key with a member pointer, so the text and JSON outputs walk the same table and
// print fields in the same order.
struct NamedField {
    const char* name;
    std::string TInstrumentData::*field;
};
// The order of this table is the order of the keys in the output.
constexpr NamedField kInstrumentFields[] = {
    {"InstrClass", &TInstrumentData::InstrClass}, {"InstrName", &TInstrumentData::InstrName},
    {"ModelText", &TInstrumentData::ModelText},   {"FwVersion", &TInstrumentData::FwVersion},
    {"HwVersion", &TInstrumentData::HwVersion},   {"Info06", &TInstrumentData::Info06},
    {"SerialNo", &TInstrumentData::SerialNo},     {"FirmData", &TInstrumentData::FirmData},
    {"UserData", &TInstrumentData::UserData},     {"DocVersion", &TInstrumentData::DocVersion},
    {"CalDate", &TInstrumentData::CalDate},
};
struct HeaderFieldName {
    const char* name;
    std::string PrintHeader::*field;
};
constexpr HeaderFieldName kHeaderFields[] = {
    {"OperatorLine1", &PrintHeader::OperatorLine1},
    {"OperatorLine2", &PrintHeader::OperatorLine2},
    {"OperatorLine3", &PrintHeader::OperatorLine3},
    {"SiteLine1", &PrintHeader::SiteLine1},
    {"SiteLine2", &PrintHeader::SiteLine2},
    {"SiteLine3", &PrintHeader::SiteLine3},
    {"Footer", &PrintHeader::Footer},
    {"InstrName", &PrintHeader::InstrName},
    {"ModelText", &PrintHeader::ModelText},
    {"SerialNo", &PrintHeader::SerialNo},
    {"FirmData", &PrintHeader::FirmData},
};

// The tree as nested JSON objects, written without recursion (a file may nest deeply).
void WriteJsonTree(std::ostream& out, const StructureNode& root, results::DisplayLineMaker& maker) {
    // Each frame remembers which child to visit next, so this heap-held stack stands in for
    // recursion and the call stack stays flat however deep the tree.
    struct Frame {
        const StructureNode* node;
        int level;
        size_t nextChild;
    };
    std::vector<Frame> stack{{&root, 0, 0}};
    LineList resultLines;
    // Writes a node's fields and opens its children array; the matching ]} is written when the
    // node's frame is popped. One resultLines buffer is handed to the maker for every node.
    auto open = [&](const StructureNode& node, int level) {
        const TStructItemData& d = node.data;
        maker.ResultLinesOf(d, resultLines);
        out << "{\"id\":" << d.ID << ",\"pid\":" << d.PID << ",\"bid\":" << d.BID
            << ",\"type\":" << d.Type << ",\"name\":" << JsonString(d.Name)
            << ",\"level\":" << level << ",\"verdict\":" << static_cast<int>(d.Verdict)
            << ",\"resultLines\":" << JsonList(resultLines)
            << ",\"fpLines\":" << JsonList(d.FpLines) << ",\"children\":[";
    };
    // The root is opened before the loop, so the loop only opens children and closes frames. A
    // root with children a and b gives {root…,"children":[{a…]},{b…]}]}: a comma goes before every
    // child except the first.
    open(root, 0);
    while (!stack.empty()) {
        // The reference is read and updated only before push_back, which may reallocate the stack
        // and leave it dangling.
        Frame& frame = stack.back();
        if (frame.nextChild < frame.node->ChildCount()) {
            const StructureNode& child = frame.node->Child(frame.nextChild);
            if (frame.nextChild++ > 0) out << ",";
            open(child, frame.level + 1);
            stack.push_back({&child, frame.level + 1, 0});
        } else {
            out << "]}";
            stack.pop_back();
        }
    }
}

// Emits the whole document as one JSON object on a single line, with every text passed through
// JsonString; a document without a root gives "tree":null.
void ShowJson(std::ostream& out, const StructureDocument& document, const ReadResult& read,
              const fs::path& file, results::DisplayLineMaker& maker) {
    out << "{\"file\":" << JsonString(file.string()) << ",\"version\":" << read.version
        << ",\"instrument\":{";
    bool first = true;
    for (const NamedField& field : kInstrumentFields) {
        out << (first ? "" : ",") << "\"" << field.name
            << "\":" << JsonString(document.instrumentData.*field.field);
        first = false;
    }
    out << "},\"header\":{";
    first = true;
    for (const HeaderFieldName& field : kHeaderFields) {
        out << (first ? "" : ",") << "\"" << field.name
            << "\":" << JsonString(document.printHeader.*field.field);
        first = false;
    }
    out << "},\"comments\":" << JsonList(document.reportComments) << ",\"tree\":";
    if (document.Root()) {
        WriteJsonTree(out, *document.Root(), maker);
    } else {
        out << "null";
    }
    out << "}\n";
}

// Prints only the non-empty instrument and header fields, then the tree depth-first in document
// order, one line per node.
void ShowText(std::ostream& out, const StructureDocument& document, const ReadResult& read,
              results::DisplayLineMaker& maker) {
    out << "Version: " << read.version << "\nInstrument:\n";
    for (const NamedField& field : kInstrumentFields) {
        const std::string& value = document.instrumentData.*field.field;
        if (!value.empty()) out << "  " << field.name << ": " << value << "\n";
    }
    out << "Header:\n";
    for (const HeaderFieldName& field : kHeaderFields) {
        const std::string& value = document.printHeader.*field.field;
        if (!value.empty()) out << "  " << field.name << ": " << value << "\n";
    }
    out << "Comments:\n";
    for (const std::string& line : document.reportComments)
        out << "  " << line << "\n";
    out << "Tree:\n";
    if (!document.Root()) return;
    // Levels come from the walk itself: asking each node for its level would be quadratic
    // on a deeply nested file.
    std::vector<std::pair<const StructureNode*, size_t>> pending{{document.Root(), 0}};
    // One buffer, cleared and reused for each node whose layout is empty.
    LineList displayLines;
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        const TStructItemData& d = node->data;
        // Indentation stops growing at some depth so that a hostile nesting cannot blow up the
        // output.
        out << std::string(2 + 2 * std::min<size_t>(level, 40), ' ') << d.Name << "  [type "
            << d.Type << ", id " << d.ID << ", verdict " << static_cast<int>(d.Verdict) << "]";
        // Counts are printed only for nodes that carry result lines or FP lines.
        if (!d.ResultLines.empty() || !d.FpLines.empty()) {
            // Uses the count of display lines already laid out; only when the layout is empty are
            // they made here, purely to count them. The printed figure adds them to the raw result
            // lines.
            std::size_t made = d.Layout.DisplayLines();
            if (d.Layout.Empty()) {
                displayLines.clear();
                maker.AppendDisplayLines(d, displayLines);
                made = displayLines.size();
            }
            out << "  " << d.ResultLines.size() + made << " result lines, " << d.FpLines.size()
                << " FP lines";
        }
        out << "\n";
        // Children are pushed last to first, so the first child is popped next and the print order
        // matches the tree.
        for (size_t i = node->ChildCount(); i > 0; --i)
            pending.emplace_back(&node->Child(i - 1), level + 1);
    }
}

// Exit codes: 2 for bad usage, 1 for a missing or unreadable file, kExitIncomplete after a partial
// read, and 0 otherwise.
int Show(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool json = false;
    // Arguments may come in any order: --json can appear anywhere, the first other argument is the
    // file, and a second one is a usage error.
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (file.empty()) {
            file = arg;
        } else {
            return Fail(err, "usage: tessaro-cli show FILE [--json]", 2);
        }
    }
    if (file.empty()) return Fail(err, "usage: tessaro-cli show FILE [--json]", 2);
    if (const std::string problem = InputProblem(file); !problem.empty())
        return Fail(err, file + ": " + problem);
    // CommandDocument owns the document so that it can be left to the process end; document below
    // is only a reference into it.
    const CommandDocument owned(CliTexts().TextOf("AllItems_15"));
    StructureDocument& document = *owned;
    PreparedResults prepared;
    // Results are decoded during the read itself, with the default KeepDisplayLines::No.
    const ReadResult read = ReadWithResults(document, file, prepared);
    if (!read) return Fail(err, file + ": unreadable document: " + read.error);
    if (prepared.undecodable) WarnUndecodable(err);
    // Made after the read so that it takes the document's region; it refers to prepared.texts and
    // must not outlive prepared.
    results::DisplayLineMaker maker = prepared.LineMaker(document);
    if (json) {
        ShowJson(out, document, read, file, maker);
    } else {
        const TerminalText terminal(out);
        ShowText(out, document, read, maker);
    }
    // Warnings go to err only after the document has been printed to out.
    WarnIncomplete(err, file, read);
    if (read.Incomplete()) return kExitIncomplete;
    return 0;
}

// Who holds a lock, as the command line says it.
std::string HolderText(const fs::path& target, const LockProbe& probe,
                       LockEnvironment& environment) {
    // An unreadable lock file names no holder, so the text gives advice on removing it instead of
    // holder details.
    if (probe.state == LockState::Unreadable)
        return "its lock file " + LockFileOf(target).string() + " cannot be read (" +
               probe.error + "); remove it when no program has the document open";
    std::string text = "open in another program (" + probe.holder.user + " on " +
                       probe.holder.host + ", process " + std::to_string(probe.holder.pid) +
                       ", since " + probe.holder.since;
    // The age is added only when LockAgeSeconds yields a value, in whole minutes: 150 s gives 2
    // min.
    if (const auto age = LockAgeSeconds(probe.holder.since, environment.Now()))
        text += ", " + std::to_string(*age / 60) + " min ago";
    return text + ")";
}

// A document another program has open is written over only when the caller says so: that
// program's next save would otherwise lose what this one wrote, or the other way round.
int Save(StructureDocument& document, const fs::path& target, std::ostream& err,
         bool ignoreLock) {
    // Checks run in this order: a holder found before the save, then a change on disk, then the
    // lock taken now. --ignore-lock skips all three refusals and writes anyway.
    platform::SystemLockEnvironment environment;
    const SaveConcerns concerns = CheckBeforeSave(document, target, environment);
    if (!ignoreLock && concerns.heldByAnother)
        return Fail(err, target.string() + ": " + HolderText(target, concerns.lock, environment) +
                             "; not written (--ignore-lock writes it anyway)");
    if (!ignoreLock && concerns.changedOnDisk)
        return Fail(err, target.string() +
                             ": changed on disk since it was read; not written (--ignore-lock "
                             "writes it anyway)");
    // Held while writing, so that a program opening the file meanwhile learns of the write.
    LockAttempt lock = TryLockDocument(target, environment);
    // Checked again because the earlier check and this attempt are separate steps, and another
    // program may open the file in between.
    if (lock.outcome == LockOutcome::Held && !ignoreLock)
        return Fail(err, target.string() + ": " + HolderText(target, lock.probe, environment) +
                             "; not written (--ignore-lock writes it anyway)");
    // Written whenever the outcome is anything other than Held, or when the lock is ignored; lock
    // stays in scope until Save returns.
    const WriteResult written = WriteDocument(document, target);
    if (!written)
        return Fail(err, target.string() + ": " +
                             CliTexts().TextOf(WriteResult::FailureMessageKey()) + " (" +
                             written.error + ")");
    // Attachment problems after a successful write are reported, but the result stays 0.
    for (const std::string& issue : written.attachmentIssues)
        err << "tessaro-cli: attachment " << issue << "\n";
    return 0;
}

// Needs exactly two paths, with --ignore-lock anywhere among them; the first path is read and the
// second is written.
int SaveAs(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    bool ignoreLock = false;
    for (const std::string& arg : args) {
        if (arg == "--ignore-lock")
            ignoreLock = true;
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2)
        return Fail(err, "usage: tessaro-cli save-as IN OUT [--ignore-lock]", 2);
    const fs::path in = paths[0];
    const fs::path target = paths[1];
    if (const std::string problem = InputProblem(in); !problem.empty())
        return Fail(err, in.string() + ": " + problem);
    FileAttachments attachments;
    const CommandDocument owned(CliTexts().TextOf("AllItems_15"));
    StructureDocument& document = *owned;
    // Set before ReadDocument, so the hooks are in place for both the read and the later write.
    document.SetAttachmentHooks(&attachments);
    const ReadResult read = ReadDocument(document, in, CliReadOptions());
    if (!read) return Fail(err, in.string() + ": unreadable document: " + read.error);
    WarnIncomplete(err, in.string(), read);
    // A partial read may be saved to another file but never over itself. equivalent compares the
    // actual files, so another spelling of the same path is caught; if it fails, for example
    // because the target does not exist, it returns false and the write goes ahead.
    if (read.Incomplete()) {
        std::error_code same;
        if (fs::equivalent(in, target, same))
            return Fail(err, in.string() + ": not written over, it would lose what was not read");
    }
    if (const int code = Save(document, target, err, ignoreLock)) return code;
    out << "saved " << target.string() << "\n";
    // A successful save after a partial read still ends with kExitIncomplete.
    return read.Incomplete() ? kExitIncomplete : 0;
}

// -o takes the next argument; a trailing -o with no value becomes the input name, or a usage error
// if the input is already set.
int Import(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string in, target;
    bool ignoreLock = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" && i + 1 < args.size()) {
            target = args[++i];
        } else if (args[i] == "--ignore-lock") {
            ignoreLock = true;
        } else if (in.empty()) {
            in = args[i];
        } else {
            return Fail(err, "usage: tessaro-cli import FILE.KVT -o OUT.TSR [--ignore-lock]", 2);
        }
    }
    if (in.empty() || target.empty())
        return Fail(err, "usage: tessaro-cli import FILE.KVT -o OUT.TSR [--ignore-lock]", 2);
    if (const std::string problem = InputProblem(in); !problem.empty())
        return Fail(err, in + ": " + problem);
    // Decided by the path alone: a packed document is sent to unpack with usage code 2.
    if (IsPackedDocumentPath(in))
        return Fail(err, in + ": a packed document; use tessaro-cli unpack", 2);
    const platform::Paths paths = platform::DiscoverPaths();
    // A plain StructureDocument, not a CommandDocument, so it is freed when the command ends.
    StructureDocument document(CliTexts().TextOf("AllItems_15"));
    TInstrumentData instrument;
    // On success the result names an intermediate file; it is kept when Save fails and removed
    // only after a successful save.
    const ImportResult imported =
        ImportDocument(document, in, paths.ResultsFolder(), 1, instrument, CliReadOptions());
    if (!imported.ok) {
        // The translated message is used only when the import returned a key; the raw error always
        // follows in parentheses.
        const std::string text = imported.messageKey.empty()
                                     ? std::string()
                                     : CliTexts().TextOf(imported.messageKey) + " ";
        return Fail(err, in + ": " + text + "(" + imported.error + ")");
    }
    if (const int code = Save(document, target, err, ignoreLock)) return code;
    std::error_code ignored;
    fs::remove(imported.intermediateFile, ignored);  // a saved import needs it no more
    out << "imported " << in << " into " << target << "\n";
    return 0;
}

// Exit codes: 0 with the unpacked document's path on stdout; 1 when unpacking is declined or
// fails; 2 for bad usage or a path that is not a packed document.
int Unpack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string archive;
    bool force = false;
    for (const std::string& arg : args) {
        if (arg == "--force") {
            force = true;
        } else if (archive.empty()) {
            archive = arg;
        } else {
            return Fail(err, "usage: tessaro-cli unpack FILE.TSRX [--force]", 2);
        }
    }
    if (archive.empty()) return Fail(err, "usage: tessaro-cli unpack FILE.TSRX [--force]", 2);
    if (const std::string problem = InputProblem(archive); !problem.empty())
        return Fail(err, archive + ": " + problem);
    if (!IsPackedDocumentPath(archive))
        return Fail(err, archive + ": not a packed document (.TSRX)", 2);
    // The callback is asked about each existing file it is given; without --force it explains on
    // err and returns false to decline replacing the file.
    const UnpackResult result = UnpackDocument(
        archive,
        [&](const fs::path& existing) {
            if (!force)
                err << "tessaro-cli: " << existing.string() << " exists; --force replaces it\n";
            return force;
        },
        CliStorageLimits());
    // kDeclined returns 1 without a message of its own; only kFailed goes on to Fail with the
    // unpacker's error.
    switch (result.outcome) {
        case UnpackResult::Outcome::kUnpacked:
            out << result.document.string() << "\n";
            return 0;
        case UnpackResult::Outcome::kDeclined:
            return 1;
        case UnpackResult::Outcome::kFailed:
            break;
    }
    return Fail(err, archive + ": " + result.error);
}

}  // namespace

// The order here is the order in which these commands appear in Commands and in --help.
std::vector<Command> DocumentCommands() {
    return {
        {"show", "FILE [--json]",
         "print a document: instrument data, header, comments and the tree", Show},
        {"save-as", "IN OUT [--ignore-lock]",
         "read a document and write it under another name (with its attachments)", SaveAs},
        {"import", "FILE.KVT -o OUT.TSR [--ignore-lock]", "convert an import file into a document", Import},
        {"unpack", "FILE.TSRX [--force]", "unpack a packed document beside the archive", Unpack},
    };
}

}  // namespace tessaro::cli
