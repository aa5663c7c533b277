// Reading and writing a document of a whole site: 20,000 structure items and 100,000
// measurements with result lines as downloads write them. Compared with merely splitting the
// same bytes into lines and with writing the same bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "core/common/file_io.h"
#include "core/storage/document_reader.h"
#include "core/storage/document_writer.h"
#include "core/structure/item_types.h"
#include "core/structure/tree_editing.h"
#include "site_generator.h"

// Live heap bytes and their peak, so that the read's peak memory can be reported.
namespace {
// gLive is the bytes currently handed out by operator new, and gPeak is the highest value reached
// since its last reset. BM_ReadDocument reads and resets both.
std::atomic<size_t> gLive{0};
std::atomic<size_t> gPeak{0};
void* Track(size_t size) {
    // Each block carries a 16-byte header holding the requested size, so Untrack can subtract it
    // without knowing the caller's size. The 16 bytes keep malloc's alignment up to 16.
    void* block = std::malloc(size + 16);
    // Throwing bad_alloc on failure keeps this replacement operator new from ever returning null.
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    const size_t live = gLive.fetch_add(size) + size;
    // compare_exchange_weak reloads peak when it fails, so the loop ends once live is stored or
    // another thread has stored a larger value. For example, with live 100 and peak 80, it stores
    // 100.
    size_t peak = gPeak.load();
    while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + 16;
}
void Untrack(void* pointer) {
    // Deleting null must do nothing, and a null pointer has no header to read.
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - 16;
    gLive.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}
}  // namespace

void* operator new(size_t size) {
    return Track(size);
}
void* operator new[](size_t size) {
    return Track(size);
}
void operator delete(void* pointer) noexcept {
    Untrack(pointer);
}
void operator delete[](void* pointer) noexcept {
    Untrack(pointer);
}
// The sized deletes ignore the size they are given and use the size in the header.
void operator delete(void* pointer, size_t) noexcept {
    Untrack(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    Untrack(pointer);
}

namespace tessaro {
namespace {

using namespace item_type;

const std::string& SiteFile() {
    // The site file is generated once and shared by every benchmark in this file.
    static const std::string bytes = bench::BuildSiteFile();
    return bytes;
}

void BM_SplitLinesOnly(benchmark::State& state) {
    const std::string& bytes = SiteFile();
    for (auto _ : state) {
        size_t lines = 0;
        // Counts only the non-empty lines, so that the split cannot be optimized away.
        ForEachLine(bytes, [&lines](std::string_view line) { lines += !line.empty(); });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SplitLinesOnly)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
    const std::string& bytes = SiteFile();
    size_t peak = 0;
    size_t items = 0;
    for (auto _ : state) {
        StructureDocument document("All items");
        // The baseline is the live bytes before the read, and the peak is reset to it, so gPeak
        // minus before is the growth during the read. The largest growth over all iterations is
        // reported.
        const size_t before = gLive.load();
        gPeak.store(before);
        if (!ReadDocumentBytes(document, bytes, {})) state.SkipWithError("unreadable");
        peak = std::max(peak, gPeak.load() - before);
        items = document.ItemCount();
        state.PauseTiming();
        {
            StructureDocument drop("x");
            drop.ReplaceTree(nullptr);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
    // Peak growth per byte of the file; for example, a 50 MB peak over a 10 MB file reads 5.
    state.counters["peak_per_file_byte"] =
        static_cast<double>(peak) / static_cast<double>(bytes.size());
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

const std::filesystem::path& TargetFile() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "tessaro_bench_site.TSR";
    return path;
}

void BM_WriteSameBytesOnly(benchmark::State& state) {
    const std::string& bytes = SiteFile();
    for (auto _ : state) {
        // WriteFileAtomically returns an empty string on success and a text describing the problem
        // otherwise.
        if (!WriteFileAtomically(TargetFile(), bytes).empty()) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteSameBytesOnly)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
    StructureDocument document("All items");
    // The document is read once, untimed, so each pass only writes it.
    ReadDocumentBytes(document, SiteFile(), {});
    for (auto _ : state) {
        if (!WriteDocument(document, TargetFile())) state.SkipWithError("write failed");
    }
    // The byte rate is based on the size of the generated file, not on what WriteDocument
    // produces.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SiteFile().size()));
    // The shared target file is removed once the writes are done.
    std::filesystem::remove(TargetFile());
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaro
