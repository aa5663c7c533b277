// Every view decodes its function lines again, so a document of thousands of lines is decoded
// many times over; a million typical lines should take well under a second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/results/document_results.h"
#include "core/results/report_values.h"
#include "core/results/verdicts.h"

namespace {

using namespace tessaro::results;

// Ten lines, built once; every benchmark below reads this same static vector.
const std::vector<std::string>& TypicalLines() {
    static const std::vector<std::string> lines = {
        "F;51;0;2;1;0;231.4;230.9;0.5;50.0;",
        "F;52;10;2;B;16A;0.4s;80;0.45;1.2k;0.9k;0.5k;0.3k;",
        "F;53;2;3;C;10A;0.1s;1.6;0.52;442;0.5;0.1;",
        "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;",
        "F;54;3;0;30m;AC;50;20ms;22ms;40ms;41ms;8ms;9ms;150ms;155ms;21m;22m;1.1;",
        "F;55;1;2;500;1.00M;>199.9M;512;",
        "F;56;1;0;2.00;0.21;0.20;0.22;",
        "F;57;0;0;x;10;2.5;1.2k;3.4k;",
        "F;4;0;0;B;16A;0.4s;80;0.45;510;0.44;0.05;x;1;",
        "F;6;0;0;1;30mA;#S300;x1;50;24.5ms;1.2;",
    };
    return lines;
}

void BM_DecodeTypicalLines(benchmark::State& state) {
    const auto& lines = TypicalLines();
    DocumentResults results;
    // next walks 0..9 and wraps back to 0, so successive iterations decode successive lines.
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(results.Decode(lines[next], 1));
        if (++next == lines.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTypicalLines);

void BM_DecodeMillionLines(benchmark::State& state) {
    const auto& lines = TypicalLines();
    DocumentResults results;
    for (auto _ : state) {
        // A single DocumentResults serves all million decodes. Line i%10 is used, so each of the
        // ten lines is decoded 100000 times per iteration.
        for (int i = 0; i < 1000000; ++i) {
            benchmark::DoNotOptimize(
                results.Decode(lines[static_cast<std::size_t>(i) % lines.size()], 1));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_DecodeMillionLines)->Unit(benchmark::kMillisecond);

void BM_MeasurementVerdict(benchmark::State& state) {
    const auto& lines = TypicalLines();
    DocumentResults results;
    for (auto _ : state) {
        // All ten lines are passed as one measurement per call, so each iteration counts ten
        // items.
        benchmark::DoNotOptimize(MeasurementVerdict(lines, 1, kNoLineCode, results));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
}
BENCHMARK(BM_MeasurementVerdict);

void BM_CompareValues(benchmark::State& state) {
    for (auto _ : state) {
        // The arguments are the same on every call; DoNotOptimize keeps the compiler from dropping
        // the result.
        benchmark::DoNotOptimize(CompareValues("12.5k", "<900", "Max"));
    }
}
BENCHMARK(BM_CompareValues);

}  // namespace
