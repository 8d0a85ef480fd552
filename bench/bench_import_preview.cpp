// What the user waits for between choosing a 5000-row file and seeing its
// preview: the file read, every row checked, the counts against a full
// catalogue, and the dialog built and drawn; beside the plain check of the
// same CSV that the import did before it had a preview. Run each figure in
// its own process (--benchmark_filter) to read its peak memory.
#include "bench_data.h"
#include "export_formats.h"
#include "import_preview.h"
#include "import_preview_dialog.h"
#include "peak_memory.h"
#include "spreadsheet_csv.h"
#include "workbook_writer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const State& catalogue()
{
    static const std::unique_ptr<State> s = BenchData::fullCatalogue();
    return *s;
}

// The catalogue's CSV export, and the same rows as a workbook, in a folder
// that lasts the process.
struct Files
{
    QTemporaryDir dir;
    QString csv = dir.filePath(QStringLiteral("名单.csv"));
    QString xlsx = dir.filePath(QStringLiteral("名单.xlsx"));

    Files()
    {
        const QByteArray bytes = Export::ToCsv(catalogue(), Csv::Encoding::Utf8);
        write(csv, bytes);
        QList<Csv::Row> parsed;
        Csv::ParseError error;
        Csv::parse(bytes, Csv::Encoding::Utf8, &parsed, &error);
        QList<Workbook::Column> columns;
        QList<QStringList> rows;
        for (const Csv::Row& row : parsed) {
            QStringList cells;
            for (const Csv::Field& f : row.fields)
                cells << f.text;
            if (columns.isEmpty())
                for (const QString& name : cells)
                    columns.append({name, false, 0});
            else
                rows << cells;
        }
        QByteArray book;
        QString why;
        Workbook::toXlsx(columns, rows, QStringLiteral("片目"), &book, &why);
        write(xlsx, book);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

const Files& files()
{
    static const Files f;
    return f;
}

void preview(benchmark::State& state, const QString& path)
{
    int rows = 0;
    for (auto _ : state) {
        ImportPreview preview(catalogue(), ReadImportFile(path, {}));
        ImportPreviewDialog dialog(preview, QStringLiteral("名单"), nullptr);
        dialog.show();
        QApplication::processEvents(); // laid out and drawn once
        rows = preview.rowCount();
        if (preview.outcome(ImportMode::Append).duplicates != rows)
            state.SkipWithError("the rows did not read as the catalogue's");
    }
    state.counters["rows"] = rows;
    state.counters["in_bytes"] = double(QFile(path).size());
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

// The check the import made of a CSV before it had a preview.
void BM_CheckCsv(benchmark::State& state)
{
    const QString& path = files().csv;
    int records = 0;
    for (auto _ : state)
        records = int(CheckCsvFile(path).records.size());
    state.counters["rows"] = records;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_CheckCsv)->Unit(benchmark::kMillisecond);

void BM_PreviewCsv(benchmark::State& state)
{
    preview(state, files().csv);
}
BENCHMARK(BM_PreviewCsv)->Unit(benchmark::kMillisecond);

void BM_PreviewXlsx(benchmark::State& state)
{
    preview(state, files().xlsx);
}
BENCHMARK(BM_PreviewXlsx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
