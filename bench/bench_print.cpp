// The printed shelf list of a full catalogue: laid out for A4, printed to a
// PDF file, and rendered by the print preview, beside the HTML export of the
// same list. Run each figure in its own process (--benchmark_filter) to read
// its peak memory.
#include "bench_data.h"
#include "export_formats.h"
#include "shelf_print.h"

#include <QApplication>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

State& catalogue()
{
    static const std::unique_ptr<State> s = BenchData::fullCatalogue();
    return *s;
}

void report(benchmark::State& state, int pages)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["pages"] = pages;
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}

void a4(QPrinter& printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

// Baseline: the same list as the HTML export.
void BM_HtmlBaseline(benchmark::State& state)
{
    qsizetype n = 0;
    for (auto _ : state)
        n = Export::ToHtml(catalogue(), QStringLiteral("Anime.ini")).size();
    state.counters["out_bytes"] = double(n);
    report(state, 0);
}
BENCHMARK(BM_HtmlBaseline)->Unit(benchmark::kMillisecond);

// The list taken from the table and laid out into pages; nothing painted.
void BM_PrintLayout(benchmark::State& state)
{
    QPrinter printer(QPrinter::HighResolution);
    a4(printer);
    int pages = 0;
    for (auto _ : state) {
        ShelfPrint list(catalogue(), QStringLiteral("Anime.ini"));
        pages = list.layOut(&printer);
    }
    report(state, pages);
}
BENCHMARK(BM_PrintLayout)->Unit(benchmark::kMillisecond);

// "Print to file" from the preview's print dialog.
void BM_PrintPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        a4(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
        ShelfPrint list(catalogue(), QStringLiteral("Anime.ini"));
        pages = list.print(&printer);
    }
    report(state, pages);
}
BENCHMARK(BM_PrintPdf)->Unit(benchmark::kMillisecond);

// What the user waits for when the preview opens: every page recorded for the
// preview widget.
void BM_PrintPreview(benchmark::State& state)
{
    QPrinter printer(QPrinter::HighResolution);
    a4(printer);
    QPrintPreviewWidget preview(&printer);
    int pages = 0;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
        ShelfPrint list(catalogue(), QStringLiteral("Anime.ini"));
        pages = list.print(p);
    });
    for (auto _ : state)
        preview.updatePreview();
    report(state, pages);
}
BENCHMARK(BM_PrintPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN")});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
