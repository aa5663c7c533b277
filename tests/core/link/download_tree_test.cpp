/*
 * Checks how DownloadTree builds nodes from downloaded results and named items. Link fills in the
 * ancestors an address implies, gives each node a parent and a previous sibling ordered by number,
 * and takes each ancestor's code from the line codes of the result that implied it. The tests
 * query Find and LastChildOf only after Link has run.
 */
#include "core/link/download_tree.h"

#include <gtest/gtest.h>

#include "core/link/structure_codes.h"

namespace tessaro {
namespace {

// Builds a result with only an address and its four line codes; every other field keeps its
// default.
DownloadedResult ResultAt(ItemAddress address, std::array<int, 4> codes) {
    DownloadedResult result;
    result.address = address;
    result.lineCodes = codes;
    return result;
}

TEST(DownloadTree, ThreeLevelAddressImpliesObjectAndBlock) {
    DownloadTree tree(false);
    // The same address arrives twice yet yields one node, so the tree holds the fuse plus the
    // block and object its address implies: three nodes.
    tree.AddResultNodes(
        {ResultAt({1, 2, 3, 0}, {1, 3, 5, -1}), ResultAt({1, 2, 3, 0}, {1, 3, 5, -1})});
    tree.Link();
    ASSERT_EQ(tree.Nodes().size(), 3u);
    const DownloadNode* fuse = tree.Find({1, 2, 3, 0});
    const DownloadNode* block = tree.Find({1, 2, 0, 0});
    const DownloadNode* object = tree.Find({1, 0, 0, 0});
    ASSERT_TRUE(fuse && block && object);
    EXPECT_EQ(fuse->parent, block->id);
    EXPECT_EQ(block->parent, object->id);
    EXPECT_EQ(object->parent, -1);
    EXPECT_EQ(fuse->lineCodes, (std::array<int, 4>{1, 3, 5, -1}));
}

TEST(DownloadTree, FourLevelParentsTakeTheirCodesFromTheImplyingLine) {
    DownloadTree tree(true);
    tree.AddResultNodes({ResultAt({2, 1, 1, 3}, {1, 4, 5, 22})});
    tree.Link();
    // Position k of the line codes gives the code of the node at depth k+1: {1,4,5,22} puts 1 on
    // {2,0,0,0}, 4 on {2,1,0,0}, 5 on {2,1,1,0} and 22 on the result itself.
    const std::pair<ItemAddress, int> expected[] = {
        {{2, 1, 1, 3}, 22}, {{2, 1, 1, 0}, 5}, {{2, 1, 0, 0}, 4}, {{2, 0, 0, 0}, 1}};
    for (const auto& [address, code] : expected) {
        const DownloadNode* node = tree.Find(address);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->code, code);
    }
    EXPECT_EQ(tree.Nodes().size(), 4u);
}

TEST(DownloadTree, SiblingsFollowTheirNumbersNotTheirArrival) {
    DownloadTree tree(false);
    // The siblings arrive as 7, 2, 4 but are chained 2, 4, 7, so 2 has no previous sibling and 7
    // is the block's last child.
    tree.AddResultNodes({ResultAt({1, 1, 7, 0}, {1, 3, 5, -1}),
                         ResultAt({1, 1, 2, 0}, {1, 3, 5, -1}),
                         ResultAt({1, 1, 4, 0}, {1, 3, 5, -1})});
    tree.Link();
    const int seven = tree.Find({1, 1, 7, 0})->id;
    const int two = tree.Find({1, 1, 2, 0})->id;
    const int four = tree.Find({1, 1, 4, 0})->id;
    EXPECT_EQ(tree.Find({1, 1, 2, 0})->previous, -1);
    EXPECT_EQ(tree.Find({1, 1, 4, 0})->previous, two);
    EXPECT_EQ(tree.Find({1, 1, 7, 0})->previous, four);
    EXPECT_EQ(tree.LastChildOf(tree.Find({1, 1, 0, 0})->id), seven);
}

TEST(DownloadTree, AFourLevelNodeWithoutParentBecomesAConnection) {
    DownloadTree tree(true);
    // A zero in the second part leaves no block to hang under, so after Link the node has no
    // parent and code 22.
    tree.SetName({3, 0, 4, 0}, 5, 5, "Loose");
    tree.Link();
    EXPECT_EQ(tree.Find({3, 0, 4, 0})->parent, -1);
    EXPECT_EQ(tree.Find({3, 0, 4, 0})->code, 22);
}

TEST(DownloadTree, StructureCodesBecomeItemTypes) {
    // An unlisted code such as 99 still maps to a type instead of failing.
    EXPECT_EQ(TypeOfStructureCode(1), 1);
    EXPECT_EQ(TypeOfStructureCode(4), 31);
    EXPECT_EQ(TypeOfStructureCode(7), 42);
    EXPECT_EQ(TypeOfStructureCode(22), 14);
    EXPECT_EQ(TypeOfStructureCode(99), 22);
}

}  // namespace
}  // namespace tessaro
