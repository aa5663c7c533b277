// PV Analyse decodes every shown function line twice (scan, then rows); a plant of 2000 strings,
// each with a panel measurement and an I-U curve of 100 points, should export in under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/pv/analysis_export.h"
#include "core/pv/pv_curves.h"
#include "core/results/function_line_decoder.h"
#include "core/results/result_table.h"
#include "core/text/language_texts.h"

namespace {

using namespace tessaro;

// Builds one function line: a fixed prefix that ends with the point count and a semicolon, then
// six runs of `points` values each, so 100 points give 600 values after the prefix.
std::string CurveLine(int points) {
    std::string line =
        "F;66;5;0;455.3;441.2;8.71;7.95;366.1;352.4;8.15;7.41;2.98k;2.61k;2;1;845.5;"
        "41.2;VX-Mod 250;250;12;45.0;30.5;8.20;8.75;37.8;0.0044;-0.128;-0.440;0.50;"
        ";;;;12;1;" +
        std::to_string(points) + ";";
    for (int quantity = 0; quantity < 6; ++quantity) {
        // Each value is i * 4.5 + quantity written by std::to_string with six decimals; for
        // example, i = 2 and quantity = 1 give "10.000000;".
        for (int i = 0; i < points; ++i)
            line += std::to_string(i * 4.5 + quantity) + ";";
    }
    return line;
}

// Objects of strings, each string with a panel measurement and an I-U curve of 100 points.
void FillPlant(StructureDocument& document, int strings) {
    // Ids count up from 0: the root gets 0, the object gets 1, and each string then takes three
    // (holder, curve, panel), so 2000 strings end at id 6001.
    int32_t id = 0;
    TStructItemData root;
    root.ID = id++;
    root.Type = 0;
    StructureNode& rootNode = document.CreateRoot(root);
    TStructItemData object;
    object.ID = id++;
    object.Type = 1;
    object.Name = "Roof";
    StructureNode& top = document.InsertChild(rootNode, object);
    for (int s = 0; s < strings; ++s) {
        TStructItemData string;
        string.Type = 17;
        string.ID = id++;
        string.Name = "String " + std::to_string(s);
        StructureNode& holder = document.InsertChild(top, string);
        TStructItemData curve;
        curve.Type = 24;
        curve.Name = "Curve";
        curve.ResultLines = {"X#PD14.03.2026  11:20"};
        curve.FpLines = {CurveLine(100)};
        curve.ID = id++;
        document.InsertChild(holder, curve);
        // The panel starts as a copy of the curve, so it keeps the curve's Name and ResultLines.
        // It then gets its own id, its own type and two function lines of its own.
        TStructItemData panel = curve;
        panel.ID = id++;
        panel.Type = 23;
        panel.FpLines = {
            "F;66;1;0;38.2;8.45;0.2310k;36.9;7.92;292.3;245;94.2;250.5;92.3;2;1;845.5;"
            "41.2;VX-Mod 250;250;12;45.0;30.5;8.20;8.75;37.8;0.0044;-0.128;-0.440;"
            "0.50;;;;;12;1;",
            "F;66;4;0;2;1;850.0;40.5;"};
        document.InsertChild(holder, panel);
    }
}

void BM_AnalysisExport(benchmark::State& state) {
    StructureDocument document;
    FillPlant(document, static_cast<int>(state.range(0)));
    results::ResultTable table;
    const LanguageTexts texts;
    results::DocumentResults decoded;
    const results::ResultTexts resultTexts = results::ResultTexts::Of(texts);
    results::DisplayContext context;
    context.texts = &resultTexts;
    results::DisplayLineMaker lines(decoded, context);
    // The table is built once, outside the timed loop, so every iteration exports the same
    // document, table and decoded results.
    table.Build(document, document.Root(), {}, lines);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass, so that bytes holds the size of one export only; SetBytesProcessed
        // then multiplies it by the iteration count.
        bytes = 0;
        // The sink only adds up the piece sizes and returns true for every piece, so no output is
        // kept and the timing covers the writer alone.
        pv::WriteAnalysis(document, table, decoded, texts, {}, [&bytes](std::string_view piece) {
            bytes += piece.size();
            return true;
        });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    // Each string holds two measurements, the curve and the panel, so 2000 strings report 4000.
    state.counters["measurements"] = static_cast<double>(state.range(0) * 2);
}
BENCHMARK(BM_AnalysisExport)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CurveCharts(benchmark::State& state) {
    results::TGraphData_Solar graph;
    results::TResultsData data;
    bool formatError = false;
    results::DecodeContext context;
    context.graph = &graph;
    // The curve line of range(0) points is decoded into graph once, before the loop, so only
    // BuildPvCharts is timed.
    results::DecodeFunctionLine(CurveLine(static_cast<int>(state.range(0))), context, data,
                                formatError);
    for (auto _ : state)
        benchmark::DoNotOptimize(pv::BuildPvCharts(graph));
    // Items are the curve points charted per iteration, for example 100 per pass with Arg(100).
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CurveCharts)->Arg(100);

}  // namespace
