#pragma once

#include <string>

namespace tessaro {

// What the enabled state of the main window's commands depends on.
struct CommandContext {
    int openDocuments = 0;
    bool documentActive = false;
    bool portOpen = false;
    std::string modelKey;  // the chosen instrument model, or "AutoFind"
    // Of the active document:
    bool documentReadOnly = false;  // open while another program holds it: no edits, no Save
    bool itemSelected = false;
    bool selectedIsRoot = false;
    bool selectedHasCurveData = false;       // I-U or P-U graph data
    int selectedTableGraphKind = -1;         // -1: no table graph data
    bool selectedIsPvAnalysable = false;     // first line code "66" with PV kind 0 or 4
    bool resultTableVisible = false;
    bool focusInResultArea = false;  // the result table, the "SUB Items" box or the detail switch
};

// The toolbar buttons and report commands, recalculated after every change.
struct ToolbarState {
    bool save = false;
    bool structurePrintPreview = false;
    bool lightReportPreview = false;
    bool send = false;
    bool download = false;
    bool showTable = false;
    bool drawGraph = false;
    bool pvAnalyse = false;
    bool moveSwitch = false;
    bool moveSwitchForcedUp = false;  // no document: the switch is released
    bool createProReport = false;
    bool previewProReport = false;
};
ToolbarState UpdateCommandState(const CommandContext& context);

// The menu items, recalculated just before their menu drops down.
struct MenuState {
    bool fileClose = false, fileSave = false, fileSaveAs = false, filePreview = false,
         filePrintStructure = false, fileExport = false;
    bool editCopy = false, editSelectAll = false;
    bool structAddItem = false, structDeleteItem = false, structRedefineAll = false;
    bool instrSendStructure = false, instrPvModules = false;
};
MenuState MenuOpenState(const CommandContext& context);

// Models that take a structure from the program (one-line and multi-line items). Auto Find
// and the models that only identify themselves do not.
bool ModelReceivesStructure(const std::string& modelKey);

}  // namespace tessaro

namespace tessaro {

// The add commands follow the type of the selected item: a toolbar button when the selected
// item may receive its type, a menu entry likewise except under a String (whose Panel entry
// lives on the toolbar only).
bool AddButtonEnabled(int selectedType, int addType);
bool AddMenuEntryEnabled(int selectedType, int addType);
// The toolbars' Delete buttons: every selected item but the root, a graph measurement and the
// items of the AN family.
bool DeleteButtonEnabled(int selectedType);

}  // namespace tessaro
