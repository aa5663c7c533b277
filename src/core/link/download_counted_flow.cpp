// Counted records (family B) and single-byte records (family C): each stored measurement
// arrives as a byte record that the record decoders turn into a result line.

#include <algorithm>

#include "core/link/download_flows.h"
#include "core/link/model_table.h"
#include "core/link/record_decoders.h"
#include "core/text/language_texts.h"

namespace tessaro::download {
namespace {

using std::chrono::milliseconds;

// Models whose records are insulation records: they use the MRG/SRG exchange and may carry a
// graph.
bool InsulationModel(std::string_view key) {
    return key == "VX14" || key == "VX15" || key == "VX30" || key == "VX29" || key == "VX23";
}

// One raw record as received and, for insulation records, the graph text split off from it.
struct ByteRecord {
    std::string bytes;
    std::optional<std::string> graph;
};

// The graph text that follows a zero byte and "G" in an insulation record; the record is cut
// before that zero byte.
void SplitGraph(ByteRecord& record) {
    // The search starts at offset 5, so a zero byte and "G" within the first five bytes are not
    // taken as the marker.
    const size_t marker = record.bytes.find(std::string_view("\0G", 2), 5);
    if (marker == std::string::npos) return;
    // The graph starts four bytes after the marker, skipping the zero byte, the "G" and the two
    // bytes that follow; a record ending sooner gets an empty graph.
    std::string graph = record.bytes.size() > marker + 4 ? record.bytes.substr(marker + 4) : "";
    // "*#" ends the graph text; without it the graph runs to the end of the record.
    if (const size_t end = graph.find("*#"); end != std::string::npos) graph.resize(end);
    std::string folded;
    for (size_t i = 0; i < graph.size(); ++i) {
        // Each "\n\r" pair becomes the single byte 0x14; a lone "\n" or "\r" is kept as it is.
        if (graph[i] == '\n' && i + 1 < graph.size() && graph[i + 1] == '\r') {
            folded += '\x14';
            ++i;
        } else {
            folded += graph[i];
        }
    }
    record.graph = std::move(folded);
    // Cut after the graph was copied out, so the decoder sees only the measurement part.
    record.bytes.resize(marker);
}

// Big-endian 16-bit word; bytes past the end read as 0. Example: bytes 0x01 0x02 give 258.
int Word(const std::string& bytes, size_t at) {
    const auto byte = [&](size_t i) {
        return i < bytes.size() ? static_cast<int>(static_cast<unsigned char>(bytes[i])) : 0;
    };
    return byte(at) * 256 + byte(at + 1);
}

}  // namespace

FlowEnd CountedRecords(FlowContext& context) {
    LinkSession& session = context.session;
    TInstrumentData& instrument = context.state.instrument;
    const bool insulation = InsulationModel(context.key);
    if (!session.Connect(Dialect::kFamilyB)) return FlowEnd::kNoDocument;
    session.Feedback().SetMainBar(0);
    session.Feedback().ShowProgress(LanguageKey("DLoadResults_35"), true, true);
    // A Cancel during identification ends the flow without an error message, and the cancel flag
    // is cleared.
    if (!IdentifyFamilyB(session, instrument, true, context.key, context.state.variantName)) {
        if (!session.CancelRequested()) context.Message(LanguageKey("msgConnectError_35"));
        session.ClearCancel();
        return FlowEnd::kNoDocument;
    }
    // The identified instrument must be the model the user chose, otherwise it counts as a
    // connection error.
    if (!MatchesCountedModel(instrument.ModelText, context.key)) {
        context.Message(LanguageKey("msgConnectError_35"));
        return FlowEnd::kNoDocument;
    }
    int count = 0;
    // A failure that is not a Cancel leaves count at 0 and falls through to the "no data" message.
    if (!session.Exchange("MNU", "SNU", Dialect::kFamilyB, count) && session.CancelRequested()) {
        session.ClearCancel();
        return FlowEnd::kNoDocument;
    }
    if (count <= 0) {
        context.Message(LanguageKey("msgNoDataToDownL_35"));
        return FlowEnd::kNoDocument;
    }

    const std::string_view command = insulation ? "MRG" : "MRE";
    const std::string_view reply = insulation ? "SRG" : "SRE";
    std::vector<ByteRecord> records;
    // The loop runs count + 1 times: the last exchange asks for the answer after the final record,
    // which is never kept.
    for (int i = 0; i <= count; ++i) {
        int length = 0;
        bool ok = session.Exchange(command, reply, Dialect::kFamilyB, length) &&
                  session.ReadBlock(static_cast<size_t>(length));
        ByteRecord record{ok ? session.ReplyBuffer() : std::string(), std::nullopt};
        // An insulation record holding the graph marker has the rest of its graph read to the end
        // of the stream and appended before it is kept.
        if (ok && insulation && record.bytes.size() > 5 &&
            record.bytes.find(std::string_view("\0G", 2), 5) != std::string::npos) {
            session.Feedback().SetSecondBar(0);
            std::string graph;
            ok = session.ReadToEof(graph);
            record.bytes += graph;
            session.Feedback().SetSecondBar(std::nullopt);
        }
        if (session.CancelRequested()) {
            session.ClearCancel();
            session.SendText("MEX");
            return FlowEnd::kNoDocument;
        }
        if (!ok) {
            // The answer after the last record is only asked for; every counted record is in.
            if (i == count) break;
            // A failure before the last record sends MEX, drops the last kept record too and
            // stops.
            session.SendText("MEX");
            if (!records.empty()) records.pop_back();
            break;
        }
        if (i == count) break;
        records.push_back(std::move(record));
        // Progress by records kept: with count 4, the first record (i = 0) gives 25 and the fourth
        // gives 100.
        session.Feedback().SetMainBar((100 * i + 100) / count);
    }
    // Fewer records than counted are still loaded, with the loss message recorded for the outcome.
    if (static_cast<int>(records.size()) < count)
        context.Message(LanguageKey("msgDLoadNotCompl_50"));
    if (records.empty()) return FlowEnd::kNoDocument;
    if (!context.CreateFile()) return FlowEnd::kNoDocument;
    context.out = DownloadDocumentHead();

    std::vector<DownloadedResult> results;
    int corrupted = 0;
    for (ByteRecord& record : records) {
        DownloadedResult result;
        if (insulation) SplitGraph(record);
        if (insulation) {
            // Every insulation result sits at address {1,0,0,0}, so all of them hang under object
            // 1.
            result.address = {1, 0, 0, 0};
            DecodedRecord decoded = DecodeInsulationRecord(record.bytes, context.texts);
            for (const std::string& message : decoded.messages)
                session.Feedback().PlainMessage(message);
            result.name = decoded.name;
            result.fpLines = {decoded.line};
            // Type 24 marks a result with a graph, 23 one without.
            result.type = record.graph ? 24 : 23;
            result.graph = record.graph.value_or(std::string());
        } else {
            // An installation record's first three big-endian words give its address in the
            // structure.
            result.address = {Word(record.bytes, 0), Word(record.bytes, 2), Word(record.bytes, 4),
                              0};
            DecodedRecord decoded =
                DecodeInstallationRecord(record.bytes, instrument.InstrClass, context.texts);
            // A record that fails to decode is still written with whatever name and line came out,
            // and counted as corrupted.
            if (!decoded.ok) ++corrupted;
            result.name = decoded.name;
            result.fpLines = {decoded.line};
        }
        results.push_back(std::move(result));
    }
    if (corrupted > 0) {
        context.corrupted += corrupted;
        session.Feedback().PlainMessage("Found corrupted measurement data!   " +
                                        std::to_string(corrupted));
    }
    // The tree is built only from the results' addresses; the structure nodes exist because
    // results point at them.
    DownloadTree tree(false);
    tree.AddResultNodes(results);
    tree.Link();
    const std::string& instrumentClass = instrument.InstrClass;
    WriteTree(context, tree, results, [&](const DownloadNode& node, ItemBlock& block) {
        // Level 2 is named by instrument class: classes "20" and "26" give a block, "24" and "25"
        // a distribution board, and any other class leaves the name empty with type 2.
        switch (LevelOf(node.address)) {
            case 1:
                block.name = context.Text("labObject_15") + std::to_string(node.address[0]);
                block.type = 1;
                break;
            case 2:
                if (instrumentClass == "20" || instrumentClass == "26") {
                    block.name = context.Text("labBlock_15") + std::to_string(node.address[1]);
                } else if (instrumentClass == "24" || instrumentClass == "25") {
                    block.name = context.Text("labDistBoard_15") + std::to_string(node.address[1]);
                }
                block.type = 2;
                break;
            case 3:
                block.name = context.Text("labFuse_15") + std::to_string(node.address[2]);
                block.type = 5;
                break;
            default:
                // Nodes below level 3 are named from their address.
                block.name = AddressName(node.address, false);
                block.type = 22;
                break;
        }
    });
    return FlowEnd::kLoad;
}

FlowEnd SingleByteRecords(FlowContext& context) {
    LinkSession& session = context.session;
    // Family C needs the port opened before connecting.
    if (!session.OpenPort()) return FlowEnd::kNoDocument;
    if (!session.Connect(Dialect::kFamilyC)) return FlowEnd::kNoDocument;
    int ignored = 0;
    int count = 0;
    // The count of stored records comes from the second exchange, before identification, and is
    // checked only after identification succeeded.
    if (!session.Exchange("P", "E", Dialect::kFamilyC, ignored) ||
        !session.Exchange("R\xFF", "\x02", Dialect::kFamilyC, count)) {
        if (!session.CancelRequested()) context.Message(LanguageKey("msgConnectError_35"));
        session.ClearCancel();
        return FlowEnd::kNoDocument;
    }
    if (!IdentifyFamilyC(session, context.state.instrument)) {
        if (!session.CancelRequested()) context.Message(LanguageKey("msgConnectError_35"));
        session.ClearCancel();
        return FlowEnd::kNoDocument;
    }
    if (count <= 0) {
        context.Message(LanguageKey("msgNoDataToDownL_35"));
        return FlowEnd::kNoDocument;
    }
    // Pause before the first record request, after the count and identification exchanges.
    session.Pause(milliseconds(300));
    session.Feedback().SetMainBar(0);
    session.Feedback().ShowProgress(LanguageKey("DLoadResults_35"), true, true);
    std::vector<FamilyCRecord> records;
    bool endRecord = false;
    while (static_cast<int>(records.size()) < count) {
        // Each record is a P/E handshake followed by a request, "R" with a zero byte for the first
        // and "R\x01" after; the comma operator discards SendText's result so only the 21-byte
        // read decides success.
        const bool ok = session.Exchange("P", "E", Dialect::kFamilyC, ignored) &&
                        (session.SendText(records.empty() ? std::string_view("R\x00", 2) : "R\x01"),
                         session.ReadBlock(21));
        if (session.CancelRequested()) {
            session.ClearCancel();
            return FlowEnd::kNoDocument;
        }
        if (!ok) break;
        FamilyCRecord record = DecodeFamilyCRecord(session.ReplyBuffer(), context.texts);
        // A record without `more` marks the end of the stored records and is not kept.
        if (!record.more) {
            endRecord = true;
            break;
        }
        records.push_back(std::move(record));
        session.Feedback().SetMainBar(
            static_cast<int>(100 * records.size() / static_cast<size_t>(count)));
    }
    // After the loop, a wait and then the port is closed, before the document is written.
    session.GetClock().Sleep(milliseconds(300));
    session.Port().Close();
    // Only complete measurements were kept: neither the end record nor a broken answer is
    // one, so no record has to be dropped before writing.
    (void)endRecord;
    if (static_cast<int>(records.size()) < count)
        context.Message(LanguageKey("msgDLoadNotCompl_50"));
    if (records.empty()) return FlowEnd::kNoDocument;
    if (!context.CreateFile()) return FlowEnd::kNoDocument;
    context.out = DownloadDocumentHead();

    std::vector<DownloadedResult> results;
    for (const FamilyCRecord& record : records) {
        DownloadedResult result;
        // The structure number is the level-1 address; date and time become a result text after
        // "X#PD" with two spaces between them.
        result.address = {record.structureNumber, 0, 0, 0};
        result.name = record.name;
        result.resTexts = {"X#PD" + record.date + "  " + record.time};
        result.fpLines = {record.line};
        results.push_back(std::move(result));
    }
    DownloadTree tree(false);
    tree.AddResultNodes(results);
    tree.Link();
    WriteTree(context, tree, results, [&](const DownloadNode& node, ItemBlock& block) {
        // A level under 1 is named like level 1, as a machine.
        switch (std::max(LevelOf(node.address), 1)) {
            case 1:
                block.name = context.Text("labMachine_15") + std::to_string(node.address[0]);
                block.type = 1;
                break;
            case 2:
                block.name = context.Text("labBlock_15") + std::to_string(node.address[1]);
                block.type = 2;
                break;
            case 3:
                block.name = context.Text("labFuse_15") + std::to_string(node.address[2]);
                block.type = 5;
                break;
            default:
                block.name = AddressName(node.address, false);
                block.type = 22;
                break;
        }
    });
    return FlowEnd::kLoad;
}

}  // namespace tessaro::download
