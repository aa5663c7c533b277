#include "core/link/download.h"

#include <charconv>
#include <fstream>

#include "core/common/file_io.h"
#include "core/link/download_flows.h"
#include "core/link/model_table.h"
#include "core/text/language_texts.h"

namespace tessaro {

namespace download {

std::string FlowContext::Text(std::string_view textKey) const {
    return texts ? texts(textKey) : std::string(textKey);
}

bool FlowContext::CreateFile() {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        Message(LanguageKey("msgWriteError_35"));
        return false;
    }
    fileCreated = true;
    return true;
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void DrainInput(LinkSession& session) {
    static constexpr std::chrono::milliseconds kQuiet{100};
    static constexpr std::chrono::milliseconds kLongest{3000};
    Clock& clock = session.GetClock();
    SerialPort& port = session.Port();
    const auto start = clock.Now();
    auto lastByte = start;
    while (clock.Now() - lastByte < kQuiet && clock.Now() - start < kLongest &&
           !session.CancelRequested()) {
        if (port.BytesWaiting() > 0) {
            port.ReadAll();
            lastByte = clock.Now();
        } else {
            clock.Sleep(link_timing::kPoll);
        }
    }
    port.PurgeInput();
}

bool ReadCountReply(LinkSession& session, const std::string& command, std::optional<int>& count) {
    session.Port().PurgeInput();
    session.SendText(command);
    std::string line;
    // A busy instrument sends "%" lines before it answers.
    do {
        if (!session.ReadLine(line, 5)) return false;
    } while (line.starts_with("%"));
    count = WholeNumber(line);
    for (int i = 0; i < 5; ++i) {
        std::string status;
        if (!session.ReadLine(status, 5) || status.starts_with("SER")) break;
    }
    return true;
}

void WriteTree(FlowContext& context, const DownloadTree& tree,
               const std::vector<DownloadedResult>& results,
               const std::function<void(const DownloadNode&, ItemBlock&)>& nodeBlock) {
    int position = 0;
    for (const DownloadNode& node : tree.Nodes()) {
        ItemBlock block;
        block.id = node.id;
        block.parent = node.parent;
        block.previous = node.previous;
        nodeBlock(node, block);
        block.separator = ++position;
        AppendItemBlock(context.out, block);
    }
    // Results follow their node's structure children, in the instrument's order: each one's
    // predecessor is the sibling written before it, so the reader's sibling chain holds.
    std::map<int, int> lastSibling;
    for (size_t index = 0; index < results.size(); ++index) {
        const DownloadedResult& result = results[index];
        const DownloadNode* node = tree.Find(result.address);
        if (!node) continue;
        auto [entry, first] = lastSibling.try_emplace(node->id, tree.LastChildOf(node->id));
        ItemBlock block;
        block.id = 5000 + static_cast<int>(index);
        block.parent = node->id;
        block.previous = entry->second;
        entry->second = block.id;
        block.name = result.name;
        block.type = result.type;
        block.protVer = result.protVer;
        block.resTexts = result.resTexts;
        block.fpLines = result.fpLines;
        block.graph = result.graph;
        block.separator = ++position;
        AppendItemBlock(context.out, block);
    }
}

void WarnNotComplete(FlowContext& context) {
    context.Message(LanguageKey("msgDLoadNotCompl_50"));
}

}  // namespace download

std::string DownloadFileName(int number) {
    return "#DownLoad" + std::to_string(number) + "#";
}

DownloadOutcome DownloadResults(LinkSession& session, LinkState& state, StructureDocument& document,
                                const DownloadOptions& options) {
    DownloadOutcome outcome;
    session.ClearCancel();
    outcome.key = CurrentModelKey(session, state);
    const InstrumentModel* model = outcome.key.empty() ? nullptr : ModelByKey(outcome.key);
    if (!model) return outcome;

    download::FlowContext context{session,
                                  state,
                                  outcome.key,
                                  options.read.texts,
                                  options.resultsFolder / DownloadFileName(options.number),
                                  {},
                                  false,
                                  0};
    download::FlowEnd end = download::FlowEnd::kNoDocument;
    switch (model->download) {
        case DownloadMethod::kRecordByRecord:
            end = download::RecordByRecord(context, false);
            break;
        case DownloadMethod::kRecordByRecordWithNames:
            end = download::RecordByRecord(context, true);
            break;
        case DownloadMethod::kStructureThenGroupedResults:
            end = download::StructureThenGroupedResults(context);
            break;
        case DownloadMethod::kCountedRecordsPlain:
        case DownloadMethod::kCountedRecordsWithGraphs:
            end = download::CountedRecords(context);
            break;
        case DownloadMethod::kSingleByteRecords:
            end = download::SingleByteRecords(context);
            break;
        case DownloadMethod::kFromIdentification:
            break;
    }
    outcome.temporaryFile = context.file;
    outcome.corruptedRecords = context.corrupted;
    if (end == download::FlowEnd::kLoad && context.fileCreated) {
        outcome.temporaryBytes = context.out;
        if (const std::string error = WriteFileAtomically(context.file, context.out);
            !error.empty()) {
            session.Feedback().Message(LanguageKey("msgWriteError_35"));
        } else {
            ReadOptions read = options.read;
            read.filledByImport = true;
            const ReadResult result = ReadDocumentBytes(document, context.out, read);
            if (result) {
                document.instrumentData = state.instrument;
                document.path = context.file;
                document.savedOnce = false;
                document.modified = false;
                outcome.loaded = true;
            } else {
                outcome.readError = result.error;
            }
        }
    }
    session.Feedback().SetSecondBar(std::nullopt);
    session.Feedback().HideProgress();
    session.Disconnect(model->dialect);
    if (!outcome.loaded && context.fileCreated) {
        std::error_code ignored;
        std::filesystem::remove(context.file, ignored);
    }
    return outcome;
}

}  // namespace tessaro
