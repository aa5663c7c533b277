// Selecting the root of a large downloaded document with "SUB Items" on: the table state must
// be ready well within a second, and a screenful of rows must come cheaply.
#include <benchmark/benchmark.h>

#include "core/results/document_pass.h"
#include "core/results/result_table.h"
#include "core/results/table_text.h"

namespace tessaro::results {
namespace {

ResultTexts BenchTexts() {
    ResultTexts texts;
    texts.textOf = [](std::string_view key) { return std::string(key); };
    texts.codedText = [](int row) { return "T" + std::to_string(row); };
    return texts;
}

TStructItemData Item(int id, int type, std::string name) {
    TStructItemData data;
    data.ID = id;
    data.Type = type;
    data.Name = std::move(name);
    data.ProtVer = 2;
    return data;
}

// Blocks of fuses, each fuse with `perFuse` measurement items of one function line.
std::unique_ptr<StructureDocument> LargeDocument(int measurements) {
    auto document = std::make_unique<StructureDocument>();
    int id = 0;
    StructureNode& root = document->CreateRoot(Item(id++, 0, "All"));
    StructureNode& object = document->InsertChild(root, Item(id++, 1, "Object"));
    constexpr int kPerFuse = 20;
    constexpr int kFusesPerBlock = 50;
    StructureNode* block = nullptr;
    StructureNode* fuse = nullptr;
    for (int m = 0; m < measurements; ++m) {
        if (m % (kPerFuse * kFusesPerBlock) == 0)
            block = &document->InsertChild(object, Item(id++, 2, "Block"));
        if (m % kPerFuse == 0) fuse = &document->InsertChild(*block, Item(id++, 5, "Fuse"));
        TStructItemData data = Item(id++, 23, "Measurement");
        data.ResultLines = {"X#PD12.03.2024  10:15"};
        data.FpLines = {m % 2 ? "F;55;1;2;500;1.00M;>199.9M;512;"
                              : "F;51;0;0;1;0;231.4;230.9;0.5;50.0;"};
        document->InsertChild(*fuse, std::move(data));
    }
    return document;
}

void BM_PrepareDocument(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto document = LargeDocument(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        DocumentResults results;
        benchmark::DoNotOptimize(PrepareDocumentResults(*document, results));
    }
}
BENCHMARK(BM_PrepareDocument)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Every edit of the tree (a drag, a delete, an undo) evaluates the verdicts again: the desktop
// must stay responsive on a whole site.
void BM_VerdictsAfterAnEdit(benchmark::State& state) {
    auto document = LargeDocument(static_cast<int>(state.range(0)));
    DocumentResults results;
    PrepareDocumentResults(*document, results);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReevaluateVerdicts(*document));
}
BENCHMARK(BM_VerdictsAfterAnEdit)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildTableOfRoot(benchmark::State& state) {
    const ResultTexts texts = BenchTexts();
    DisplayContext context;
    context.texts = &texts;
    auto document = LargeDocument(static_cast<int>(state.range(0)));
    DocumentResults results;
    PrepareDocumentResults(*document, results);
    ResultTable table;
    const TableOptions options{true, static_cast<DetailLevel>(state.range(1))};
    DisplayLineMaker lines(results, context);
    for (auto _ : state) {
        table.Build(*document, document->Root(), options, lines);
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_BuildTableOfRoot)->Args({100000, 0})->Args({100000, 2})->Unit(benchmark::kMillisecond);

// The table of the root of a large prepared document, "SUB Items" on, at Full detail.
struct PreparedTable {
    ResultTexts texts = BenchTexts();
    std::unique_ptr<StructureDocument> document = LargeDocument(100000);
    DocumentResults results;
    ResultTable table;

    PreparedTable() {
        DisplayContext context;
        context.texts = &texts;
        PrepareDocumentResults(*document, results);
        DisplayLineMaker lines(results, context);
        table.Build(*document, document->Root(), {true, DetailLevel::Full}, lines);
    }
};

// The lines and space of one screenful of rows deep inside the table.
void BM_VisibleRows(benchmark::State& state) {
    PreparedTable prepared;
    const ResultTexts& texts = prepared.texts;
    ResultTable& table = prepared.table;
    const std::int32_t first = table.RowCount() / 2;
    for (auto _ : state) {
        for (std::int32_t row = first; row < first + 40; ++row) {
            for (const std::string& line : table.RowLines(row))
                benchmark::DoNotOptimize(ParseDisplayLine(line, texts, false));
            benchmark::DoNotOptimize(table.SpaceOf(row));
        }
    }
}
BENCHMARK(BM_VisibleRows)->Unit(benchmark::kMicrosecond);

void BM_ExportAll(benchmark::State& state) {
    PreparedTable prepared;
    const ResultTexts& texts = prepared.texts;
    ResultTable& table = prepared.table;
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportBytes(table, {}, texts).size());
}
BENCHMARK(BM_ExportAll)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace tessaro::results
