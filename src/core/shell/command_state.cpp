/*
 * Derives enabled states for toolbar buttons, menu items and item add/delete commands from a
 * CommandContext snapshot. Nothing is kept between calls, so each result follows only from its
 * arguments. Both state functions start from whether any document is open, then narrow by
 * read-only state, port, model and selection.
 */
#include "core/shell/command_state.h"

#include <array>
#include <string_view>

namespace tessaro {

bool ModelReceivesStructure(const std::string& modelKey) {
    // Exact, case-sensitive match of the whole key: "AutoFind" and any key not listed here give
    // false.
    static constexpr std::array<std::string_view, 13> kReceivers = {
        // one-line items
        "VX13", "VX28", "VX07", "VX08", "VX09", "VX05BT", "VX05HBT", "VX03SE", "VX32",
        // multi-line items
        "VX04", "VX06", "VX21", "VX20"};
    for (const auto key : kReceivers) {
        if (key == modelKey) return true;
    }
    return false;
}

ToolbarState UpdateCommandState(const CommandContext& context) {
    ToolbarState state;
    const bool anyDocument = context.openDocuments > 0;
    state.save = state.structurePrintPreview = state.lightReportPreview = anyDocument;
    // Sending needs the port closed; Download is the reverse test and needs no document at all.
    state.send = anyDocument && !context.portOpen && ModelReceivesStructure(context.modelKey);
    state.download = !context.portOpen;
    state.showTable = state.drawGraph = state.pvAnalyse = state.moveSwitch = anyDocument;
    state.moveSwitchForcedUp = !anyDocument;
    state.createProReport = state.previewProReport = context.documentActive;
    // Save As stays: it is how a read-only document reaches a file of its own.
    if (context.documentReadOnly) state.save = state.createProReport = false;
    // The selection only narrows commands already enabled by an open document; table kind -1 means
    // no table data, and kind 6 is refused as well.
    if (context.documentActive && context.itemSelected) {
        state.drawGraph = state.drawGraph && context.selectedHasCurveData;
        state.showTable = state.showTable && context.selectedTableGraphKind >= 0 &&
                          context.selectedTableGraphKind != 6;
        state.pvAnalyse = state.pvAnalyse && context.selectedIsPvAnalysable;
    }
    return state;
}

MenuState MenuOpenState(const CommandContext& context) {
    MenuState state;
    const bool anyDocument = context.openDocuments > 0;
    state.fileClose = state.fileSave = state.fileSaveAs = state.filePreview =
        state.filePrintStructure = anyDocument;
    state.fileExport = anyDocument && context.resultTableVisible;
    state.editCopy = state.editSelectAll =
        anyDocument && context.resultTableVisible && context.focusInResultArea;
    state.structAddItem = state.structRedefineAll = anyDocument;
    state.structDeleteItem = anyDocument && context.itemSelected && !context.selectedIsRoot;
    // Without a document there is nothing to send: an enabled entry that does nothing only
    // puzzles the user.
    state.instrSendStructure = anyDocument && ModelReceivesStructure(context.modelKey);
    // Close, Save As, Preview and Export stay available for a read-only document; only Save and
    // the structure edits go off.
    if (context.documentReadOnly) {
        state.fileSave = state.structAddItem = state.structRedefineAll = false;
        state.structDeleteItem = false;
    }
    // Set from the model alone, even with no document open.
    state.instrPvModules = context.modelKey == "VX07" || context.modelKey == "VX08";
    return state;
}

}  // namespace tessaro

#include "core/structure/item_types.h"

namespace tessaro {

bool AddButtonEnabled(int selectedType, int addType) {
    // Under a String only the Panel button remains.
    if (selectedType == item_type::kString)
        return addType == item_type::kPanel && CanAddUnder(selectedType, addType);
    return CanAddUnder(selectedType, addType);
}

bool AddMenuEntryEnabled(int selectedType, int addType) {
    return CanAddFromMenu(selectedType, addType);
}

bool DeleteButtonEnabled(int selectedType) {
    // The AN family is taken as the contiguous range of type numbers from kObjectAn to kContEAn.
    return selectedType != item_type::kRoot && selectedType != item_type::kGraphMeasurement &&
           !(selectedType >= item_type::kObjectAn && selectedType <= item_type::kContEAn);
}

}  // namespace tessaro
