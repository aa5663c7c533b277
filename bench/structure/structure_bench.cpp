// Tree operations on a document of a whole site: 20,000 structure items and 100,000
// measurements.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"
#include "core/structure/tree_editing.h"

namespace tessaro {
namespace {

using namespace item_type;

// 10 objects of 10 blocks of 199 fuses give 20010 structure items under the root, with 5
// measurements per fuse making 99500 measurements.
constexpr int kObjects = 10;
constexpr int kBlocksPerObject = 10;
constexpr int kFusesPerBlock = 199;
constexpr int kMeasurementsPerFuse = 5;

std::unique_ptr<StructureDocument> BuildSite() {
    auto document = std::make_unique<StructureDocument>("All items");
    document->Template().Name = "Object";
    // This AddItem call without a parent runs before the loop, which hangs every object under
    // document->Root().
    AddItem(*document, kObject, nullptr);
    for (int o = 0; o < kObjects; ++o) {
        // The template's Name is set to the name of each kind before every AddItem of that kind.
        document->Template().Name = "Object";
        StructureNode* object = AddItem(*document, kObject, document->Root()).item;
        for (int b = 0; b < kBlocksPerObject; ++b) {
            document->Template().Name = "Block";
            StructureNode* block = AddItem(*document, kBlock, object).item;
            for (int f = 0; f < kFusesPerBlock; ++f) {
                document->Template().Name = "F";
                StructureNode* fuse = AddItem(*document, kFuse, block).item;
                for (int m = 0; m < kMeasurementsPerFuse; ++m) {
                    TStructItemData record;
                    record.Type = kMeasurement;
                    record.Name = "Loop";
                    // Measurements do not go through AddItem: each one gets the next id from the
                    // document and is inserted directly under its fuse.
                    record.ID = document->NextItemId();
                    record.ResultLines = {"X#PD12.03.2024  10:15", "X#PN#L1Z-LOOP"};
                    record.FpLines = {"F;12;1;0;230.1;V;0.45;Ohm;512;A;0;"};
                    document->InsertChild(*fuse, std::move(record));
                }
            }
        }
    }
    return document;
}

StructureDocument& Site() {
    // Built once and shared by every benchmark here. Their edits stay in the tree, so later
    // benchmarks see the tree that earlier ones left behind.
    static std::unique_ptr<StructureDocument> site = BuildSite();
    return *site;
}

void BM_FindById(benchmark::State& state) {
    StructureDocument& document = Site();
    // The fixed seed 7 makes the id sequence repeat from run to run; the distribution includes
    // both 0 and IdCounter().
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> ids(0, document.IdCounter());
    for (auto _ : state)
        benchmark::DoNotOptimize(document.FindById(ids(random)));
    state.counters["items"] = static_cast<double>(document.ItemCount());
}
BENCHMARK(BM_FindById);

void BM_AddItem(benchmark::State& state) {
    StructureDocument& document = Site();
    // The fifth block of the fourth object.
    StructureNode& block = document.Root()->Child(3).Child(4);
    for (auto _ : state) {
        document.Template().Name = "F";
        StructureNode* fuse = AddItem(document, kFuse, &block).item;
        // Only AddItem is timed. The untimed delete keeps the block at 199 fuses between passes.
        state.PauseTiming();
        DeleteItem(document, fuse);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddItem)->Unit(benchmark::kMicrosecond);

void BM_DeleteBlockSubtree(benchmark::State& state) {
    StructureDocument& document = Site();
    StructureNode& object = document.Root()->Child(2);
    for (auto _ : state) {
        state.PauseTiming();
        // The copy of the object's second block is made untimed, beside it under the same object,
        // so only the delete is measured and the site keeps its size.
        StructureNode& copy = CopySubtree(object.Child(1), object, document, document);
        state.ResumeTiming();
        DeleteItem(document, &copy);  // a Block with 199 fuses and 995 measurements
    }
}
BENCHMARK(BM_DeleteBlockSubtree)->Unit(benchmark::kMillisecond);

void BM_MoveBlockSubtree(benchmark::State& state) {
    StructureDocument& document = Site();
    StructureNode& objectA = document.Root()->Child(0);
    StructureNode& objectB = document.Root()->Child(1);
    // The direction flips on each pass, moving the first block of one object to the other, so
    // blocks shuttle back and forth between the first two objects. An odd number of passes leaves
    // one block moved.
    bool toB = true;
    for (auto _ : state) {
        StructureNode& from = toB ? objectA : objectB;
        StructureNode& to = toB ? objectB : objectA;
        const EditResult result = DragDrop({document, from.Child(0), document, &to});
        if (!result.Succeeded()) state.SkipWithError("drop refused");
        toB = !toB;
    }
}
BENCHMARK(BM_MoveBlockSubtree)->Unit(benchmark::kMillisecond);

void BM_MoveBlockBetweenDocuments(benchmark::State& state) {
    StructureDocument& document = Site();
    // The second document gets a fresh tree with "Object" as its template name, so it has a first
    // object to drop onto.
    StructureDocument other("All items");
    other.Template().Name = "Object";
    CreateNewDocumentTree(other);
    bool toOther = true;
    for (auto _ : state) {
        StructureDocument& source = toOther ? document : other;
        StructureDocument& target = toOther ? other : document;
        StructureNode& from = source.Root()->Child(0);
        StructureNode& to = target.Root()->Child(0);
        // The source's first object gives up its last block to the target's first object, and the
        // roles swap on the next pass.
        const EditResult result =
            DragDrop({source, from.Child(from.ChildCount() - 1), target, &to});
        if (!result.Succeeded()) state.SkipWithError("drop refused");
        toOther = !toOther;
    }
}
BENCHMARK(BM_MoveBlockBetweenDocuments)->Unit(benchmark::kMillisecond);

void BM_RenumberForSave(benchmark::State& state) {
    StructureDocument& document = Site();
    // Each pass renumbers the whole site; from the second pass on, it works on ids it has already
    // renumbered.
    for (auto _ : state)
        RenumberItems(document);
}
BENCHMARK(BM_RenumberForSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro
