// A full catalogue's rows read from an .xlsx workbook beside the same rows
// read from CSV, and written out as .xlsx. Run each figure in its own process
// (--benchmark_filter) to read its peak memory.
#include "bench_data.h"
#include "export_formats.h"
#include "peak_memory.h"
#include "spreadsheet_csv.h"
#include "workbook_reader.h"
#include "workbook_writer.h"

#include <benchmark/benchmark.h>

namespace {

// The catalogue as its CSV export, and as the rows that file holds.
const QByteArray& csvBytes()
{
    // The CSV text is built once per process from the bench catalogue and shared by every figure;
    // the State that produced it lives only inside this lambda.
    static const QByteArray bytes = [] {
        const auto s = BenchData::fullCatalogue();
        return Export::ToCsv(*s, Csv::Encoding::Utf8);
    }();
    return bytes;
}

const QList<QStringList>& csvRows()
{
    // Each parsed Csv::Row is flattened to its field texts. Row 0 is the header, which columns()
    // turns into sheet columns and writeRows leaves out with sliced(1).
    static const QList<QStringList> rows = [] {
        QList<Csv::Row> parsed;
        Csv::ParseError error;
        Csv::parse(csvBytes(), Csv::Encoding::Utf8, &parsed, &error);
        QList<QStringList> out;
        for (const Csv::Row& row : parsed) {
            QStringList cells;
            for (const Csv::Field& f : row.fields)
                cells << f.text;
            out << cells;
        }
        return out;
    }();
    return rows;
}

// One workbook column per header cell, named by that cell's text.
QList<Workbook::Column> columns()
{
    QList<Workbook::Column> out;
    for (const QString& header : csvRows().first())
        out.append({header, false, 0});
    return out;
}

// The sheet is named 片目 and the error text is dropped, so only the success flag reaches the
// caller; sliced(1) needs at least the header row.
bool writeRows(QByteArray* bytes)
{
    QString error;
    return Workbook::toXlsx(columns(), csvRows().sliced(1), QStringLiteral("片目"), bytes, &error);
}

void BM_ReadCsv(benchmark::State& state)
{
    QList<Csv::Row> rows;
    for (auto _ : state) {
        Csv::ParseError error;
        rows.clear();
        Csv::parse(csvBytes(), Csv::Encoding::Utf8, &rows, &error);
    }
    // Read after the loop: rows is the last parse's count, and peak_rss_MiB is the process's peak
    // so far, telling this figure's cost only when it runs alone.
    state.counters["rows"] = double(rows.size());
    state.counters["in_bytes"] = double(csvBytes().size());
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);

// The workbook is written once before timing, so each iteration times readBytes alone. Every
// iteration reads into the same `sheet`, and the last read gives the rows counter.
void BM_ReadXlsx(benchmark::State& state)
{
    QByteArray bytes;
    if (!writeRows(&bytes)) {
        state.SkipWithError("the workbook could not be made");
        return;
    }
    Workbook::Sheet sheet;
    for (auto _ : state) {
        QString error;
        if (!Workbook::readBytes(bytes, &sheet, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["rows"] = double(sheet.rows.size());
    state.counters["in_bytes"] = double(bytes.size());
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

void BM_WriteXlsx(benchmark::State& state)
{
    // Runs the one-time CSV parse before the timed loop, so each iteration times only columns()
    // and toXlsx.
    csvRows();
    QByteArray bytes;
    for (auto _ : state)
        if (!writeRows(&bytes))
            state.SkipWithError("the workbook could not be made");
    state.counters["out_bytes"] = double(bytes.size());
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
