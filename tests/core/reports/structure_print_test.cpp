/*
 * Tests the structure prints. StructurePrint lays each branch out as TreeColumn blocks, one page
 * at a time. TwoColumnStructure records the item at which each page starts, and ColumnsFrom
 * rebuilds the columns from such a start. Both are checked for item order and completeness. They
 * are also checked for the path rows repeated above continued items, and for JoinedRows, which
 * gives the row each connector joins to. Further checks cover judgement texts, page headers, and
 * how deep chains are cut at 500 levels while the print keeps growing only in proportion to the
 * items. Documents come from FillSiteDocument or from the builders here, and AddItem gives them
 * IDs from a shared counter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/reports/certificate_pages.h"
#include "core/reports/structure_print.h"
#include "fixed_metrics.h"
#include "report_fixture.h"

namespace tessaro::reports {
namespace {

// Every key, "qrlPage_12" among them, comes back in angle brackets, so the page number reads
// "<qrlPage_12> 1 / N".
TextLookup Texts() {
    return [](std::string_view key) { return "<" + std::string(key) + ">"; };
}

std::vector<std::string> Names(const std::vector<TreeRow>& rows) {
    std::vector<std::string> names;
    for (const TreeRow& row : rows)
        names.push_back(row.name);
    return names;
}

std::vector<std::string> RowNames(const std::vector<TreeColumn>& blocks) {
    std::vector<std::string> names;
    for (const TreeColumn& block : blocks)
        for (const TreeRow& row : block.rows)
            names.push_back(row.name);
    return names;
}

// The parent's ID of every item of the document, the root's children mapped to 0.
std::map<std::int32_t, std::int32_t> ParentIds(const StructureDocument& document) {
    // The root itself has no parent and is skipped. Its children map to 0, the value that marks an
    // item allowed to stand without a connector.
    std::map<std::int32_t, std::int32_t> parents;
    ForEachInSubtree(*document.Root(), [&](const StructureNode& node) {
        if (node.Parent() == nullptr) return;
        parents[node.data.ID] = node.Parent() == document.Root() ? 0 : node.Parent()->data.ID;
    });
    return parents;
}

// What a reader follows on paper: every connector joins an item to its own parent, and every
// printed item below an Object is joined to one, so nothing floats or hangs under a stranger.
void ExpectEveryItemJoinsItsParent(const StructureDocument& document,
                                   const std::vector<TreeColumn>& blocks,
                                   const std::string& where) {
    // The rows are flattened in the order that JoinedRows indexes them: each block's path rows,
    // then its item rows. isItem records which kind each row is.
    const std::map<std::int32_t, std::int32_t> parents = ParentIds(document);
    std::vector<const TreeRow*> sequence;
    std::vector<bool> isItem;
    for (const TreeColumn& block : blocks) {
        for (const TreeRow& row : block.path) {
            sequence.push_back(&row);
            isItem.push_back(false);
        }
        for (const TreeRow& row : block.rows) {
            sequence.push_back(&row);
            isItem.push_back(true);
        }
    }
    const std::vector<std::size_t> joined = JoinedRows(blocks);
    ASSERT_EQ(joined.size(), sequence.size()) << where;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const TreeRow& row = *sequence[i];
        // An elided dots row stands for several levels and has no single parent, so it is not
        // checked.
        if (row.elided) continue;
        // at() throws for an ID that is not in the document, which fails the test.
        const std::int32_t parent = parents.at(row.id);
        // An index of size_t(-1) means the row joins nothing. That is allowed for path rows, but
        // an unjoined item row must be a child of the root.
        if (joined[i] != static_cast<std::size_t>(-1)) {
            EXPECT_EQ(sequence[joined[i]]->id, parent) << where << ": " << row.name;
        } else if (isItem[i]) {
            EXPECT_EQ(parent, 0) << where << ": " << row.name << " floats without its parent";
        }
    }
}

void ExpectEveryPageJoinsItsParents(const StructureDocument& document,
                                    const StructurePrint& print) {
    for (int p = 0; p < print.PageCount(); ++p)
        ExpectEveryItemJoinsItsParent(document, print.PageBlocks(p),
                                      "page " + std::to_string(p + 1));
}

TEST(StructurePrint, ABranchLongerThanAPageContinuesBelowItsChainOfParents) {
    StructureDocument document;
    FillSiteDocument(document, 120);
    const FixedMetrics metrics;
    const StructurePrint print(document, metrics, Texts());
    ASSERT_GE(print.PageCount(), 2);
    // The capacity is the number of rows that fit in one column of the portrait structure band
    // under these metrics.
    const int capacity = RowsPerColumn(StructureBand(A4Portrait()), TreeMetrics::Measure(metrics));

    std::vector<std::string> printed;
    for (int p = 0; p < print.PageCount(); ++p) {
        const std::vector<TreeColumn>& blocks = print.PageBlocks(p);
        ASSERT_EQ(blocks.size(), 1u) << "page " << p + 1;
        // The first page starts at the Board under its Object; a continued page repeats both.
        const std::vector<std::string> path =
            p == 0 ? std::vector<std::string>{"House"} : std::vector<std::string>{"House", "Board"};
        EXPECT_EQ(Names(blocks[0].path), path) << "page " << p + 1;
        EXPECT_LE(blocks[0].path.size() + blocks[0].rows.size(),
                  static_cast<std::size_t>(capacity));
        for (const std::string& name : RowNames(blocks))
            printed.push_back(name);
    }
    ExpectEveryPageJoinsItsParents(document, print);
    // The Block, then every fuse once, in tree order; no measurement items.
    ASSERT_EQ(printed.size(), 121u);
    EXPECT_EQ(printed.front(), "Board");
    EXPECT_EQ(printed[1], "F1");
    EXPECT_EQ(printed.back(), "F120");
}

TEST(StructurePrint, CircuitsCarryTheirJudgementText) {
    StructureDocument document;
    FillSiteDocument(document, 1);
    // Child(0) three times leads from House through Board to F1.
    StructureNode& fuse = document.Root()->Child(0).Child(0).Child(0);
    const FixedMetrics metrics;
    const struct {
        std::uint8_t verdict;
        std::string text;
    } cases[] = {{0, "<text23_B>"}, {1, "<text20_B>"}, {7, "<text22_B>"}, {5, ""}};
    for (const auto& c : cases) {
        fuse.data.Verdict = c.verdict;
        const StructurePrint print(document, metrics, Texts());
        ASSERT_EQ(print.PageCount(), 1);
        const std::vector<TreeRow>& rows = print.PageBlocks(0).at(0).rows;
        // The rows are the Board and F1, because the two measurements under the fuse are not
        // printed.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].judgement, c.text) << int(c.verdict);
        EXPECT_EQ(rows[0].judgement, "") << "a Block prints no judgement";
    }
}

TEST(StructurePrint, NoBranchItemsGivesAnEmptyPrint) {
    StructureDocument document;
    TStructItemData root;
    root.Type = item_type::kRoot;
    StructureNode& top = document.CreateRoot(root);
    TStructItemData object;
    object.Type = item_type::kObject;
    object.ID = 1;
    document.InsertChild(top, object);
    const FixedMetrics metrics;
    // An Object with no Block under it gives no branch at all, so there are no pages.
    EXPECT_EQ(StructurePrint(document, metrics, Texts()).PageCount(), 0);
}

// Adds an item under `parent` with the next free ID.
StructureNode& AddItem(StructureDocument& document, StructureNode& parent, std::int32_t type,
                       std::string name) {
    // The counter is shared by every call in the test program and starts at 5000. That keeps these
    // IDs clear of the 1-based IDs that FillSiteDocument hands out in the same document.
    static std::int32_t nextId = 5000;
    TStructItemData data;
    data.ID = nextId++;
    data.Type = type;
    data.Name = std::move(name);
    return document.InsertChild(parent, data);
}

TEST(StructurePrint, ABoardInsideABoardIsPrintedWithItAndAgainAsItsOwnBranch) {
    StructureDocument document;
    FillSiteDocument(document, 2);
    StructureNode& board = document.Root()->Child(0).Child(0);
    StructureNode& sub = AddItem(document, board, item_type::kBlock, "Sub-board");
    AddItem(document, sub, item_type::kFuse, "S1");
    const FixedMetrics metrics;
    const StructurePrint print(document, metrics, Texts());
    ASSERT_EQ(print.PageCount(), 1);
    const std::vector<TreeColumn>& blocks = print.PageBlocks(0);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(Names(blocks[0].path), std::vector<std::string>{"House"});
    EXPECT_EQ(Names(blocks[0].rows),
              (std::vector<std::string>{"Board", "F1", "F2", "Sub-board", "S1"}));
    // Its own section names the board it sits in.
    EXPECT_EQ(Names(blocks[1].path), (std::vector<std::string>{"House", "Board"}));
    EXPECT_EQ(Names(blocks[1].rows), (std::vector<std::string>{"Sub-board", "S1"}));
    ExpectEveryPageJoinsItsParents(document, print);
}

// Two Objects with boards, enough circuits that page breaks fall inside boards and between them.
void FillTwoObjects(StructureDocument& document, int circuitsPerBoard) {
    // Fuse numbers run on across boards and Objects. With two circuits per board, House A holds F1
    // and F2, House B holds F3 and F4, and Garage A holds F5 and F6. Each fuse gets one
    // measurement "M".
    TStructItemData root;
    root.Type = item_type::kRoot;
    StructureNode& top = document.CreateRoot(root);
    int fuse = 1;
    for (const std::string object : {"House", "Garage"}) {
        StructureNode& site = AddItem(document, top, item_type::kObject, object);
        for (const std::string board : {"A", "B"}) {
            StructureNode& block = AddItem(document, site, item_type::kBlock, object + " " + board);
            for (int c = 0; c < circuitsPerBoard; ++c) {
                StructureNode& circuit =
                    AddItem(document, block, item_type::kFuse, "F" + std::to_string(fuse++));
                AddItem(document, circuit, item_type::kMeasurement, "M");
            }
        }
    }
}

TEST(StructurePrint, EachObjectsBoardsStandUnderTheirOwnObject) {
    StructureDocument document;
    FillTwoObjects(document, 2);
    const FixedMetrics metrics;
    const StructurePrint print(document, metrics, Texts());
    ASSERT_EQ(print.PageCount(), 1);
    const std::vector<TreeColumn>& blocks = print.PageBlocks(0);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(Names(blocks[0].path), std::vector<std::string>{"House"});
    // A block whose Object already stands above the previous block repeats no path. The next
    // Object starts a new path.
    EXPECT_TRUE(blocks[1].path.empty()) << "the second board joins the Object already shown";
    EXPECT_EQ(Names(blocks[2].path), std::vector<std::string>{"Garage"});
    EXPECT_EQ(Names(blocks[2].rows), (std::vector<std::string>{"Garage A", "F5", "F6"}));
    EXPECT_TRUE(blocks[3].path.empty());
    ExpectEveryPageJoinsItsParents(document, print);
}

TEST(StructurePrint, EveryPageJoinsItsItemsToTheirOwnParents) {
    const FixedMetrics metrics;
    // Sizes chosen so page breaks land on a board's first row, inside boards and between Objects.
    for (const int circuits : {1, 20, 37, 60, 130}) {
        SCOPED_TRACE(circuits);
        StructureDocument document;
        FillTwoObjects(document, circuits);
        StructureNode& houseA = document.Root()->Child(0).Child(0);
        StructureNode& nested = AddItem(document, houseA.Child(0), item_type::kBlock, "Nested");
        AddItem(document, nested, item_type::kFuse, "N1");
        const StructurePrint print(document, metrics, Texts());
        ExpectEveryPageJoinsItsParents(document, print);
        std::size_t fuses = 0;
        // Only item rows are counted. A fuse repeated as a path row does not count, and "Nested",
        // "N1" and "M" do not start with 'F', so the count is 4 * circuits exactly.
        for (int p = 0; p < print.PageCount(); ++p)
            for (const std::string& name : RowNames(print.PageBlocks(p)))
                fuses += name[0] == 'F';
        EXPECT_EQ(fuses, 4u * circuits);
    }
}

TEST(StructurePrint, EveryPageNamesTheDocumentTheDateAndItsNumber) {
    StructureDocument document;
    FillSiteDocument(document, 120);
    const FixedMetrics metrics;
    // Every page must carry the file name and date given here and the page number "<qrlPage_12> p
    // / N".
    const StructurePrint print(document, metrics, Texts(), {"Miller.TSR", "14.12.2026"});
    ASSERT_GE(print.PageCount(), 2);
    for (int p = 0; p < print.PageCount(); ++p) {
        const Page page = print.BuildPage(p);
        std::vector<std::string> texts;
        for (const Box& box : page.boxes)
            if (const auto* text = std::get_if<TextBox>(&box)) texts.push_back(text->text);
        const std::string number =
            "<qrlPage_12> " + std::to_string(p + 1) + " / " + std::to_string(print.PageCount());
        for (const std::string& expected :
             {std::string("Miller.TSR"), std::string("14.12.2026"), number}) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end())
                << "page " << p + 1 << " lacks " << expected;
        }
    }
}

TEST(TwoColumnStructure, RecordsTheFirstItemOfEveryPage) {
    StructureDocument document;
    FillSiteDocument(document, 300);
    const FixedMetrics metrics;
    const Page blank = A4Landscape();
    const Rect band{40, 40, 1000, 600};
    // The layout covers the House object in a 1000 by 600 band. Starts index items in tree order,
    // with the Object as 1.
    const TwoColumnStructure layout(document.Root()->Child(0), metrics, blank, band);
    const std::vector<int>& starts = layout.PageStarts();
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0], 1);

    // Drawing from each recorded start covers every item exactly once, in order.
    std::vector<std::string> drawn;
    for (std::size_t p = 0; p < starts.size(); ++p) {
        int next = 0;
        // ColumnsFrom also sets next to the start of the following page, and each one must equal
        // the start that was recorded for that page.
        const std::vector<TreeColumn> columns = layout.ColumnsFrom(starts[p], &next);
        // Only the first page starts at the Object itself. Every later page repeats a path above
        // its first column.
        EXPECT_TRUE(columns[0].path.empty() == (p == 0)) << "path on page " << p + 1;
        if (!columns[1].rows.empty()) {
            EXPECT_EQ(Names(columns[1].path), (std::vector<std::string>{"House", "Board"}));
        }
        for (const TreeColumn& column : columns)
            for (const TreeRow& row : column.rows)
                drawn.push_back(row.name);
        if (p + 1 < starts.size()) {
            EXPECT_EQ(next, starts[p + 1]);
        }
    }
    // 302 rows are House, Board and 300 fuses, each drawn once.
    ASSERT_EQ(drawn.size(), 302u);  // House, Board, 300 fuses
    EXPECT_EQ(drawn[0], "House");
    EXPECT_EQ(drawn.back(), "F300");
}

TEST(TwoColumnStructure, ATreeThatFitsIsOnePage) {
    StructureDocument document;
    FillSiteDocument(document, 5);
    const FixedMetrics metrics;
    const TwoColumnStructure layout(document.Root()->Child(0), metrics, A4Landscape(),
                                    Rect{40, 40, 1000, 600});
    EXPECT_EQ(layout.PageStarts(), std::vector<int>{1});
}

// An Object, a Block and under it a chain of `depth` Floors, each inside the one before.
StructureNode& FillChainDocument(StructureDocument& document, int depth,
                                 std::int32_t chainType = item_type::kFloor) {
    // It builds depth + 2 items, each under the one before: L1 is the Object, L2 the Block, and
    // the rest are of chainType. The ID and the number in the name equal the level.
    TStructItemData data;
    data.Type = item_type::kRoot;
    StructureNode* node = &document.CreateRoot(data);
    StructureNode* object = nullptr;
    for (int i = 1; i <= depth + 2; ++i) {
        data.ID = i;
        data.Type = i == 1 ? item_type::kObject : i == 2 ? item_type::kBlock : chainType;
        data.Name = "L" + std::to_string(i);
        node = &document.InsertChild(*node, data);
        if (i == 1) object = node;
    }
    return *object;
}

// The rows of every page, path rows included, and the deepest level printed.
struct Printed {
    std::size_t rows = 0;
    std::size_t items = 0;
    int deepest = 0;
};
void Count(Printed& printed, const TreeColumn& column) {
    printed.rows += column.path.size() + column.rows.size();
    printed.items += column.rows.size();
    for (const TreeRow& row : column.rows)
        printed.deepest = std::max(printed.deepest, row.level);
}

// What a deep chain does to each print: its path repeated on every page, or each board of a
// chain of boards printed again with all below it, would make the print grow with the square of
// the depth; levels beyond the tree's shown depth are left out.
TEST(DeepStructure, PrintsStayLinearAndStopAtTheShownDepth) {
    const FixedMetrics metrics;
    const struct {
        int depth;
        std::int32_t chainType;
    } cases[] = {{300, item_type::kFloor},
                 {3000, item_type::kFloor},
                 {300, item_type::kBlock},
                 {3000, item_type::kBlock}};
    for (const auto& [depth, chainType] : cases) {
        SCOPED_TRACE(std::to_string(depth) + " levels of type " + std::to_string(chainType));
        const bool boards = chainType == item_type::kBlock;
        StructureDocument document;
        StructureNode& object = FillChainDocument(document, depth, chainType);
        constexpr int kTreeShows = 500;  // levels of the desktop's tree
        // A chain of 3000 levels has 3002 items and is cut to 500. A chain of 300 levels (302
        // items) is printed whole.
        const bool cut = depth + 2 > kTreeShows;
        const std::size_t expectedItems = cut ? kTreeShows : depth + 2u;

        const StructurePrint print(document, metrics, Texts());
        EXPECT_EQ(print.DepthCut(), cut);
        Printed onePerPage;
        for (int p = 0; p < print.PageCount(); ++p) {
            for (const TreeColumn& block : print.PageBlocks(p)) {
                // A repeated path holds at most kRepeatedPathLevels levels, plus one dots row.
                EXPECT_LE(block.path.size(), kRepeatedPathLevels + 1) << "page " << p + 1;
                Count(onePerPage, block);
            }
        }
        // For a chain of boards, each outer board's own section prints the shortened chain again.
        // The total must stay between (k - 1) and k times the item count, where k is
        // kSeparatelyPrintedBranchNesting.
        if (boards) {
            // The outer boards' own sections, each a little shorter than the one before.
            EXPECT_LE(onePerPage.items, kSeparatelyPrintedBranchNesting * expectedItems);
            EXPECT_GT(onePerPage.items, (kSeparatelyPrintedBranchNesting - 1) * expectedItems);
        } else {
            // For floors there is one section, which holds every item but the Object.
            EXPECT_EQ(onePerPage.items, expectedItems - 1);  // the Object is no branch
        }
        // Levels equal positions in the chain, so the deepest printed level equals the number of
        // items kept.
        EXPECT_EQ(onePerPage.deepest, static_cast<int>(expectedItems));

        const TwoColumnStructure sheets(object, metrics, A4Portrait(), Rect{40, 40, 1000, 1400});
        EXPECT_EQ(sheets.DepthCut(), cut);
        Printed twoPerPage;
        for (const int start : sheets.PageStarts()) {
            for (const TreeColumn& column : sheets.ColumnsFrom(start)) {
                EXPECT_LE(column.path.size(), kRepeatedPathLevels + 1) << "page from " << start;
                Count(twoPerPage, column);
            }
        }
        // The two-column layout lists the Object too, so it prints exactly expectedItems items.
        EXPECT_EQ(twoPerPage.items, expectedItems);
        EXPECT_EQ(twoPerPage.deepest, static_cast<int>(expectedItems));
        // Each column repeats a path of a few rows at most: the rows grow with the items.
        EXPECT_LE(twoPerPage.rows, 2 * expectedItems) << twoPerPage.rows;

        // BuildPages must report the same cut as the two print layouts.
        TFileProtData_DE table;
        BuildPages(document, &object, BuildMode::Create, table,
                   [](const StructureNode&) { return std::vector<int>{1}; });
        EXPECT_EQ(table.structureCut, cut);
    }
}

TEST(DeepStructure, ACutPathShowsItsNearestLevelsAfterADotsRow) {
    const FixedMetrics metrics;
    StructureDocument document;
    StructureNode& object = FillChainDocument(document, 200);
    const TwoColumnStructure sheets(object, metrics, A4Portrait(), Rect{40, 40, 1000, 1400});
    ASSERT_GE(sheets.PageStarts().size(), 2u);
    const int start = sheets.PageStarts()[1];
    const std::vector<TreeColumn> columns = sheets.ColumnsFrom(start);
    const std::vector<TreeRow>& path = columns[0].path;
    // The path is a dots row followed by the two levels nearest the first item, L(start-2) and
    // L(start-1). The dots row takes the level above them, start - 3.
    ASSERT_EQ(path.size(), kRepeatedPathLevels + 1);
    EXPECT_TRUE(path[0].elided);
    EXPECT_EQ(path[0].name, "...");
    // Items are numbered by their level: the first item of the page is L<start>.
    EXPECT_EQ(columns[0].rows.front().name, "L" + std::to_string(start));
    EXPECT_EQ(Names({path.begin() + 1, path.end()}),
              (std::vector<std::string>{"L" + std::to_string(start - 2),
                                        "L" + std::to_string(start - 1)}));
    EXPECT_EQ(path[1].level, start - 2);
    EXPECT_EQ(path[0].level, start - 3);

    // The drawing gives the dots row no icon of its own.
    Page page = A4Portrait();
    DrawTreeColumns(page, Rect{40, 40, 1000, 1400}, columns, sheets.Metrics(), false);
    int icons = 0;
    for (const Box& box : page.boxes)
        icons += std::holds_alternative<PictureBox>(box);
    int items = 0;
    for (const TreeColumn& column : columns) {
        items += static_cast<int>(column.rows.size());
        for (const TreeRow& row : column.path)
            items += !row.elided;
    }
    EXPECT_EQ(icons, items);
}

}  // namespace
}  // namespace tessaro::reports
