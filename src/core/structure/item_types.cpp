/*
 * Holds the fixed tables of structure item types and answers questions against them: a type's
 * texts, tree image and family, where a new item may be added, where an item may be moved, and
 * which type changes its parent and children allow. Each lookup scans its table in order and the
 * first entry that matches decides, so an entry's position matters. A code with no entry counts as
 * unknown: lookups give null or -1, and the placement checks refuse it.
 */
#include "core/structure/item_types.h"

#include <array>
#include <vector>

#include "core/text/language_texts.h"

namespace tessaro {
namespace {

using namespace item_type;
using F = ItemFamily;

// Image numbers repeat: Object_AN, DistBoard_AN and Circuit_AN show the images of Object, Block
// and Fuse (9, 10, 13), and root has -1, the same value ItemImageIndex gives an unknown code.
constexpr std::array kItemTypes = {
    ItemTypeInfo{kRoot, "root", "", LanguageKey("AllItems_15"), -1, F::kRoot},
    ItemTypeInfo{kObject, "Object", "OBJECT", LanguageKey("labObject_15"), 9,
                 F::kInstallationAndGeneral},
    ItemTypeInfo{kBlock, "Block", "BLOCK", LanguageKey("labBlock_15"), 10, F::kInstallation},
    ItemTypeInfo{kLightningRod, "Lightning rod", "LIGHTNING_ROT", LanguageKey("labLightRod_15"), 11,
                 F::kInstallation},
    ItemTypeInfo{kMpe, "MPE", "MPE", LanguageKey("labMPE_15"), 12, F::kInstallation},
    ItemTypeInfo{kFuse, "Fuse", "FUSE", LanguageKey("labFuse_15"), 13, F::kInstallation},
    ItemTypeInfo{kRcd, "RCD", "RCD", LanguageKey("labRCD_15"), 14, F::kInstallation},
    ItemTypeInfo{kElectrode, "Electrode", "ELECTRODE", LanguageKey("labElectrode_15"), 15,
                 F::kInstallation},
    ItemTypeInfo{kConnectionEl, "Connection El", "CONNECTION_EL", LanguageKey("labConnectionEl_15"),
                 16, F::kInstallation},
    ItemTypeInfo{kConnectionMpe, "Connection MPE", "CONNECTION_MPE",
                 LanguageKey("labConnectionMPE_15"), 17, F::kInstallation},
    ItemTypeInfo{kEarthing, "Earthing", "EARTHING", LanguageKey("labEarthing_15"), 18,
                 F::kInstallation},
    ItemTypeInfo{kFloor, "Floor", "FLOR", LanguageKey("labFloor_15"), 19, F::kGeneral},
    ItemTypeInfo{kRoom, "Room", "ROOM", LanguageKey("labRoom_15"), 20, F::kGeneral},
    ItemTypeInfo{kTable, "Table", "TABLE", LanguageKey("labTable_15"), 21, F::kGeneral},
    ItemTypeInfo{kConnection, "Connection", "CONNECTION", LanguageKey("labConnection_15"), 71,
                 F::kInstallation},
    ItemTypeInfo{kInverter, "Inverter", "INVERTER", LanguageKey("labInverter_15"), 72, F::kPv},
    ItemTypeInfo{kPanel, "Panel", "PANEL", LanguageKey("labPanel_15"), 73, F::kPv},
    ItemTypeInfo{kString, "String", "STRING", LanguageKey("labString_15"), 74, F::kPv},
    ItemTypeInfo{kUndefined, "Undefined", "", "", 22, F::kUndefined},
    ItemTypeInfo{kMeasurement, "Measurement", "", "", 23, F::kMeasurement},
    ItemTypeInfo{kGraphMeasurement, "Graph measurement", "", "", 62, F::kMeasurement},
    ItemTypeInfo{kObjectAn, "Object_AN", "", "", 9, F::kAn},
    ItemTypeInfo{kDistBoardAn, "DistBoard_AN", "", "", 10, F::kAn},
    ItemTypeInfo{kSubDistBoardAn, "SubDistBoard_AN", "", "", 55, F::kAn},
    ItemTypeInfo{kCircuitAn, "Circuit_AN", "", "", 13, F::kAn},
    ItemTypeInfo{kContCAn, "Cont_C_AN", "", "", 42, F::kAn},
    ItemTypeInfo{kContMAn, "Cont_M_AN", "", "", 43, F::kAn},
    ItemTypeInfo{kContWAn, "Cont_W_AN", "", "", 44, F::kAn},
    ItemTypeInfo{kContOAn, "Cont_O_AN", "", "", 45, F::kAn},
    ItemTypeInfo{kContLAn, "Cont_L_AN", "", "", 46, F::kAn},
    ItemTypeInfo{kContGAn, "Cont_G_AN", "", "", 47, F::kAn},
    ItemTypeInfo{kContSAn, "Cont_S_AN", "", "", 48, F::kAn},
    ItemTypeInfo{kContIAn, "Cont_I_AN", "", "", 49, F::kAn},
    ItemTypeInfo{kContEAn, "Cont_E_AN", "", "", 50, F::kAn},
};

// IsAnType and the rules below use this one set for the AN types.
constexpr TypeSet kAnTypes = TypeSet::Range(kObjectAn, kContEAn);

// Placement when adding, by the type of the selected item.
struct AddRule {
    int32_t parent;
    TypeSet children;
};
// Keyed by the parent's type; a parent with no entry, such as Table or Panel, takes no new child,
// and String takes only Panel.
constexpr std::array kAddRules = {
    AddRule{kRoot, {kObject}},
    AddRule{kObject, {kBlock, kLightningRod, kMpe, kFloor, kInverter}},
    AddRule{kBlock, {kBlock, kFuse, kRcd, kRoom, kTable}},
    AddRule{kLightningRod, {kElectrode, kConnectionEl}},
    AddRule{kMpe, {kConnectionMpe, kEarthing}},
    AddRule{kFuse, {kBlock, kFuse, kRcd, kConnection}},
    AddRule{kRcd, {kBlock, kFuse, kRcd}},
    AddRule{kFloor, {kRoom, kTable}},
    AddRule{kRoom, {kTable}},
    AddRule{kInverter, {kPanel, kString}},
    AddRule{kString, {kPanel}},
};

// Placement when moving, by the type of the moved item.
struct MoveRule {
    TypeSet moved;
    TypeSet parents;
};
// Keyed by the moved item's type, and the first entry holding that type decides. Example: a
// Connection may go under a Fuse or a Circuit_AN, but not under an RCD.
constexpr std::array kMoveRules = {
    MoveRule{{kObject, kObjectAn}, {kRoot}},
    MoveRule{{kBlock}, {kObject, kBlock, kFuse, kRcd}},
    MoveRule{{kLightningRod, kMpe, kFloor, kInverter}, {kObject}},
    MoveRule{{kFuse, kRcd}, {kBlock, kFuse, kRcd}},
    MoveRule{{kElectrode, kConnectionEl}, {kLightningRod}},
    MoveRule{{kConnectionMpe, kEarthing}, {kMpe}},
    MoveRule{{kRoom}, {kFloor}},
    MoveRule{{kTable}, {kRoom}},
    MoveRule{{kConnection}, {kFuse, kCircuitAn}},
    MoveRule{{kPanel}, {kInverter, kString}},
    MoveRule{{kString}, {kInverter}},
    MoveRule{{kUndefined},
             TypeSet{kObject, kBlock, kLightningRod, kMpe, kFuse, kRcd, kFloor, kRoom, kInverter,
                     kUndefined} |
                 kAnTypes},
    MoveRule{{kMeasurement, kGraphMeasurement},
             TypeSet::Range(kObject, kString) | TypeSet{kUndefined} | kAnTypes},
    MoveRule{{kDistBoardAn}, {kObjectAn}},
    MoveRule{{kSubDistBoardAn, kCircuitAn}, {kDistBoardAn, kSubDistBoardAn, kCircuitAn}},
    MoveRule{TypeSet::Range(kContCAn, kContEAn), {kDistBoardAn}},
};

// The type-change table: the new type, what its parent must be, what every child must be.
struct ChangeRule {
    TypeSet newTypes;
    TypeSet parents;
    TypeSet children;
};
// A type change must meet both the parent set and the child set; most types accept Undefined and
// Measurement children, while only Inverter, Panel and String accept Graph measurement ones.
constexpr std::array kChangeRules = {
    ChangeRule{{kObject}, {kRoot}, {kBlock, kLightningRod, kMpe, kFloor, kUndefined, kMeasurement}},
    ChangeRule{{kBlock},
               {kObject, kBlock, kFuse, kRcd},
               {kBlock, kFuse, kRcd, kRoom, kTable, kUndefined, kMeasurement}},
    ChangeRule{{kLightningRod}, {kObject}, {kElectrode, kConnectionEl, kUndefined, kMeasurement}},
    ChangeRule{{kMpe}, {kObject}, {kConnectionMpe, kEarthing, kUndefined, kMeasurement}},
    ChangeRule{{kFuse},
               {kBlock, kFuse, kRcd},
               {kBlock, kFuse, kRcd, kConnection, kUndefined, kMeasurement}},
    ChangeRule{{kRcd}, {kBlock, kFuse, kRcd}, {kBlock, kFuse, kRcd, kUndefined, kMeasurement}},
    ChangeRule{{kElectrode, kConnectionEl}, {kLightningRod}, {kMeasurement}},
    ChangeRule{{kConnectionMpe, kEarthing}, {kMpe}, {kMeasurement}},
    ChangeRule{{kFloor}, {kObject}, {kRoom, kTable, kUndefined, kMeasurement}},
    ChangeRule{{kRoom}, {kFloor}, {kTable, kUndefined, kMeasurement}},
    ChangeRule{{kTable}, {kRoom}, {kMeasurement}},
    ChangeRule{{kConnection}, {kFuse, kCircuitAn}, {kMeasurement}},
    ChangeRule{{kInverter}, {kObject, kObjectAn}, {kMeasurement, kGraphMeasurement}},
    ChangeRule{{kPanel, kString}, {kInverter}, {kMeasurement, kGraphMeasurement}},
    ChangeRule{{kObjectAn}, {kRoot}, {kUndefined, kMeasurement, kDistBoardAn}},
    ChangeRule{{kDistBoardAn},
               {kObjectAn},
               TypeSet{kUndefined, kMeasurement} | TypeSet::Range(kDistBoardAn, kContEAn)},
    ChangeRule{{kSubDistBoardAn, kCircuitAn},
               {kDistBoardAn, kSubDistBoardAn, kCircuitAn},
               {kUndefined, kMeasurement, kSubDistBoardAn, kCircuitAn}},
    ChangeRule{TypeSet::Range(kContCAn, kContEAn), {kDistBoardAn}, {kUndefined, kMeasurement}},
};

// Only these six types have entries; any other type gets none from MeasureDefaultsTable.
constexpr std::array kMeasureDefaults = {
    MeasureDefaults{kFuse, 0, 7},
    MeasureDefaults{kRcd, 8, 9},
    MeasureDefaults{kElectrode, 10, 12},
    MeasureDefaults{kConnectionEl, 13, 13},
    MeasureDefaults{kConnectionMpe, 14, 15},
    MeasureDefaults{kEarthing, 16, 16},
};

}  // namespace

std::span<const ItemTypeInfo> ItemTypeTable() {
    return kItemTypes;
}

// A linear scan of the type table; a code with no entry gives null.
const ItemTypeInfo* FindItemType(int32_t code) {
    for (const ItemTypeInfo& info : kItemTypes) {
        if (info.code == code) return &info;
    }
    return nullptr;
}

bool IsKnownItemType(int32_t code) {
    return FindItemType(code) != nullptr;
}

int32_t ItemImageIndex(int32_t type) {
    const ItemTypeInfo* info = FindItemType(type);
    return info ? info->image : -1;
}

bool IsMeasurementType(int32_t type) {
    return type == kMeasurement || type == kGraphMeasurement;
}

// Finds the first three separators in turn, and the text has points only when all three are there.
// Example, with S for the separator: "aSbSc" gives false, "aSbScS" gives true.
bool GraphTextHasPoints(std::string_view graphText) {
    constexpr char kSeparator = '\x14';
    const std::size_t headerEnd = graphText.find(kSeparator);
    if (headerEnd == std::string_view::npos) return false;
    const std::size_t skippedEnd = graphText.find(kSeparator, headerEnd + 1);
    return skippedEnd != std::string_view::npos &&
           graphText.find(kSeparator, skippedEnd + 1) != std::string_view::npos;
}

// A measurement whose graph text has points shows the Graph measurement image; any other type, and
// a measurement without points, keeps its own.
int32_t ShownImageType(int32_t type, std::string_view graphText) {
    return IsMeasurementType(type) && GraphTextHasPoints(graphText) ? kGraphMeasurement : type;
}

bool IsAnType(int32_t type) {
    return kAnTypes.Contains(type);
}

// The first rule for the parent type decides; a parent with no rule refuses every child. Example:
// a Fuse under a Block is allowed, a Fuse under a Room is not.
bool CanAddUnder(int32_t parentType, int32_t childType) {
    for (const AddRule& rule : kAddRules) {
        if (rule.parent == parentType) return rule.children.Contains(childType);
    }
    return false;
}

// The menu never offers a child under a String, though CanAddUnder allows a Panel there.
bool CanAddFromMenu(int32_t parentType, int32_t childType) {
    return parentType != kString && CanAddUnder(parentType, childType);
}

// The first rule holding the moved type decides; a type with no rule, such as root, cannot move.
// Example: a Table may go only under a Room.
bool CanMoveUnder(int32_t itemType, int32_t newParentType) {
    for (const MoveRule& rule : kMoveRules) {
        if (rule.moved.Contains(itemType)) return rule.parents.Contains(newParentType);
    }
    return false;
}

// The first rule holding the new type decides: the parent must be in its parent set and every
// child in its child set, and with no children only the parent counts. Example: a Table under a
// Room with one Measurement child is allowed, with an Undefined child refused; Undefined and
// Measurement have no rule, so no item can change to them.
bool TypeChangeAllowed(int32_t newType, int32_t parentType, std::span<const int32_t> childTypes) {
    for (const ChangeRule& rule : kChangeRules) {
        if (!rule.newTypes.Contains(newType)) continue;
        if (!rule.parents.Contains(parentType)) return false;
        for (int32_t child : childTypes) {
            if (!rule.children.Contains(child)) return false;
        }
        return true;
    }
    return false;
}

// A view of a static table, valid for the whole run.
std::span<const MeasureDefaults> MeasureDefaultsTable() {
    return kMeasureDefaults;
}

}  // namespace tessaro
