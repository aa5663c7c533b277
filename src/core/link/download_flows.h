#pragma once

// The per-model transfer flows of the download and what they share. Internal to the link.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/link/download_tree.h"
#include "core/link/identification.h"
#include "core/link/link_replies.h"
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
    // Shows the message; one that tells of lost data is also kept for the outcome.
    void Message(std::string_view textKey);
    std::vector<std::string> lossMessages;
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

// Every node of a three-level tree written with the flow's names, then every result under it.
// `nodeBlock` fills name and type of a structure node.
void WriteTree(FlowContext& context, const DownloadTree& tree,
               const std::vector<DownloadedResult>& results,
               const std::function<void(const DownloadNode&, ItemBlock&)>& nodeBlock);

// The user pressed Cancel and the flow has said so to the instrument.
void WarnNotComplete(FlowContext& context);

}  // namespace tessaro::download
