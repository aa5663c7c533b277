#include "core/shell/command_state.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// One active document with a model key that takes a structure; every other field keeps its
// default.
CommandContext OneDocument() {
    CommandContext context;
    context.openDocuments = 1;
    context.documentActive = true;
    context.modelKey = "VX13";
    return context;
}

TEST(CommandState, WithoutDocumentsOnlyDownloadIsEnabled) {
    CommandContext context;
    context.modelKey = "VX13";
    // With nothing open, download is the only command left enabled, and the move switch is forced
    // up.
    const auto state = UpdateCommandState(context);
    EXPECT_FALSE(state.save || state.send || state.showTable || state.moveSwitch ||
                 state.createProReport);
    EXPECT_TRUE(state.download);
    EXPECT_TRUE(state.moveSwitchForcedUp);
    const auto menus = MenuOpenState(context);
    EXPECT_FALSE(menus.fileClose || menus.structAddItem || menus.structDeleteItem);
    EXPECT_FALSE(menus.instrSendStructure);  // nothing open: nothing to send
}

TEST(CommandState, SendNeedsAModelThatTakesAStructureAndAClosedPort) {
    struct Case {
        std::string model;
        bool portOpen;
        bool send;
    };
    // Send needs both a model key that takes a structure and a closed port. Download depends only
    // on the port. "AutoFind" and the other keys here do not enable send.
    const Case cases[] = {
        {"VX13", false, true},      {"VX04", false, true},  {"VX13", true, false},
        {"AutoFind", false, false}, {"VX01", false, false}, {"VX33", false, false},
    };
    for (const auto& c : cases) {
        auto context = OneDocument();
        context.modelKey = c.model;
        context.portOpen = c.portOpen;
        EXPECT_EQ(UpdateCommandState(context).send, c.send) << c.model;
        EXPECT_EQ(UpdateCommandState(context).download, !c.portOpen);
        // The menu entry does not look at the port; the send itself reports a busy one.
        if (!c.portOpen) {
            EXPECT_EQ(MenuOpenState(context).instrSendStructure, c.send) << c.model;
        }
    }
}

// Each command needs its own fact about the selection. The graph needs curve data. The table also
// needs a table-graph kind other than 6, and PV analysis needs its own flag.
TEST(CommandState, TheSelectedItemDecidesGraphTableAndPvCommands) {
    auto context = OneDocument();
    context.itemSelected = true;
    auto state = UpdateCommandState(context);
    EXPECT_FALSE(state.drawGraph || state.showTable || state.pvAnalyse);
    context.selectedHasCurveData = true;
    context.selectedTableGraphKind = 6;  // kind 6 has no table
    context.selectedIsPvAnalysable = true;
    state = UpdateCommandState(context);
    EXPECT_TRUE(state.drawGraph);
    EXPECT_FALSE(state.showTable);
    EXPECT_TRUE(state.pvAnalyse);
    context.selectedTableGraphKind = 2;
    EXPECT_TRUE(UpdateCommandState(context).showTable);
}

TEST(CommandState, MenusFollowTheResultTableAndTheSelection) {
    // The root can take new items but cannot be deleted. Export follows the visible result table.
    // Copy and select-all need the focus in the result area. The PV modules entry follows the
    // model key.
    auto context = OneDocument();
    context.itemSelected = true;
    context.selectedIsRoot = true;
    auto menus = MenuOpenState(context);
    EXPECT_TRUE(menus.structAddItem);
    EXPECT_FALSE(menus.structDeleteItem);
    EXPECT_FALSE(menus.fileExport);
    EXPECT_FALSE(menus.editCopy);
    context.selectedIsRoot = false;
    context.resultTableVisible = true;
    menus = MenuOpenState(context);
    EXPECT_TRUE(menus.structDeleteItem);
    EXPECT_TRUE(menus.fileExport);
    EXPECT_FALSE(menus.editCopy);  // the focus is elsewhere
    context.focusInResultArea = true;
    EXPECT_TRUE(MenuOpenState(context).editSelectAll);
    context.modelKey = "VX08";
    EXPECT_TRUE(MenuOpenState(context).instrPvModules);
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST(AddCommands, FollowTheSelectedItemsType) {
    struct Case {
        int selected;
        int added;
        bool button;
        bool menuEntry;
    };
    // The toolbar button and the menu entry can differ for the same pair: under type 17 only the
    // button for type 16 is enabled.
    const Case cases[] = {
        {0, 1, true, true},                          // the root takes Objects
        {0, 5, false, false},   {2, 5, true, true},  // a Block takes Fuses
        {5, 14, true, true},                         // a Fuse takes Connections
        {15, 16, true, true},                        // an Inverter takes Panels
        {17, 16, true, false},  // under a String only the toolbar's Panel button
        {17, 14, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddButtonEnabled(c.selected, c.added), c.button) << c.selected << "/" << c.added;
        EXPECT_EQ(AddMenuEntryEnabled(c.selected, c.added), c.menuEntry)
            << c.selected << "/" << c.added;
    }
    // These type numbers can never be deleted, while those in the next loop can.
    for (const int type : {0, 24, 30, 42})
        EXPECT_FALSE(DeleteButtonEnabled(type)) << type;
    for (const int type : {1, 5, 17, 22, 23})
        EXPECT_TRUE(DeleteButtonEnabled(type)) << type;
}

}  // namespace
}  // namespace tessaro
