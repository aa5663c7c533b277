#include <gtest/gtest.h>

#include <algorithm>

#include "core/reports/certificate_pages.h"
#include "core/reports/structure_print.h"
#include "fixed_metrics.h"
#include "report_fixture.h"

namespace tessaro::reports {
namespace {

TextLookup Texts() {
    return [](std::string_view key) { return "<" + std::string(key) + ">"; };
}

std::vector<std::string> Names(const std::vector<TreeRow>& rows) {
    std::vector<std::string> names;
    for (const TreeRow& row : rows)
        names.push_back(row.name);
    return names;
}

TEST(StructurePrint, ABranchLongerThanAPageContinuesBelowItsGreyPath) {
    StructureDocument document;
    FillSiteDocument(document, 120);
    const FixedMetrics metrics;
    const StructurePrint print(document, metrics, Texts());
    ASSERT_GE(print.PageCount(), 2);
    const int capacity = RowsPerColumn(StructureBand(A4Portrait()), TreeMetrics::Measure(metrics));

    std::vector<std::string> printed;
    for (int p = 0; p < print.PageCount(); ++p) {
        const TreeColumn& page = print.PageColumn(p);
        EXPECT_EQ(Names(page.path), std::vector<std::string>{"House"}) << "page " << p + 1;
        EXPECT_LE(page.path.size() + page.rows.size(), static_cast<std::size_t>(capacity));
        for (const TreeRow& row : page.rows)
            printed.push_back(row.name);
    }
    // The Block, then every fuse once, in tree order; no measurement items.
    ASSERT_EQ(printed.size(), 121u);
    EXPECT_EQ(printed.front(), "Board");
    EXPECT_EQ(printed[1], "F1");
    EXPECT_EQ(printed.back(), "F120");
}

TEST(StructurePrint, CircuitsCarryTheirJudgementText) {
    StructureDocument document;
    FillSiteDocument(document, 1);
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
        const std::vector<TreeRow>& rows = print.PageColumn(0).rows;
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
    EXPECT_EQ(StructurePrint(document, metrics, Texts()).PageCount(), 0);
}

TEST(StructurePrint, ABoardInsideABoardPrintsOnceWithItsBoard) {
    StructureDocument document;
    FillSiteDocument(document, 2);
    StructureNode& board = document.Root()->Child(0).Child(0);
    TStructItemData sub;
    sub.Type = item_type::kBlock;
    sub.ID = 1000;
    sub.Name = "Sub-board";
    document.InsertChild(board, sub);
    const FixedMetrics metrics;
    const StructurePrint print(document, metrics, Texts());
    ASSERT_EQ(print.PageCount(), 1);
    EXPECT_EQ(Names(print.PageColumn(0).rows),
              (std::vector<std::string>{"Board", "F1", "F2", "Sub-board"}));
}

TEST(TwoColumnStructure, RecordsTheFirstItemOfEveryPage) {
    StructureDocument document;
    FillSiteDocument(document, 300);
    const FixedMetrics metrics;
    const Page blank = A4Landscape();
    const Rect band{40, 40, 1000, 600};
    const TwoColumnStructure layout(document.Root()->Child(0), metrics, blank, band);
    const std::vector<int>& starts = layout.PageStarts();
    ASSERT_GE(starts.size(), 2u);
    EXPECT_EQ(starts[0], 1);

    // Drawing from each recorded start covers every item exactly once, in order.
    std::vector<std::string> drawn;
    for (std::size_t p = 0; p < starts.size(); ++p) {
        int next = 0;
        const std::vector<TreeColumn> columns = layout.ColumnsFrom(starts[p], &next);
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
StructureNode& FillChainDocument(StructureDocument& document, int depth) {
    TStructItemData data;
    data.Type = item_type::kRoot;
    StructureNode* node = &document.CreateRoot(data);
    StructureNode* object = nullptr;
    for (int i = 1; i <= depth + 2; ++i) {
        data.ID = i;
        data.Type = i == 1 ? item_type::kObject : i == 2 ? item_type::kBlock : item_type::kFloor;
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

// What a deep chain does to each print: its path repeated on every page would make the print
// grow with the square of the depth, and levels beyond the tree's shown depth are left out.
TEST(DeepStructure, PrintsStayLinearAndStopAtTheShownDepth) {
    const FixedMetrics metrics;
    for (const int depth : {300, 3000}) {
        SCOPED_TRACE(depth);
        StructureDocument document;
        StructureNode& object = FillChainDocument(document, depth);
        constexpr int kTreeShows = 500;  // levels of the desktop's tree
        const bool cut = depth + 2 > kTreeShows;
        const std::size_t expectedItems = cut ? kTreeShows : depth + 2u;

        const StructurePrint print(document, metrics, Texts());
        EXPECT_EQ(print.DepthCut(), cut);
        Printed onePerPage;
        for (int p = 0; p < print.PageCount(); ++p) {
            const TreeColumn& page = print.PageColumn(p);
            EXPECT_LE(page.path.size(), kRepeatedPathLevels + 1) << "page " << p + 1;
            Count(onePerPage, page);
        }
        EXPECT_EQ(onePerPage.items, expectedItems - 1);  // the Object is no branch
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
        EXPECT_EQ(twoPerPage.items, expectedItems);
        EXPECT_EQ(twoPerPage.deepest, static_cast<int>(expectedItems));
        // Each column repeats a path of a few rows at most: the rows grow with the items.
        EXPECT_LE(twoPerPage.rows, 2 * expectedItems) << twoPerPage.rows;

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
