#pragma once

// The per-model transfer flows of the download and what they share. Internal to the link.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/link/download_tree.h"
#include "core/link/identification.h"
#include "core/link/link_session.h"
#include "core/structure/text_lookup.h"

namespace tessaro::download {

// What one flow run works with and produces.
struct FlowContext {
    LinkSession& session;
    LinkState& state;
    std::string key;
    TextLookup texts;
    std::filesystem::path file;
    std::string out;  // the temporary document
    bool fileCreated = false;
    int corrupted = 0;

    std::string Text(std::string_view textKey) const;
    void Message(std::string_view textKey) { session.Feedback().Message(textKey); }
    // Creates the results folder and the empty temporary file; "msgWriteError_35" when it fails.
    bool CreateFile();
};

enum class FlowEnd {
    kNoDocument,  // nothing to load; the temporary file goes
    kLoad,        // the written file is loaded
};

FlowEnd RecordByRecord(FlowContext& context, bool withNames);
FlowEnd StructureThenGroupedResults(FlowContext& context);
FlowEnd CountedRecords(FlowContext& context);
FlowEnd SingleByteRecords(FlowContext& context);

// Reads and drops whatever still arrives until the line has been quiet for a while: the rest
// of a broken answer must not be taken for the start of the next one.
void DrainInput(LinkSession& session);

// Reads a count line and then up to five lines until one begins "SER"; false on a time-out of
// the count line. `count` is empty when the line is not a number.
bool ReadCountReply(LinkSession& session, const std::string& command, std::optional<int>& count);

// Every node of a three-level tree written with the flow's names, then every result under it.
// `nodeBlock` fills name and type of a structure node.
void WriteTree(FlowContext& context, const DownloadTree& tree,
               const std::vector<DownloadedResult>& results,
               const std::function<void(const DownloadNode&, ItemBlock&)>& nodeBlock);

// The line is a whole decimal number.
std::optional<int> WholeNumber(std::string_view text);

// The user pressed Cancel and the flow has said so to the instrument.
void WarnNotComplete(FlowContext& context);

}  // namespace tessaro::download
