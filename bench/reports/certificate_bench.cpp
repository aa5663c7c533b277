// What a user waits for when a whole site's certificate is made: numbering, the page table with
// the structure sheets, and every circuit row filled from its measurements.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/reports/certificate_fill.h"
#include "core/reports/certificate_pages.h"
#include "core/reports/certificate_print.h"
#include "core/structure/item_types.h"

namespace {

using namespace tessaro;

// Sizes follow only the character count and the pixel size, so page breaks come out the same on
// every machine. Ten characters at 12 px are lround(72) = 72 wide, a line is lround(14.4) = 14
// high, and a row of three text lines is 3*16+5 = 53.
class StandInMetrics : public reports::ReportMetrics {
public:
    int TextWidth(std::string_view text, const reports::TextFont& font) const override {
        return static_cast<int>(
            std::lround(static_cast<double>(text.size()) * font.pixelSize * 0.6));
    }
    int LineHeight(const reports::TextFont& font) const override {
        return static_cast<int>(std::lround(font.pixelSize * 1.2));
    }
    int TableRowHeight(const results::RowSpace& space) const override {
        return space.textLines * 16 + 5;
    }
};

// Objects of ten Blocks of `fuses` circuits, each circuit with a line, a loop, an insulation
// and an RCD measurement.
void BuildSite(StructureDocument& document, int objects, int fuses) {
    TStructItemData root;
    root.Type = item_type::kRoot;
    root.ID = 0;
    StructureNode& top = document.CreateRoot(root);
    // The root takes id 0, and add hands out ids from 1 upwards, one per inserted node.
    int id = 1;
    auto add = [&](StructureNode& parent, std::int32_t type, std::string name) -> StructureNode& {
        TStructItemData data;
        data.ID = id++;
        data.Type = type;
        data.Name = std::move(name);
        return document.InsertChild(parent, data);
    };
    static const char* kLines[] = {"F;52;10;0;B;16A;0.4s;80;0.45;1.2k;",
                                   "F;53;1;0;B;16A;0.4s;80;0.5;400;", "F;55;0;0;500;1M;250;510;",
                                   "F;54;1;0;30mA;AC;x5;50;40ms;1.2;"};
    // With 199 fuses, each object adds 1 + 10 + 1990 + 7960 = 9961 nodes: itself, its blocks, its
    // fuses and four measurements per fuse.
    for (int o = 0; o < objects; ++o) {
        StructureNode& object = add(top, item_type::kObject, "Object");
        for (int b = 0; b < 10; ++b) {
            StructureNode& block = add(object, item_type::kBlock, "Block");
            for (int f = 0; f < fuses; ++f) {
                StructureNode& fuse = add(block, item_type::kFuse, "F" + std::to_string(f));
                // add returns the inserted node, so FpLines is set on the data of the node in the
                // tree, one line of kLines per measurement.
                for (const char* line : kLines)
                    add(fuse, item_type::kMeasurement, "M").data.FpLines = {line};
            }
        }
    }
}

void CreateWholeSite(benchmark::State& state) {
    StandInMetrics metrics;
    for (auto _ : state) {
        // Building the site, the empty results, the sources and the table is kept out of the
        // timing. A fresh document each pass keeps earlier fills from carrying over.
        state.PauseTiming();
        StructureDocument document;
        BuildSite(document, static_cast<int>(state.range(0)), 199);
        results::DocumentResults decoded;
        reports::CertificateSources sources;
        sources.results = &decoded;
        sources.conflictText = "Conflict";
        reports::TFileProtData_DE table;
        state.ResumeTiming();
        // In the timed part, the page table is built first and the certificate rows are then
        // filled from the same document.
        reports::BuildPages(document, document.Root(), reports::BuildMode::Create, table,
                            reports::StructureStartsFor(metrics));
        reports::CreateReportData(document, *document.Root(), sources);
        benchmark::DoNotOptimize(table.PageCount());
        // The counters are written on every pass, so they report the values of the last pass.
        state.counters["pages"] = table.PageCount();
        state.counters["items"] = static_cast<double>(document.ItemCount());
    }
    // The 199 in this label matches the fixed fuse count passed to BuildSite, so the two must
    // change together.
    state.SetLabel("objects of 10 boards of 199 circuits, 4 measurements each");
}
BENCHMARK(CreateWholeSite)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace
