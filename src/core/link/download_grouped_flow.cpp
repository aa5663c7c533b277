// Structure then grouped results: older family-A models send their item list first, then
// every result in a group under the number of its item.

#include <array>

#include "core/link/checksum.h"
#include "core/link/download_flows.h"
#include "core/link/model_table.h"
#include "core/storage/kvt_import.h"
#include "core/text/language_texts.h"

namespace tessaro::download {
namespace {

// Read limit passed to ReadLine for each line of the item list and of the result groups.
constexpr double kItemLineUnits = 1.5;

// Only class "50" with model text and chosen key paired exactly, e.g. "VX 04" with key "VX04",
// runs this flow.
bool GroupedModel(const TInstrumentData& instrument, std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kModels[] = {
        {"VX 04", "VX04"}, {"VX 06", "VX06"}, {"VX 21", "VX21"}, {"VX 20", "VX20"}};
    if (instrument.InstrClass != "50") return false;
    for (const auto& [text, modelKey] : kModels) {
        if (instrument.ModelText == text && key == modelKey) return true;
    }
    return false;
}

// The fixed-width parts of the fifth field of some function lines.
struct Part {
    int start;
    int length;
};
struct SplitRow {
    std::string_view function;
    std::vector<Part> parts;
};
// Per function number, the 1-based start and the length of each fixed-width part of a line's fifth
// field.
const std::vector<SplitRow>& SplitTable() {
    static const std::vector<SplitRow> rows = {
        {"22", {{1, 8}, {9, 5}, {14, 16}, {30, 29}, {59, 16}}},
        {"23", {{1, 7}, {8, 3}, {11, 8}, {19, 29}, {48, 13}}},
        {"24", {{1, 2}}},
        {"30", {{1, 7}, {8, 7}, {15, 3}, {18, 2}, {20, 11}, {31, 5}, {36, 5}, {41, 2}}},
        {"31", {{1, 7}, {8, 5}, {13, 2}, {15, 11}, {26, 5}, {31, 5}, {36, 2}}},
        {"32", {{1, 7}, {8, 4}, {12, 2}, {14, 8}, {22, 3}, {25, 5}, {30, 2}}},
        {"36", {{1, 7}, {8, 3}, {11, 9}, {20, 29}, {49, 13}}},
        {"37", {{1, 34}, {35, 29}, {64, 37}}},
        {"38", {{1, 8}, {9, 5}, {14, 16}, {30, 29}, {59, 16}}},
        {"39", {{1, 47}, {48, 45}, {93, 54}}},
    };
    return rows;
}

// A line whose fifth field is missing stays as it came.
std::vector<std::string> SplitGroupedLine(const std::string& line) {
    const SplitRow* row = nullptr;
    for (const SplitRow& candidate : SplitTable()) {
        // The function number is the two characters after the first two; the loop does not stop,
        // so the last matching row would win.
        if (line.size() >= 4 && line.compare(2, 2, candidate.function) == 0) row = &candidate;
    }
    if (!row) return {line};
    size_t position = 0;
    // Skips four semicolons to reach the fifth field; a line with fewer is returned unchanged.
    for (int i = 0; i < 4; ++i) {
        const size_t semicolon = line.find(';', position);
        if (semicolon == std::string::npos) return {line};
        position = semicolon + 1;
    }
    const std::string prefix = line.substr(0, position);
    const size_t end = line.find(';', position);
    const std::string payload =
        line.substr(position, end == std::string::npos ? std::string::npos : end - position);
    std::vector<std::string> parts;
    // Each part becomes its own line: the first four fields, the piece, then its 1-based number.
    // Example for function "24" with payload "AB7": prefix + "AB;1;". A part starting past the
    // payload is empty and a short last part is cut.
    for (size_t i = 0; i < row->parts.size(); ++i) {
        const size_t start = static_cast<size_t>(row->parts[i].start - 1);
        const std::string piece =
            start < payload.size()
                ? payload.substr(start, static_cast<size_t>(row->parts[i].length))
                : std::string();
        parts.push_back(prefix + piece + ";" + std::to_string(i + 1) + ";");
    }
    return parts;
}

int NumberOrNone(const std::string& line) {
    // An empty line or "FFFF" means there is no parent or predecessor, given as -1.
    if (line.empty() || line == "FFFF") return -1;
    return static_cast<int>(HexToInt(line));
}

enum class StepEnd { kDone, kFailed, kCancelled, kCorrupt };

StepEnd ReadStructure(FlowContext& context, int count) {
    LinkSession& session = context.session;
    session.SendText("MST\r");
    // Items sent with an empty id get ids counted up from 10000.
    int emptyIds = 10000;
    for (int k = 0;; ++k) {
        std::array<std::string, 5> lines;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!session.ReadLine(lines[i], kItemLineUnits)) {
                if (!session.CancelRequested()) return StepEnd::kFailed;
                session.ClearCancel();
                session.SendText("-\r");
                return StepEnd::kCancelled;
            }
            // A "SER" reply ends the list; its code runs from after "SER" to the first ';' (or the
            // line's end), and any code but empty or "0" warns that the list is not complete.
            if (i == 0 && lines[0].starts_with("SER")) {
                const std::string code = lines[0].substr(3, lines[0].find(';') - 3);
                if (!code.empty() && code != "0") WarnNotComplete(context);
                return StepEnd::kDone;
            }
        }
        ItemBlock block;
        block.id = lines[0].empty() ? emptyIds++ : static_cast<int>(HexToInt(lines[0]));
        block.parent = NumberOrNone(lines[1]);
        block.previous = NumberOrNone(lines[2]);
        block.name = lines[3];
        const int type = static_cast<int>(HexToInt(lines[4].substr(0, 2)));
        // The type is the first two hex digits of the fifth line; values outside 1 to 42 become
        // 22.
        block.type = type >= 1 && type <= 42 ? type : 22;
        block.separator = k;
        AppendItemBlock(context.out, block);
        if (session.CancelRequested()) {
            session.ClearCancel();
            session.SendText("-\r");
            return StepEnd::kCancelled;
        }
        session.SendText("+\r");
        // Progress by items read: with count 8, the first item gives 12 after truncation.
        session.Feedback().SetMainBar(static_cast<int>(100.0 / count * (k + 1)));
    }
}

StepEnd ReadGroups(FlowContext& context, int protocolFamily) {
    LinkSession& session = context.session;
    std::optional<int> count;
    // A failed count reply is a cancel when the user asked for one, otherwise a failure.
    if (!ReadCountReply(session, "MNU\r", count))
        return session.CancelRequested() ? StepEnd::kCancelled : StepEnd::kFailed;
    // Results the instrument cannot count are not "no results": loading the structure with
    // every measurement silently missing would look like a finished download.
    if (!count) return StepEnd::kCorrupt;
    if (*count <= 0) return StepEnd::kDone;
    session.Feedback().ShowProgress(LanguageKey("DLoadResults_35"), true, true);
    // Protocol family 3 takes the parameter on the same line, others on a line of its own.
    session.SendText(protocolFamily == 3 ? "MPR;1\r" : "MPR\r1\r");
    // Up to five reply lines are skipped, stopping early at "SER" or a read failure.
    for (int i = 0; i < 5; ++i) {
        std::string line;
        if (!session.ReadLine(line, 5) || line.starts_with("SER")) break;
    }
    session.SendText("MRA\r");
    // Only date lines with this family's start letter are kept as result texts.
    const std::string_view dateStart = protocolFamily == 3 ? "D" : "X";
    // A read failure without Cancel is a failure; with Cancel the instrument is told "-", the user
    // warned and the groups read so far are kept as done.
    const auto stopped = [&]() {
        if (!session.CancelRequested()) return StepEnd::kFailed;
        session.ClearCancel();
        session.SendText("-\r");
        WarnNotComplete(context);
        return StepEnd::kDone;
    };
    for (int k = 0;; ++k) {
        std::string header;
        if (!session.ReadLine(header, kItemLineUnits)) return stopped();
        // A header whose text after its first character is "---" ends the groups; otherwise that
        // text is the item number in hex.
        if (header.size() >= 1 && header.substr(1) == "---") return StepEnd::kDone;
        const int parent = static_cast<int>(HexToInt(header.size() > 1 ? header.substr(1) : ""));
        std::vector<std::string> kept;
        // Lines up to "-": "F" lines are split into parts, "X" and "D" lines kept, anything else
        // dropped.
        for (std::string line;;) {
            if (!session.ReadLine(line, kItemLineUnits)) return stopped();
            if (line == "-") break;
            if (line.starts_with("F")) {
                for (std::string& part : SplitGroupedLine(line))
                    kept.push_back(std::move(part));
            } else if (line.starts_with("X") || line.starts_with("D")) {
                kept.push_back(line);
            }
        }
        ItemBlock block;
        block.id = 5000 + k;
        block.parent = parent;
        std::string name;
        // The name is taken from the first "#PN" line that yields a non-empty one; without it the
        // generic result text is used.
        for (const std::string& line : kept) {
            if (line.find("#PN") == std::string::npos) continue;
            name = MeasurementNameOf(line);
            if (!name.empty()) break;
        }
        block.name = name.empty() ? context.Text("Result_10") : name;
        block.type = 23;
        for (const std::string& line : kept) {
            if (line.starts_with("F")) {
                block.fpLines.push_back(line);
            } else if (line.starts_with(dateStart)) {
                block.resTexts.push_back(line);
            }
        }
        // Separator matches the id, 5000 + k, unlike the structure's running index.
        block.separator = 5000 + k;
        AppendItemBlock(context.out, block);
        session.Feedback().SetMainBar(static_cast<int>(100.0 / *count * (k + 1)));
        if (session.CancelRequested()) {
            session.ClearCancel();
            session.SendText("-\r");
            WarnNotComplete(context);
            return StepEnd::kDone;
        }
        session.SendText("+\r");
    }
}

}  // namespace

FlowEnd StructureThenGroupedResults(FlowContext& context) {
    LinkSession& session = context.session;
    TInstrumentData& instrument = context.state.instrument;
    // The model was found by DownloadResults before this flow was chosen, so the lookup is not
    // null here.
    const int protocolFamily = ModelByKey(context.key)->protocolFamily;
    if (!session.Connect(Dialect::kFamilyA)) return FlowEnd::kNoDocument;
    if (!IdentifyFamilyA(session, instrument) || !GroupedModel(instrument, context.key)) {
        context.Message(LanguageKey("msgConnectError_35"));
        return FlowEnd::kNoDocument;
    }
    std::optional<int> count;
    if (!ReadCountReply(session, "MNS\r", count)) {
        if (!session.CancelRequested()) context.Message(LanguageKey("msgCommunFail_35"));
        return FlowEnd::kNoDocument;
    }
    if (!count) {
        context.Message(LanguageKey("msgDataCorrupt_35"));
        return FlowEnd::kNoDocument;
    }
    if (*count == 0) {
        context.Message(LanguageKey("msgNoStructObj_35"));
        return FlowEnd::kNoDocument;
    }
    // The file is created only once a non-zero item count is known.
    if (!context.CreateFile()) return FlowEnd::kNoDocument;
    session.Feedback().SetMainBar(0);
    session.Feedback().ShowProgress(LanguageKey("DLoadStructure_35"), true, true);
    context.out = DownloadDocumentHead();
    StepEnd end = ReadStructure(context, *count);
    // Groups are read only after the whole item list came through.
    if (end == StepEnd::kDone) end = ReadGroups(context, protocolFamily);
    if (end == StepEnd::kCorrupt) {
        context.Message(LanguageKey("msgDataCorrupt_35"));
        return FlowEnd::kNoDocument;
    }
    if (end == StepEnd::kCancelled) {
        session.ClearCancel();
        return FlowEnd::kNoDocument;
    }
    // A failed transfer still loads what arrived; both messages are recorded as losses for the
    // outcome.
    if (end == StepEnd::kFailed) {
        context.Message(LanguageKey("msgCommunFail_35"));
        context.Message(LanguageKey("msgCorectRecData_35"));
    }
    return FlowEnd::kLoad;
}

}  // namespace tessaro::download
