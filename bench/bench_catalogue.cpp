// Load and save of a full catalogue, beside reading/decoding and encoding the
// same text as one block. Also the cost of refusing hostile files.
#include "bench_data.h"
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "gb18030.h"
#include "lifecycle.h"
#include "null_screens.h"
#include "peak_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using BenchData::hanziPool;
using BenchData::Rng;
using BenchData::words;

// 5000 records, about 2.5 MB on disk; the same every run.
const State& fullCatalogue()
{
    static const std::unique_ptr<State> s = [] {
        auto st = State::create();
        Rng rng;
        const QString pool = hanziPool();
        const QString media[] = {"DVD-5", "DVD-9", "MPEG", "MUSIC", "CDROM", ""};
        const QString ratings[] = {"★★★★", "★★★", "★★", "★", "☆", ""};
        const QString locations[] = {"A-1", "A-2", "B", "C", "D", ""};
        for (int slot = 1; slot <= State::MaxRecords; ++slot) {
            st->at(Field::Id, slot) = Cell(slot);
            st->at(Field::Title, slot) = Cell(words(rng, pool, 4 + rng.below(10)));
            st->at(Field::Media, slot) = Cell(media[rng.below(6)]);
            st->at(Field::Discs, slot) = Cell(rng.below(100));
            st->at(Field::Genre, slot) = Cell(words(rng, pool, 2 + rng.below(3)));
            st->at(Field::Rating, slot) = Cell(ratings[rng.below(6)]);
            st->at(Field::Location, slot) = Cell(locations[rng.below(6)]);
            st->at(Field::Synopsis, slot) = Cell(words(rng, pool, 180 + rng.below(41)));
            st->at(Field::DiscNo, slot) =
                Cell(QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(4))).arg(rng.below(100)));
            st->at(Field::Waiting, slot) = Cell(rng.below(5) == 0 ? 1 : 0);
        }
        st->RecCount = State::MaxRecords;
        return st;
    }();
    return *s;
}

struct Files
{
    QTemporaryDir dir;
    QString catalogue;
    QByteArray bytes;
    QString text;
    Files()
    {
        catalogue = dir.filePath("Anime.ini");
        bytes = Catalogue::serialiseCatalogue(fullCatalogue(), QDate(2003, 12, 24));
        QFile f(catalogue);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        text = QStringDecoder("GB18030").decode(bytes);
    }
};

Files& files()
{
    static Files f;
    return f;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void setSizes(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_bytes"] = double(bytes);
}

using NoScreen = NullScreens;

// --- load ---

void BM_LoadFileToTable(benchmark::State& state)
{
    auto& f = files();
    auto s = State::create();
    for (auto _ : state) {
        const QByteArray bytes = readAll(f.catalogue);
        const auto outcome = Catalogue::parseCatalogue(bytes, *s);
        benchmark::DoNotOptimize(outcome);
    }
    if (s->RecCount != State::MaxRecords)
        state.SkipWithError("catalogue did not load");
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_LoadFileToTable)->Unit(benchmark::kMillisecond);

// A folder of its own holding a copy of the catalogue, a table whose folder it
// is, and a screen that draws nothing.
struct CatalogueFolder
{
    QTemporaryDir dir;
    std::unique_ptr<State> s = State::create();
    NoScreen screen;

    explicit CatalogueFolder(const QString& catalogue)
    {
        QFile::copy(catalogue, dir.filePath("Anime.ini"));
        s->DataDir = dir.path();
    }
};

// LoadDatabase itself, handing over to a screen that draws nothing.
void BM_LoadDatabase(benchmark::State& state)
{
    auto& f = files();
    CatalogueFolder folder(f.catalogue);
    for (auto _ : state)
        LoadDatabase(*folder.s, folder.screen);
    if (folder.s->RecCount != State::MaxRecords)
        state.SkipWithError("catalogue did not load");
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

// The same decoder as the load's, on the whole file at once.
void BM_ReadAndDecodeBlock(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        const QByteArray bytes = readAll(f.catalogue);
        Gb18030::Decoder dec;
        QString text(dec.requiredSpace(bytes.size()), Qt::Uninitialized);
        text.truncate(dec.appendToBuffer(text.data(), bytes) - text.constData());
        benchmark::DoNotOptimize(text.data());
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_ReadAndDecodeBlock)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecodeBlockIcu(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        const QByteArray bytes = readAll(f.catalogue);
        QString text = QStringDecoder("GB18030").decode(bytes);
        benchmark::DoNotOptimize(text.data());
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_ReadAndDecodeBlockIcu)->Unit(benchmark::kMillisecond);

void BM_ParseBytesToTable(benchmark::State& state)
{
    auto& f = files();
    auto s = State::create();
    for (auto _ : state)
        benchmark::DoNotOptimize(Catalogue::parseCatalogue(f.bytes, *s));
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_ParseBytesToTable)->Unit(benchmark::kMillisecond);

// Which encoding a file is read in: the GBK file, the same catalogue re-saved
// as UTF-8 (the code page's failures are counted as well), and GBK text that
// is valid UTF-8 throughout (both readings walked to the end).
void BM_TextEncodingOf(benchmark::State& state)
{
    auto& f = files();
    static const QByteArray utf8 = f.text.toUtf8();
    static const QByteArray bothValid = [] {
        QByteArray out = "\"2003-12-24\"\r\n";
        while (out.size() < 5 << 20)
            out += "1,\"\xC4\xA7\xC5\xAE\xD0\xA1\xC3\xA8\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
        return out;
    }();
    const QByteArray& bytes = state.range(0) == 0   ? f.bytes
                              : state.range(0) == 1 ? utf8
                                                    : bothValid;
    for (auto _ : state)
        benchmark::DoNotOptimize(Catalogue::textEncodingOf(bytes));
    setSizes(state, bytes.size());
}
BENCHMARK(BM_TextEncodingOf)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// --- save ---

void BM_SerialiseTable(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        QByteArray bytes = Catalogue::serialiseCatalogue(fullCatalogue(), QDate(2003, 12, 24));
        benchmark::DoNotOptimize(bytes.data());
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_SerialiseTable)->Unit(benchmark::kMillisecond);

// The same encoder as the save's, on the whole text at once.
void BM_EncodeBlock(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        QByteArray bytes = Catalogue::encodeText(f.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_EncodeBlock)->Unit(benchmark::kMillisecond);

void BM_EncodeBlockIcu(benchmark::State& state)
{
    auto& f = files();
    for (auto _ : state) {
        QByteArray bytes = QStringEncoder("GB18030").encode(f.text);
        benchmark::DoNotOptimize(bytes.data());
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_EncodeBlockIcu)->Unit(benchmark::kMillisecond);

// Table to file the way SaveDatabase writes it: through a temporary file
// that replaces the old one (fsync included).
void BM_SaveTableToFile(benchmark::State& state)
{
    auto& f = files();
    const QString target = f.dir.filePath("Saved.ini");
    CatalogueWriter writer;
    for (auto _ : state) {
        const QByteArray bytes =
            Catalogue::serialiseCatalogue(fullCatalogue(), QDate(2003, 12, 24));
        if (!writer.replaceFile(target, bytes))
            state.SkipWithError("write failed");
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_SaveTableToFile)->Unit(benchmark::kMillisecond);

// SaveDatabase itself, over a full catalogue already on disk: the backup and
// the catalogue.
void BM_SaveDatabase(benchmark::State& state)
{
    auto& f = files();
    CatalogueFolder folder(f.catalogue);
    LoadDatabase(*folder.s, folder.screen);
    for (auto _ : state)
        SaveDatabase(*folder.s, folder.screen);
    if (QFileInfo(folder.dir.filePath("Backup.txt")).size() != f.bytes.size())
        state.SkipWithError("no backup written");
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_SaveDatabase)->Unit(benchmark::kMillisecond);

bool writeDurably(const char* path, const QByteArray& bytes)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                    ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The floor for a save: the same two files' bytes, each written and
// fdatasync'ed, with nothing else.
void BM_WriteTwoFilesDurably(benchmark::State& state)
{
    auto& f = files();
    QTemporaryDir dir;
    const QByteArray backup = dir.filePath("Backup.txt").toLocal8Bit();
    const QByteArray catalogue = dir.filePath("Anime.ini").toLocal8Bit();
    for (auto _ : state) {
        if (!writeDurably(backup.constData(), f.bytes) ||
            !writeDurably(catalogue.constData(), f.bytes))
            state.SkipWithError("write failed");
    }
    setSizes(state, f.bytes.size());
}
BENCHMARK(BM_WriteTwoFilesDurably)->Unit(benchmark::kMillisecond);

// --- hostile files ---

// LoadDatabase on a 512 MiB (sparse) file: refused from its size.
void BM_HostileOversizedFile(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("Anime.ini"));
        f.open(QIODevice::WriteOnly);
        f.write("\"2003-12-24\"\r\n");
        f.resize(qint64(512) << 20);
    }
    auto s = State::create();
    s->DataDir = dir.path();
    NoScreen screen;
    for (auto _ : state)
        LoadDatabase(*s, screen);
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_HostileOversizedFile)->Unit(benchmark::kMicrosecond);

// Files just under the size cap that the reader must walk through. Written
// in pieces, so that the peak memory of the process is the reader's own.
void writeHostile(const QString& path, int kind)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    qint64 left = Catalogue::MaxFileSize - 64;
    left -= f.write("\"2003-12-24\"\r\n");
    if (kind == 0) // a text that never closes
        left -= f.write("1,\"");
    const char fill = kind == 0 ? 'x' : kind == 1 ? '\n' : ',';
    const QByteArray piece(1 << 20, fill);
    while (left > 0)
        left -= f.write(piece.constData(), std::min<qint64>(left, piece.size()));
}

// 0: a text that never closes, 1: millions of empty lines, 2: commas.
void BM_HostileUnderCap(benchmark::State& state)
{
    QTemporaryDir dir;
    writeHostile(dir.filePath("Anime.ini"), int(state.range(0)));
    auto s = State::create();
    s->DataDir = dir.path();
    NoScreen screen;
    const double rssBefore = PeakRssMiB();
    for (auto _ : state)
        LoadDatabase(*s, screen);
    state.counters["records"] = s->RecCount;
    state.counters["peak_rss_MiB_before"] = rssBefore;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_HostileUnderCap)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
