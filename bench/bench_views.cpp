// Refresh, search and statistics over a full table of 5000 records, core only.

#include "bench_data.h"
#include "details.h"
#include "lists.h"
#include "null_screens.h"
#include "pinyin.h"
#include "state.h"
#include "statistics.h"
#include "view_modes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using NullScreen = NullScreens;

// A fixed pseudo-random sequence, so every run scans the same table.
struct Lcg
{
    std::uint32_t x = 12345;
    std::uint32_t next(std::uint32_t n)
    {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    }
};

QString Words(Lcg& rng, int length)
{
    static const QStringList pool = {
        QStringLiteral("少年"),        QStringLiteral("在"),     QStringLiteral("城市"),
        QStringLiteral("的"),          QStringLiteral("天空下"), QStringLiteral("旅行，"),
        QStringLiteral("寻找"),        QStringLiteral("失落"),   QStringLiteral("记忆。"),
        QStringLiteral("robot "),      QStringLiteral("space "), QStringLiteral("DVD "),
        QStringLiteral("episode 12 "), QStringLiteral("\r\n")};
    QString out;
    while (out.size() < length)
        out += pool[rng.next(pool.size())];
    out.truncate(length);
    return out;
}

std::unique_ptr<State> FullTable()
{
    static const QString media[] = {"DVD-5", "DVD-9", "MPEG", "MUSIC", "CDROM", ""};
    static const QString ratings[] = {"★★★★", "★★★", "★★", "★", "☆", ""};
    static const QString locations[] = {"A-1", "A-2", "B", "C", "D", ""};
    Lcg rng;
    auto s = State::create();
    for (auto& column : s->AnimeData)
        column.fill(Cell(0));
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        s->at(Field::Id, slot) = Cell(slot);
        s->at(Field::Title, slot) = Cell(Words(rng, 4 + int(rng.next(16))));
        s->at(Field::Media, slot) = Cell(media[rng.next(6)]);
        s->at(Field::Discs, slot) = Cell(int(rng.next(100)));
        s->at(Field::Genre, slot) = Cell(Words(rng, 2 + int(rng.next(4))));
        s->at(Field::Rating, slot) = Cell(ratings[rng.next(6)]);
        s->at(Field::Location, slot) = Cell(locations[rng.next(6)]);
        s->at(Field::Synopsis, slot) = Cell(Words(rng, 180 + int(rng.next(41))));
        s->at(Field::DiscNo, slot) = Cell(QString::number(rng.next(1000)));
        s->at(Field::Waiting, slot) = Cell(rng.next(10) == 0 ? 1 : 0);
    }
    s->RecCount = State::MaxRecords;
    s->SkinNo = 1;
    return s;
}

State& Table()
{
    static const std::unique_ptr<State> s = FullTable();
    return *s;
}

// What the first synopsis character of a run costs.
void BM_SynopsisColumnsFirstUse(benchmark::State& st)
{
    for (auto _ : st) {
        CodePageWidths widths;
        benchmark::DoNotOptimize(widths.columns(U'中'));
    }
}
BENCHMARK(BM_SynopsisColumnsFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RefreshList(benchmark::State& st, int mode, const QString& text)
{
    State& s = Table();
    NullScreen screen;
    s.ViewMode = View(mode);
    s.FindMsgValue = text;
    s.ListRow = 1;
    for (auto _ : st)
        RefreshList(s, screen);
    st.counters["rows"] = s.ListCount;
    st.counters["waiting"] = s.WaitCount;
}
BENCHMARK_CAPTURE(BM_RefreshList, FilterAll, 5, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefreshList, FilterC, 3, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefreshList, FindTitle_none, 6, QStringLiteral("的龘"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefreshList, FindText_none, 7, QStringLiteral("的龘"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefreshList, FindText_none_latin, 7, QStringLiteral("episode 13"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RefreshList, FindText_lone_high_half, 7, QString(QChar(0xD83D)))
    ->Unit(benchmark::kMillisecond);

void BM_CountStats(benchmark::State& st)
{
    State& s = Table();
    NullScreen screen;
    for (auto _ : st)
        CountStats(s, screen);
}
BENCHMARK(BM_CountStats)->Unit(benchmark::kMillisecond);

// What a list model pays per painted row.
void BM_RowTextAndPicture(benchmark::State& st)
{
    State& s = Table();
    int slot = 1;
    for (auto _ : st) {
        benchmark::DoNotOptimize(RowText(s, slot));
        benchmark::DoNotOptimize(MainRowPicture(s, slot));
        slot = slot % State::MaxRecords + 1;
    }
}
BENCHMARK(BM_RowTextAndPicture);

void BM_ShowListDetails(benchmark::State& st)
{
    State& s = Table();
    NullScreen screen;
    s.ViewMode = View::All;
    s.ListRow = 1;
    RefreshList(s, screen);
    for (auto _ : st) {
        s.ListRow = s.ListRow % s.ListCount + 1;
        ShowListDetails(s, screen);
    }
}
BENCHMARK(BM_ShowListDetails);

// Titles of 4-13 common hanzi, as the whole-program bench has them, all listed.
State& HanziTitles()
{
    static const std::unique_ptr<State> s = [] {
        auto st = BenchData::fullCatalogue();
        NullScreen screen;
        st->ViewMode = View::All;
        RefreshList(*st, screen);
        return st;
    }();
    return *s;
}

// What a pinyin key per title would be made of: the readings of each of its
// characters, for all 5000 titles. The program keeps no such keys (a
// keystroke reads the table directly); this is what they would cost.
void BM_TitleReadings(benchmark::State& st)
{
    const State& s = HanziTitles();
    size_t bytes = 0, readings = 0;
    for (auto _ : st) {
        std::vector<std::vector<Readings>> keys(State::MaxRecords);
        bytes = keys.capacity() * sizeof(keys[0]);
        readings = 0;
        for (int slot = 1; slot <= s.RecCount; ++slot) {
            const QString* title = s.at(Field::Title, slot).textPtr();
            std::vector<Readings>& key = keys[size_t(slot - 1)];
            key.reserve(size_t(title->size()));
            for (QChar c : *title)
                key.push_back(ReadingsOf(c.unicode()));
            bytes += key.capacity() * sizeof(Readings);
            for (const Readings& r : key)
                readings += size_t(r.size());
        }
        benchmark::DoNotOptimize(keys.data());
    }
    st.counters["titles"] = s.RecCount;
    st.counters["readings"] = double(readings);
    st.counters["key_KiB"] = double(bytes) / 1024;
}
BENCHMARK(BM_TitleReadings)->Unit(benchmark::kMillisecond);

// One keystroke's search over the 5000 rows of the view of all records, from
// the first row.
void BM_TypedRow(benchmark::State& st, const QString& typed, bool grows)
{
    const State& s = HanziTitles();
    int row = -1;
    for (auto _ : st)
        benchmark::DoNotOptimize(row = TypedRow(s, ActiveList::Main, typed, 0, grows));
    st.counters["row"] = row;
}
// No pinyin begins with v: every title is read and none matches.
BENCHMARK_CAPTURE(BM_TypedRow, no_match, QStringLiteral("v"), false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TypedRow, two_letters, QStringLiteral("zh"), true)
    ->Unit(benchmark::kMicrosecond);
// Long enough to pass the first characters of many titles before failing.
BENCHMARK_CAPTURE(BM_TypedRow, long_text, QStringLiteral("shishishishishishishishi"), true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TypedRow, row_number, QStringLiteral("4999"), true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
