/*
 * Runs the Download command: DownloadResults picks the flow from the model table, hands it a
 * FlowContext holding the session, the temporary file path and the output buffer, then writes what
 * the flow produced and reads it back with the ordinary document reader. FlowContext::Message both
 * shows a message and records those that tell of lost data; CreateFile marks that a temporary file
 * exists so the caller removes it when nothing gets loaded. WriteTree turns a linked download tree
 * and its results into item blocks appended to the output, numbering their separators in write
 * order.
 */
#include "core/link/download.h"

#include <algorithm>
#include <fstream>

#include "core/common/file_io.h"
#include "core/link/download_flows.h"
#include "core/link/model_table.h"
#include "core/text/language_texts.h"

namespace tessaro {

namespace download {

std::string FlowContext::Text(std::string_view textKey) const {
    // Without a lookup the key itself is returned, so node names still come out, just
    // untranslated.
    return texts ? texts(textKey) : std::string(textKey);
}

void FlowContext::Message(std::string_view textKey) {
    session.Feedback().Message(textKey);
    // The messages after which the flows still load what arrived: the document is partial.
    static constexpr std::string_view kLossMessages[] = {"msgDLoadNotCompl_50", "msgCommunFail_35",
                                                         "msgCorectRecData_35"};
    // Callers pass keys already mapped by LanguageKey, so each plain name is mapped before
    // comparing; the plain name is what gets kept, once only even when the message is shown
    // repeatedly.
    for (const std::string_view loss : kLossMessages) {
        if (textKey == LanguageKey(loss) &&
            std::find(lossMessages.begin(), lossMessages.end(), loss) == lossMessages.end())
            lossMessages.emplace_back(loss);
    }
}

bool FlowContext::CreateFile() {
    std::error_code error;
    // The error is not checked here: a folder that could not be made shows up as the stream
    // failing to open below.
    std::filesystem::create_directories(file.parent_path(), error);
    // Truncating empties a file left by an earlier download with the same number.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        Message(LanguageKey("msgWriteError_35"));
        return false;
    }
    // Set only on success, so DownloadResults writes, loads or removes only a file that this run
    // created.
    fileCreated = true;
    return true;
}

void WriteTree(FlowContext& context, const DownloadTree& tree,
               const std::vector<DownloadedResult>& results,
               const std::function<void(const DownloadNode&, ItemBlock&)>& nodeBlock) {
    // One counter runs over structure nodes and results alike, so separators go 1, 2, 3 and on
    // through the whole document.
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
        // A result whose address has no node in the tree is not written at all.
        const DownloadNode* node = tree.Find(result.address);
        if (!node) continue;
        // The first result under a node chains after the node's last structure child, each later
        // one after the result before it. Example: node 3 whose last child is 7, results at index
        // 0 and 2: block 5000 gets previous 7, block 5002 gets previous 5000.
        auto [entry, first] = lastSibling.try_emplace(node->id, tree.LastChildOf(node->id));
        ItemBlock block;
        // Ids are 5000 plus the result's index, so skipped results leave gaps in the numbering.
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
    // Clears a Cancel left from an earlier command so it does not stop this one at once.
    session.ClearCancel();
    outcome.key = CurrentModelKey(session, state);
    const InstrumentModel* model = outcome.key.empty() ? nullptr : ModelByKey(outcome.key);
    // No chosen key or an unknown model ends here: nothing is created, nothing is disconnected and
    // `document` stays as it was.
    if (!model) return outcome;

    // Fields in declaration order: out and lossMessages start empty, fileCreated false, corrupted
    // 0.
    download::FlowContext context{session,
                                  state,
                                  outcome.key,
                                  options.read.texts,
                                  options.resultsFolder / DownloadFileName(options.number),
                                  {},
                                  false,
                                  0,
                                  {}};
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
        // No flow runs for this method; end stays kNoDocument and nothing is loaded.
        case DownloadMethod::kFromIdentification:
            break;
    }
    // Copied whatever the flow's end, so the caller can report losses even when nothing loaded.
    outcome.temporaryFile = context.file;
    outcome.corruptedRecords = context.corrupted;
    outcome.lossMessages = context.lossMessages;
    // Only a flow that asks to load and has created its file goes on to writing and reading.
    if (end == download::FlowEnd::kLoad && context.fileCreated) {
        // Kept before the write, so the bytes are reported even when writing fails.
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
                // Saved with the document, so that its reports name the instrument.
                document.printHeader =
                    WithInstrumentLines(std::move(document.printHeader), state.instrument);
                document.path = context.file;
                document.savedOnce = false;
                document.modified = false;
                outcome.loaded = true;
            } else {
                // Reader refusal: loaded stays false, so the temporary file is removed below.
                outcome.readError = result.error;
            }
        }
    }
    // Reached on every path once a model was found, so progress is hidden and the instrument
    // disconnected whether or not the flow succeeded.
    session.Feedback().SetSecondBar(std::nullopt);
    session.Feedback().HideProgress();
    session.Disconnect(model->dialect);
    // A failed write, a refused read or a flow without a document all remove the file this run
    // created.
    if (!outcome.loaded && context.fileCreated) {
        std::error_code ignored;
        std::filesystem::remove(context.file, ignored);
    }
    return outcome;
}

}  // namespace tessaro
