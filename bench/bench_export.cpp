// Export to CSV, HTML, JSON and an Excel workbook and import from CSV of a
// full catalogue, the window's export and import among them, beside the
// program's own save and load of the same catalogue. Run each figure in its
// own process (--benchmark_filter) to read its peak memory.
#include "bench_data.h"
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "export_catalogue.h"
#include "export_formats.h"
#include "import.h"
#include "import_preview.h"
#include "null_screens.h"
#include "peak_memory.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

State& catalogue()
{
    static const std::unique_ptr<State> s = BenchData::fullCatalogue();
    return *s;
}

void report(benchmark::State& state, qsizetype bytes)
{
    state.counters["out_bytes"] = double(bytes);
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}

// Baselines: the program's own save (table to bytes) and load (bytes to table).
void BM_SaveBaseline(benchmark::State& state)
{
    qsizetype n = 0;
    for (auto _ : state)
        n = Catalogue::serialiseCatalogue(catalogue(), QDate(2003, 12, 24)).size();
    report(state, n);
}
BENCHMARK(BM_SaveBaseline)->Unit(benchmark::kMillisecond);

void BM_LoadBaseline(benchmark::State& state)
{
    const QByteArray bytes = BenchData::fullCatalogueBytes();
    auto s = State::create();
    for (auto _ : state)
        Catalogue::parseCatalogue(bytes, *s);
    report(state, bytes.size());
}
BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond);

void BM_ExportCsv(benchmark::State& state)
{
    const auto enc = state.range(0) ? Csv::Encoding::Gb18030 : Csv::Encoding::Utf8;
    qsizetype n = 0;
    for (auto _ : state)
        n = Export::ToCsv(catalogue(), enc).size();
    report(state, n);
}
BENCHMARK(BM_ExportCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ExportHtml(benchmark::State& state)
{
    qsizetype n = 0;
    for (auto _ : state)
        n = Export::ToHtml(catalogue(), QStringLiteral("Anime.ini")).size();
    report(state, n);
}
BENCHMARK(BM_ExportHtml)->Unit(benchmark::kMillisecond);

void BM_ExportJson(benchmark::State& state)
{
    qsizetype n = 0;
    for (auto _ : state)
        n = Export::ToJson(catalogue()).size();
    report(state, n);
}
BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond);

// What the window's export does: the catalogue in memory to a file through a
// temporary file. Argument: ExportFormat (0 CSV UTF-8, 1 CSV GB18030, 2 HTML,
// 3 JSON, 4 xlsx).
void BM_ExportToFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto format = ExportFormat(state.range(0));
    const QString path = dir.filePath(QStringLiteral("碟库.") + ExportSuffix(format));
    for (auto _ : state) {
        QString why;
        if (!ExportCatalogue(catalogue(), format, path, QStringLiteral("Anime.ini"), &why)) {
            state.SkipWithError("export failed");
            return;
        }
    }
    report(state, QFile(path).size());
}
BENCHMARK(BM_ExportToFile)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The preview answered at once.
class AppendPreview : public ImportPreviewScreen
{
public:
    ImportChoice choose(ImportPreview&) override { return ImportChoice::Append; }
};

// What the window's import does with 5000 rows: read and check the file, the
// preview answered "追加", the records into an empty catalogue in memory and
// the lists refreshed with all records shown.
void BM_ImportFromWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("list.csv"));
    QFile f(csvPath);
    f.open(QIODevice::WriteOnly);
    f.write(Export::ToCsv(catalogue(), Csv::Encoding::Utf8));
    f.close();
    NullScreens screens(Answer::Yes);
    AppendPreview preview;
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = State::create();
        s->ViewMode = View::All;
        state.ResumeTiming();
        if (!ImportFromFile(*s, screens, preview, csvPath)) {
            state.SkipWithError("import failed");
            return;
        }
        records = s->ListCount;
    }
    state.counters["records"] = records;
    report(state, QFile(csvPath).size());
}
BENCHMARK(BM_ImportFromWindow)->Unit(benchmark::kMillisecond);

// CSV bytes to the catalogue's bytes: read and check every value, fill the
// table, serialise. What an import does short of the files.
void BM_ImportCsv(benchmark::State& state)
{
    const QByteArray csv = Export::ToCsv(catalogue(), Csv::Encoding::Utf8);
    auto s = State::create();
    qsizetype n = 0;
    for (auto _ : state) {
        ImportSummary summary;
        ImportError error;
        if (!ApplyImport(*s, CheckCsvBytes(csv, Csv::Encoding::Utf8), ImportMode::Replace, false,
                         &summary, &error)) {
            state.SkipWithError("import failed");
            return;
        }
        n = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)).size();
    }
    state.counters["records"] = s->RecCount;
    report(state, n);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

// The two steps of an import of 5000 rows (read and check, then apply), with
// the encoding found from the bytes (second argument 1) or given (0). First
// argument: 0 UTF-8 with its byte-order mark (the export), 1 UTF-8 without
// one (the whole file is validated first), 2 GB18030 (Excel on a Chinese
// Windows; found at the first character that is not UTF-8).
void BM_ImportEncoding(benchmark::State& state)
{
    static const Csv::Encoding encodings[] = {Csv::Encoding::Utf8, Csv::Encoding::Utf8,
                                              Csv::Encoding::Gb18030};
    const Csv::Encoding encoding = encodings[state.range(0)];
    QByteArray csv = Export::ToCsv(catalogue(), encoding);
    if (state.range(0) == 1)
        csv.remove(0, 3);
    const std::optional<Csv::Encoding> given =
        state.range(1) ? std::nullopt : std::optional(encoding);
    auto s = State::create();
    for (auto _ : state) {
        ImportSummary summary;
        ImportError error;
        const CheckedCsv checked = CheckCsvBytes(csv, given);
        if (checked.encoding != encoding ||
            !ApplyImport(*s, checked, ImportMode::Replace, false, &summary, &error)) {
            state.SkipWithError("import failed");
            return;
        }
    }
    state.counters["records"] = s->RecCount;
    report(state, csv.size());
}
BENCHMARK(BM_ImportEncoding)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"file", "found"})
    ->Unit(benchmark::kMillisecond);

// The decoding step alone of the same files, where finding the encoding
// costs what it costs: the bytes to text, given or found.
void BM_DecodeEncoding(benchmark::State& state)
{
    static const Csv::Encoding encodings[] = {Csv::Encoding::Utf8, Csv::Encoding::Utf8,
                                              Csv::Encoding::Gb18030};
    const Csv::Encoding encoding = encodings[state.range(0)];
    QByteArray csv = Export::ToCsv(catalogue(), encoding);
    if (state.range(0) == 1)
        csv.remove(0, 3);
    for (auto _ : state) {
        QString text;
        Csv::Encoding used = encoding;
        Csv::ParseError error;
        const bool ok = state.range(1) ? Csv::decodeFound(csv, &used, &text, &error)
                                       : Csv::decode(csv, encoding, &text, &error);
        if (!ok || used != encoding) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(text.constData());
    }
    report(state, csv.size());
}
BENCHMARK(BM_DecodeEncoding)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"file", "found"})
    ->Unit(benchmark::kMillisecond);

// The whole import into a folder that holds the catalogue already: lock, read,
// check, backup, atomic replace (two fdatasyncs).
void BM_ImportCsvFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("list.csv"));
    QFile f(csvPath);
    f.open(QIODevice::WriteOnly);
    f.write(Export::ToCsv(catalogue(), Csv::Encoding::Utf8));
    f.close();
    QFile c(dir.filePath(QStringLiteral("Anime.ini")));
    c.open(QIODevice::WriteOnly);
    c.write(BenchData::fullCatalogueBytes());
    c.close();
    CatalogueWriter writer;
    for (auto _ : state) {
        ImportErrors errors;
        if (!ImportCsvFile({csvPath,
                            {Csv::Encoding::Utf8},
                            ImportMode::Replace,
                            false,
                            dir.path(),
                            QDate(2003, 12, 24)},
                           writer, &errors)) {
            state.SkipWithError("import failed");
            return;
        }
    }
    report(state, QFile(dir.filePath(QStringLiteral("Anime.ini"))).size());
}
BENCHMARK(BM_ImportCsvFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
