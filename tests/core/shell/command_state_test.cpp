#include "core/shell/command_state.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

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
    const auto state = UpdateCommandState(context);
    EXPECT_FALSE(state.save || state.send || state.showTable || state.moveSwitch ||
                 state.createProReport);
    EXPECT_TRUE(state.download);
    EXPECT_TRUE(state.moveSwitchForcedUp);
    const auto menus = MenuOpenState(context);
    EXPECT_FALSE(menus.fileClose || menus.structAddItem || menus.structDeleteItem);
    EXPECT_TRUE(menus.instrSendStructure);  // nothing open: offered whatever the model
}

TEST(CommandState, SendNeedsAModelThatTakesAStructureAndAClosedPort) {
    struct Case {
        std::string model;
        bool portOpen;
        bool send;
    };
    const Case cases[] = {
        {"VX13", false, true}, {"VX04", false, true}, {"VX13", true, false},
        {"AutoFind", false, false}, {"VX01", false, false}, {"VX33", false, false},
    };
    for (const auto& c : cases) {
        auto context = OneDocument();
        context.modelKey = c.model;
        context.portOpen = c.portOpen;
        EXPECT_EQ(UpdateCommandState(context).send, c.send) << c.model;
        EXPECT_EQ(UpdateCommandState(context).download, !c.portOpen);
    }
}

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
