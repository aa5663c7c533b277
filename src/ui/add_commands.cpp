/*
 * Keeps the fixed table of the Add commands and looks entries up by item type. AddCommands hands
 * out the whole table in menu order. AddCommandOfType searches it linearly and returns a pointer
 * into the static table, which stays valid for the program's life, or null for a type that has no
 * entry.
 */
#include "ui/add_commands.h"

#include "core/text/language_texts.h"

namespace tessaro::ui {
namespace {

// Table order is menu order, which is why type 14 sits between 6 and 7. Each type appears once, so
// a lookup by type finds at most one entry.
constexpr AddCommand kAddCommands[] = {
    {"Object", LanguageKey("mmStrAddObject_15"), LanguageKey("AddObjectHint_30"), 1},
    {"Block", LanguageKey("mmStrAddBlock_15"), LanguageKey("AddBlockHint_30"), 2},
    {"LightRod", LanguageKey("mmStrAddLightRod_15"), LanguageKey("AddLightRodHint_30"), 3},
    {"MPE", LanguageKey("mmStrAddMPE_15"), LanguageKey("AddMPEHint_30"), 4},
    {"Fuse", LanguageKey("mmStrAddFuse_15"), LanguageKey("AddFuseHint_30"), 5},
    {"RCD", LanguageKey("mmStrAddRCD_15"), LanguageKey("AddRCDHint_30"), 6},
    {"Connect", LanguageKey("mmStrAddConnect_15"), LanguageKey("AddConnHint_30"), 14},
    {"Electr", LanguageKey("mmStrAddElectr_15"), LanguageKey("AddElectrHint_30"), 7},
    {"ConnectEl", LanguageKey("mmStrAddConnectEl_15"), LanguageKey("AddConnElHint_30"), 8},
    {"ConnectMPE", LanguageKey("mmStrAddConnectMPE_15"), LanguageKey("AddConnMPEHint_30"), 9},
    {"Earthing", LanguageKey("mmStrAddEarthing_15"), LanguageKey("AddEartHint_30"), 10},
    {"Floor", LanguageKey("mmStrAddFloor_15"), LanguageKey("AddFloorHint_30"), 11},
    {"Room", LanguageKey("mmStrAddRoom_15"), LanguageKey("AddRoomHint_30"), 12},
    {"Table", LanguageKey("mmStrAddTable_15"), LanguageKey("AddTableHint_30"), 13},
    {"Inverter", LanguageKey("mmStrAddInverter_15"), LanguageKey("AddInverterHint_30"), 15},
    {"Panel", LanguageKey("mmStrAddPanel_15"), LanguageKey("AddPanelHint_30"), 16},
    {"String", LanguageKey("mmStrAddString_15"), LanguageKey("AddStringHint_30"), 17},
};

}  // namespace

std::span<const AddCommand> AddCommands() { return kAddCommands; }

const AddCommand* AddCommandOfType(int type) {
    for (const auto& command : kAddCommands) {
        if (command.type == type) return &command;
    }
    return nullptr;
}

}  // namespace tessaro::ui
