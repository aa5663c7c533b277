// What a user waits for with a large document: the preview showing page 1 of the light report,
// and the whole report written as a PDF file.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <memory>

#include "core/reports/light_report.h"
#include "core/results/document_pass.h"
#include "core/results/document_results.h"
#include "core/results/result_table.h"
#include "core/structure/item_types.h"
#include "core/structure/structure_document.h"
#include "ui/reports/report_renderer.h"

namespace {

using namespace tessaro;

// Boards of 20 circuits with three measurements each, `measurements` in all.
struct LargeDocument {
    // table holds the rows that the benchmarks page through. texts is the ResultTexts whose
    // address the display context takes, so it must outlive the table build.
    StructureDocument document;
    results::ResultTable table;
    results::ResultTexts texts;

    explicit LargeDocument(int measurements) {
        TStructItemData root;
        root.Type = item_type::kRoot;
        root.ID = 0;
        StructureNode& top = document.CreateRoot(root);
        int id = 1;
        auto add = [&](StructureNode& parent, std::int32_t type,
                       std::string name) -> StructureNode& {
            TStructItemData data;
            data.ID = id++;
            data.Type = type;
            data.Name = std::move(name);
            // Every item gets ProtVer 2, and each parent is marked expanded before a child is
            // inserted under it.
            data.ProtVer = 2;
            parent.expanded = true;
            return document.InsertChild(parent, data);
        };
        StructureNode& object = add(top, item_type::kObject, "House");
        StructureNode* board = nullptr;
        StructureNode* fuse = nullptr;
        // A board every 60 measurements and a fuse every 3 give 20 fuses per board, with three
        // measurements each. Because m%60==0 implies m%3==0, each new board gets its own first
        // fuse, and board and fuse are both set from m = 0 on.
        for (int m = 0; m < measurements; ++m) {
            if (m % 60 == 0) board = &add(object, item_type::kBlock, "Board " + std::to_string(m));
            if (m % 3 == 0) fuse = &add(*board, item_type::kFuse, "F" + std::to_string(m));
            StructureNode& item = add(*fuse, item_type::kMeasurement, "M" + std::to_string(m));
            static const char* kLines[] = {"F;51;0;0;1;0;231.4;230.9;0.5;50.0;",
                                           "F;55;1;2;500;1.00M;>199.9M;512;",
                                           "F;54;1;0;30mA;#S300;x1;50;24.5ms;1.2;0.9;"};
            // Measurement m takes line m%3, so each fuse holds one of each of the three lines.
            item.data.FpLines = {kLines[m % 3]};
        }
        // The results are prepared before the line maker is made over them and the table is built.
        // With 100000 measurements this gives 1667 boards and 33334 fuses.
        results::DocumentResults results;
        results::DisplayContext context;
        context.texts = &texts;
        results::PrepareDocumentResults(document, results);
        results::DisplayLineMaker lines(results, context);
        table.Build(document, document.Root(), {}, lines);
    }
};

// A lookup that returns each key unchanged as its text.
TextLookup Texts() {
    return [](std::string_view key) { return std::string(key); };
}

// Opening the preview: the report's page plan over every row, then page 1 drawn.
void BM_PreviewFirstPage(benchmark::State& state) {
    // Static, so the 100000-measurement document is built once, on the first run, and shared by
    // later runs.
    static LargeDocument large(100000);
    ui::ReportRenderer renderer(large.texts);
    renderer.SetTable(&large.table);
    for (auto _ : state) {
        // Each pass plans the pages over every row, then builds and paints only page 0, into an
        // RGB32 image of that page's size.
        reports::LightReport report(large.table, {}, renderer.Metrics(), Texts());
        const reports::Page page = report.BuildPage(0);
        QImage image(page.width, page.height, QImage::Format_RGB32);
        QPainter painter(&image);
        renderer.Paint(painter, page);
        state.counters["pages"] = report.PageCount();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

// A light report of about 100 pages written to a PDF file.
void BM_HundredPagePdf(benchmark::State& state) {
    // 900 measurements make 15 boards of 20 fuses, 300 fuses in all.
    static LargeDocument large(900);
    ui::ReportRenderer renderer(large.texts);
    renderer.SetTable(&large.table);
    const QString path = QDir::temp().filePath("tessaro-bench-report.pdf");
    for (auto _ : state) {
        reports::LightReport report(large.table, {}, renderer.Metrics(), Texts());
        state.counters["pages"] = report.PageCount();
        // A non-empty string returned by WritePdf is treated as an error and skips the benchmark.
        if (!ui::WritePdf(path, report, renderer, "bench").isEmpty()) state.SkipWithError("pdf");
    }
    // The file is removed once, after all iterations have written it.
    QFile::remove(path);
}
BENCHMARK(BM_HundredPagePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when none is set, and before QApplication is made, so
    // the benchmarks can run without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication is created first because the renderer paints with Qt. It also takes its own
    // options out of argv before benchmark::Initialize reads the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
