/*
 * Checks the item-type placement rules against tables written out here. For each subject type in a
 * row and each code from 0 through 45, CanAddUnder, CanMoveUnder and TypeChangeAllowed must answer
 * true for exactly the codes the row lists, so codes that no row names are checked too and must be
 * refused. Separate tests pin where adding from the menu, adding and moving differ. The last two
 * tests check the image index of a few types and the default measure bytes of some types.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/structure/struct_item_data.h"

#include "core/structure/item_types.h"

namespace tessaro {
namespace {

using namespace item_type;

// Every code from 0 through 45, named types and unnamed gaps alike, so a rule that lets an unnamed
// code through fails a row.
const std::vector<int32_t> kAllCodes = [] {
    std::vector<int32_t> codes;
    for (int32_t code = 0; code <= 45; ++code)
        codes.push_back(code);
    return codes;
}();

// A subject type with the codes it allows; any code not in the list is expected to be refused.
struct AllowedRow {
    int32_t subject;
    std::vector<int32_t> allowed;
};

// Each row as the placement table for adding lists it; everything else is refused.
const std::vector<AllowedRow> kAddRows = {
    {kRoot, {kObject}},
    {kObject, {kBlock, kLightningRod, kMpe, kFloor, kInverter}},
    {kBlock, {kBlock, kFuse, kRcd, kRoom, kTable}},
    {kLightningRod, {kElectrode, kConnectionEl}},
    {kMpe, {kConnectionMpe, kEarthing}},
    {kFuse, {kBlock, kFuse, kRcd, kConnection}},
    {kRcd, {kBlock, kFuse, kRcd}},
    {kFloor, {kRoom, kTable}},
    {kRoom, {kTable}},
    {kInverter, {kPanel, kString}},
    {kString, {kPanel}},
    {kElectrode, {}},
    {kUndefined, {}},
    {kMeasurement, {}},
    {kObjectAn, {}},
    {kDistBoardAn, {}},
};

// Linear search, enough for lists of a few dozen codes at most.
bool Contains(const std::vector<int32_t>& list, int32_t code) {
    for (int32_t entry : list) {
        if (entry == code) return true;
    }
    return false;
}

TEST(PlacementTables, AddingFollowsTheTableRowByRow) {
    for (const AllowedRow& row : kAddRows) {
        for (int32_t child : kAllCodes) {
            // CanAddUnder takes the parent first and the child second; subject types with no row
            // here are not checked.
            EXPECT_EQ(CanAddUnder(row.subject, child), Contains(row.allowed, child))
                << "parent " << row.subject << " child " << child;
        }
    }
}

TEST(PlacementTables, StringOffersPanelOnTheToolbarOnly) {
    // A Panel may go under a String, but the String's menu does not offer it, while an Inverter's
    // menu does.
    EXPECT_TRUE(CanAddUnder(kString, kPanel));
    EXPECT_FALSE(CanAddFromMenu(kString, kPanel));
    EXPECT_TRUE(CanAddFromMenu(kInverter, kPanel));
}

// Both ends are included: Range(30, 42) gives the 13 codes 30 through 42, and a first above last
// gives none.
std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> codes;
    for (int32_t code = first; code <= last; ++code)
        codes.push_back(code);
    return codes;
}

// Takes the first list by value, appends the second to that copy and returns it.
std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Rows of the moving table, one subject type per row.
const std::vector<AllowedRow> kMoveRows = {
    {kObject, {kRoot}},
    {kObjectAn, {kRoot}},
    {kBlock, {kObject, kBlock, kFuse, kRcd}},
    {kLightningRod, {kObject}},
    {kMpe, {kObject}},
    {kFloor, {kObject}},
    {kInverter, {kObject}},
    {kFuse, {kBlock, kFuse, kRcd}},
    {kRcd, {kBlock, kFuse, kRcd}},
    {kElectrode, {kLightningRod}},
    {kConnectionEl, {kLightningRod}},
    {kConnectionMpe, {kMpe}},
    {kEarthing, {kMpe}},
    {kRoom, {kFloor}},
    {kTable, {kRoom}},
    {kConnection, {kFuse, kCircuitAn}},
    {kPanel, {kInverter, kString}},
    {kString, {kInverter}},
    {kUndefined,
     Join({kObject, kBlock, kLightningRod, kMpe, kFuse, kRcd, kFloor, kRoom, kInverter, kUndefined},
          Range(30, 42))},
    {kMeasurement, Join(Join(Range(1, 17), {kUndefined}), Range(30, 42))},
    {kGraphMeasurement, Join(Join(Range(1, 17), {kUndefined}), Range(30, 42))},
    {kDistBoardAn, {kObjectAn}},
    {kSubDistBoardAn, {kDistBoardAn, kSubDistBoardAn, kCircuitAn}},
    {kCircuitAn, {kDistBoardAn, kSubDistBoardAn, kCircuitAn}},
    {kContCAn, {kDistBoardAn}},
    {kContEAn, {kDistBoardAn}},
    {kRoot, {}},
};

TEST(PlacementTables, MovingFollowsTheTableRowByRow) {
    for (const AllowedRow& row : kMoveRows) {
        for (int32_t parent : kAllCodes) {
            // CanMoveUnder takes the moved type first and the new parent second, the reverse of
            // CanAddUnder's order.
            EXPECT_EQ(CanMoveUnder(row.subject, parent), Contains(row.allowed, parent))
                << "moved " << row.subject << " onto " << parent;
        }
    }
}

TEST(PlacementTables, AddAndMoveDifferWhereTheyShould) {
    // Adding and moving are not mirror images: a Block may take a new Room, yet an existing Room
    // moves only onto a Floor; the same holds for a Table, which moves only onto a Room.
    EXPECT_TRUE(CanAddUnder(kBlock, kRoom));
    EXPECT_FALSE(CanMoveUnder(kRoom, kBlock));
    EXPECT_TRUE(CanAddUnder(kBlock, kTable));
    EXPECT_FALSE(CanMoveUnder(kTable, kBlock));
    // A Connection may be moved onto a circuit, though no Connection can be added there.
    EXPECT_TRUE(CanMoveUnder(kConnection, kCircuitAn));
    EXPECT_FALSE(CanAddUnder(kCircuitAn, kConnection));
}

// A type an item may be changed to, the parent types under which the change is allowed, and the
// child types the item may keep.
struct ChangeRow {
    int32_t newType;
    std::vector<int32_t> parents;
    std::vector<int32_t> children;
};

// Each row lists at least one parent, as the front() call in the test below relies on.
const std::vector<ChangeRow> kChangeRows = {
    {kObject, {kRoot}, {kBlock, kLightningRod, kMpe, kFloor, kUndefined, kMeasurement}},
    {kBlock,
     {kObject, kBlock, kFuse, kRcd},
     {kBlock, kFuse, kRcd, kRoom, kTable, kUndefined, kMeasurement}},
    {kLightningRod, {kObject}, {kElectrode, kConnectionEl, kUndefined, kMeasurement}},
    {kMpe, {kObject}, {kConnectionMpe, kEarthing, kUndefined, kMeasurement}},
    {kFuse, {kBlock, kFuse, kRcd}, {kBlock, kFuse, kRcd, kConnection, kUndefined, kMeasurement}},
    {kRcd, {kBlock, kFuse, kRcd}, {kBlock, kFuse, kRcd, kUndefined, kMeasurement}},
    {kElectrode, {kLightningRod}, {kMeasurement}},
    {kConnectionEl, {kLightningRod}, {kMeasurement}},
    {kConnectionMpe, {kMpe}, {kMeasurement}},
    {kEarthing, {kMpe}, {kMeasurement}},
    {kFloor, {kObject}, {kRoom, kTable, kUndefined, kMeasurement}},
    {kRoom, {kFloor}, {kTable, kUndefined, kMeasurement}},
    {kTable, {kRoom}, {kMeasurement}},
    {kConnection, {kFuse, kCircuitAn}, {kMeasurement}},
    {kInverter, {kObject, kObjectAn}, {kMeasurement, kGraphMeasurement}},
    {kPanel, {kInverter}, {kMeasurement, kGraphMeasurement}},
    {kString, {kInverter}, {kMeasurement, kGraphMeasurement}},
    {kObjectAn, {kRoot}, {kUndefined, kMeasurement, kDistBoardAn}},
    {kDistBoardAn, {kObjectAn}, Join({kUndefined, kMeasurement}, Range(31, 42))},
    {kSubDistBoardAn,
     {kDistBoardAn, kSubDistBoardAn, kCircuitAn},
     {kUndefined, kMeasurement, kSubDistBoardAn, kCircuitAn}},
    {kCircuitAn,
     {kDistBoardAn, kSubDistBoardAn, kCircuitAn},
     {kUndefined, kMeasurement, kSubDistBoardAn, kCircuitAn}},
    {kContCAn, {kDistBoardAn}, {kUndefined, kMeasurement}},
    {kContEAn, {kDistBoardAn}, {kUndefined, kMeasurement}},
};

TEST(PlacementTables, TypeChangeFollowsTheTableRowByRow) {
    for (const ChangeRow& row : kChangeRows) {
        for (int32_t parent : kAllCodes) {
            // First pass: each parent code with no children, so only the parent decides.
            EXPECT_EQ(TypeChangeAllowed(row.newType, parent, {}), Contains(row.parents, parent))
                << "new type " << row.newType << " parent " << parent;
        }
        // Second pass: one child at a time under an allowed parent, so only the child decides.
        const int32_t goodParent = row.parents.front();
        for (int32_t child : kAllCodes) {
            const std::vector<int32_t> children{child};
            EXPECT_EQ(TypeChangeAllowed(row.newType, goodParent, children),
                      Contains(row.children, child))
                << "new type " << row.newType << " child " << child;
        }
    }
    // Types that no row lets an item become, plus the unnamed codes 18, 25 and 43, stay refused
    // even under an Object.
    for (int32_t refused : {kRoot, kUndefined, kMeasurement, kGraphMeasurement, 18, 25, 43}) {
        EXPECT_FALSE(TypeChangeAllowed(refused, kObject, {})) << refused;
    }
}

TEST(ItemTypes, ImagesAndUnknownCodes) {
    // Root, codes with no type and codes out of range, negative or large, all give -1, meaning no
    // image.
    EXPECT_EQ(ItemImageIndex(kRoot), -1);
    EXPECT_EQ(ItemImageIndex(kObject), 9);
    EXPECT_EQ(ItemImageIndex(kConnection), 71);
    EXPECT_EQ(ItemImageIndex(kGraphMeasurement), 62);
    EXPECT_EQ(ItemImageIndex(kSubDistBoardAn), 55);
    EXPECT_EQ(ItemImageIndex(kContEAn), 50);
    EXPECT_EQ(ItemImageIndex(18), -1);
    EXPECT_EQ(ItemImageIndex(-5), -1);
    EXPECT_EQ(ItemImageIndex(1000), -1);
}

TEST(ItemTypes, DefaultMeasuresAsBytes) {
    struct Row {
        int32_t type;
        std::array<uint8_t, 5> bytes;
    };
    // Each type's default measures as their five raw bytes; a Block starts with every byte zero.
    const Row rows[] = {
        {kFuse, {255, 0, 0, 0, 0}},          {kRcd, {0, 3, 0, 0, 0}},
        {kElectrode, {0, 28, 0, 0, 0}},      {kConnectionEl, {0, 32, 0, 0, 0}},
        {kConnectionMpe, {0, 192, 0, 0, 0}}, {kEarthing, {0, 0, 1, 0, 0}},
        {kBlock, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DefaultMeasuresOf(row.type), row.bytes) << row.type;
}

}  // namespace
}  // namespace tessaro
