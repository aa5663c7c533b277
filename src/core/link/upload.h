#pragma once

// Send Structure: the document's tree goes into the instrument's structure memory, so that on
// site each measurement is stored at the right item. The document itself is only read: the
// instrument addresses and the numbers a multi-line instrument gives its items live in the
// send operation, never in the items' identifiers.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/link/download_tree.h"
#include "core/link/identification.h"
#include "core/link/link_session.h"
#include "core/link/model_table.h"
#include "core/structure/structure_document.h"

namespace tessaro {

enum class ClearAnswer { kYes, kNo, kCancel };

// The questions Send Structure asks the user.
struct UploadQuestions {
    // One-line models: clear the instrument's structure and send (Yes) or stop (No).
    std::function<bool()> confirmSend;
    // Multi-line models holding `stored` items: clear them first (Yes), add to them (No), or
    // stop (Cancel).
    std::function<ClearAnswer(int stored)> clearStored;
};

struct UploadOutcome {
    std::string key;  // the model sent to; empty when none was chosen
    bool succeeded = false;
    bool started = false;  // items were being sent (the instrument may hold part of them)
    int itemsToSend = 0;
    int itemsStored = 0;   // items the instrument accepted
    int itemsRefused = 0;  // items refused on every repeat
    // Items sent whose answer was cut off by a time-out or Cancel: the instrument may hold them.
    int itemsUnconfirmed = 0;
    // Names sent with ";" or line breaks replaced by blanks.
    std::vector<std::string> cleanedNames;
};

// The instrument address of every item below the root, measurements excepted. Items deeper
// than four levels keep the numbers stored in them.
using ItemAddresses = std::map<const StructureNode*, ItemAddress>;
ItemAddresses NumberItems(const StructureNode& root);

// The limits of a one-line instrument: the depth its structure memory takes ("" three levels,
// "4" four levels, anything else no limit) and at most 199 children under an item. Returns the
// text of the box to show, empty when the tree fits.
std::string CheckUploadLimits(const StructureNode& root, const ItemAddresses& addresses,
                              const std::string& structLevels);

// The one-line item of a newer model: "MAS;" and the fields, with the check suffix for
// four-level instruments, ended by CR. The name has ";" and line breaks replaced.
std::string OneLineItem(const ItemAddress& address, int type, const std::string& name,
                        bool fourLevels);
// The six lines of an item of an older model ("MAS\r" first); `parentNumber` is the hexadecimal
// number the instrument gave the parent, "FFFF" for the root.
std::string MultiLineItem(const std::string& parentNumber, const TStructItemData& item);

// A name as it can travel inside an item line; `changed` tells whether it had to change.
std::string NameForItemLine(const std::string& name, bool oneLine, bool& changed);

// Sends every item of the tree once the instrument is connected (and cleared when asked).
bool UploadItems(LinkSession& session, const StructureDocument& document, UploadMethod method,
                 const std::string& structLevels, UploadOutcome& outcome);

// The whole Send Structure command for the active document.
UploadOutcome SendStructure(LinkSession& session, LinkState& state,
                            const StructureDocument& document, const UploadQuestions& questions);

}  // namespace tessaro
