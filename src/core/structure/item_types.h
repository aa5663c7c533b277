#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace tessaro {

// Item type codes as stored in records, document files and the instrument link.
namespace item_type {
inline constexpr int32_t kRoot = 0;
inline constexpr int32_t kObject = 1;
inline constexpr int32_t kBlock = 2;
inline constexpr int32_t kLightningRod = 3;
inline constexpr int32_t kMpe = 4;
inline constexpr int32_t kFuse = 5;
inline constexpr int32_t kRcd = 6;
inline constexpr int32_t kElectrode = 7;
inline constexpr int32_t kConnectionEl = 8;
inline constexpr int32_t kConnectionMpe = 9;
inline constexpr int32_t kEarthing = 10;
inline constexpr int32_t kFloor = 11;
inline constexpr int32_t kRoom = 12;
inline constexpr int32_t kTable = 13;
inline constexpr int32_t kConnection = 14;
inline constexpr int32_t kInverter = 15;
inline constexpr int32_t kPanel = 16;
inline constexpr int32_t kString = 17;
inline constexpr int32_t kUndefined = 22;
inline constexpr int32_t kMeasurement = 23;
inline constexpr int32_t kGraphMeasurement = 24;
inline constexpr int32_t kObjectAn = 30;
inline constexpr int32_t kDistBoardAn = 31;
inline constexpr int32_t kSubDistBoardAn = 32;
inline constexpr int32_t kCircuitAn = 33;
inline constexpr int32_t kContCAn = 34;
inline constexpr int32_t kContMAn = 35;
inline constexpr int32_t kContWAn = 36;
inline constexpr int32_t kContOAn = 37;
inline constexpr int32_t kContLAn = 38;
inline constexpr int32_t kContGAn = 39;
inline constexpr int32_t kContSAn = 40;
inline constexpr int32_t kContIAn = 41;
inline constexpr int32_t kContEAn = 42;
inline constexpr int32_t kHighest = 42;
}  // namespace item_type

// The deepest level an item may sit at; the root is level 0, an Object level 1.
inline constexpr int kMaxItemLevel = 10;

enum class ItemFamily {
    kRoot,
    kInstallationAndGeneral,
    kInstallation,
    kGeneral,
    kPv,
    kUndefined,
    kMeasurement,
    kAn,
};

struct ItemTypeInfo {
    int32_t code;
    std::string_view name;
    std::string_view namesSection;    // section of the names file; empty when the type has none
    std::string_view defaultNameKey;  // language key of the type's default name; empty if none
    int32_t image;                    // -1: no image
    ItemFamily family;
};

// Every type an item can have; codes not listed are never created.
std::span<const ItemTypeInfo> ItemTypeTable();
const ItemTypeInfo* FindItemType(int32_t code);
bool IsKnownItemType(int32_t code);

// The types that have a names list and a default name (Object to String).
inline constexpr int32_t kFirstNamedType = item_type::kObject;
inline constexpr int32_t kLastNamedType = item_type::kString;

int32_t ItemImageIndex(int32_t type);
bool IsMeasurementType(int32_t type);  // Measurement or Graph measurement: result holders

// Whether a measurement's graph text holds a point: after a header and a part that is skipped,
// each ended by 0x14, every point is ended by 0x14 too.
bool GraphTextHasPoints(std::string_view graphText);
// The type whose image the tree shows: a measurement holding graph points shows the Graph
// measurement's image, whichever of the two types it was stored with.
int32_t ShownImageType(int32_t type, std::string_view graphText);
bool IsAnType(int32_t type);

// A set of type codes 0-63, so that the placement tables read like their rows.
class TypeSet {
public:
    constexpr TypeSet() = default;
    constexpr TypeSet(std::initializer_list<int32_t> codes) {
        for (int32_t code : codes)
            bits_ |= Bit(code);
    }
    static constexpr TypeSet Range(int32_t first, int32_t last) {
        TypeSet set;
        for (int32_t code = first; code <= last; ++code)
            set.bits_ |= Bit(code);
        return set;
    }
    constexpr TypeSet operator|(TypeSet other) const {
        TypeSet set;
        set.bits_ = bits_ | other.bits_;
        return set;
    }
    constexpr bool Contains(int32_t code) const { return (bits_ & Bit(code)) != 0; }
    constexpr bool operator==(const TypeSet&) const = default;

private:
    static constexpr uint64_t Bit(int32_t code) {
        return (code >= 0 && code < 64) ? (uint64_t{1} << code) : 0;
    }
    uint64_t bits_ = 0;
};

// May an item of childType be added under a selected item of parentType?
bool CanAddUnder(int32_t parentType, int32_t childType);
// The Add item menu follows CanAddUnder, except that a selected String offers nothing there
// (its Panel entry lives on the toolbar only).
bool CanAddFromMenu(int32_t parentType, int32_t childType);
// May a dragged item of itemType be dropped onto an item of newParentType?
bool CanMoveUnder(int32_t itemType, int32_t newParentType);
// The type-change table: may an item whose parent has parentType and whose children have the
// given types become newType? The node-level checks (root, same type, parent Undefined,
// measurements) come first, in CanChangeType of tree_editing.h.
bool TypeChangeAllowed(int32_t newType, int32_t parentType, std::span<const int32_t> childTypes);

// Measures chosen for a new item of the type (bit i mod 8 of byte i div 8).
struct MeasureDefaults {
    int32_t type;
    int firstEntry;
    int lastEntry;
};
std::span<const MeasureDefaults> MeasureDefaultsTable();

}  // namespace tessaro
