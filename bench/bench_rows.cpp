// One row of the main list painted by its delegate, and the title of the
// details panel cut to its label, for an ordinary title (the baseline) and
// for huge ones that no row can show.
#include "app_setup.h"
#include "fit_text.h"
#include "lists.h"
#include "record_list.h"
#include "state.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Times two things for an ordinary title and for titles of one million and fifty million
// characters: painting one main-list row through its delegate, and cutting the details-panel title
// to a label width with ElideWords. Each benchmark builds its input once, outside the timed loop.
// report adds the title length and the peak resident memory as counters. main forces the offscreen
// platform and runs setupApplication on the QApplication before any benchmark runs.
QString Title(qsizetype length)
{
    const QString unit = QStringLiteral("晨光列车在黎明时分驶出小镇 ");
    if (length <= 0)
        return QStringLiteral("晨光列车 第二季");
    // The unit is 14 characters, including the trailing space. For a length of 20, it is repeated
    // 20/14+1 = 2 times (28 characters) and then cut to 20.
    return unit.repeated(length / unit.size() + 1).left(length);
}

void report(benchmark::State& state, qsizetype length)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["title_chars"] = double(length);
    // On Linux, ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_PaintRow(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    auto s = State::create();
    // This builds a one-record catalogue: slot 1 is filled, and ListIndex[1] points the list's
    // only row at it.
    s->at(Field::Id, 1) = Cell(1);
    s->at(Field::Title, 1) = Cell(Title(length));
    s->at(Field::Rating, 1) = Cell(QStringLiteral("★"));
    s->at(Field::Location, 1) = Cell(QStringLiteral("B"));
    s->RecCount = 1;
    s->ListCount = 1;
    s->ListIndex[1] = 1;
    RecordList list(*s, RecordListModel::Kind::Main);
    list.resize(353, 305);
    list.fill(1);
    QImage image(354, RecordList::RowHeight, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = image.rect();
    option.font = list.font();
    option.fontMetrics = QFontMetrics(list.font());
    // The row is painted as selected and enabled.
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    const QModelIndex index = list.model()->index(0, 0);
    for (auto _ : state) {
        QPainter p(&image);
        list.itemDelegate()->paint(&p, option, index);
    }
    report(state, length);
}
BENCHMARK(BM_PaintRow)->Arg(0)->Arg(1'000'000)->Arg(50'000'000)->Unit(benchmark::kMicrosecond);

void BM_ElideTitleLabel(benchmark::State& state)
{
    const qsizetype length = state.range(0);
    // The bracketed title is two characters longer than the requested length.
    const QString text = u'《' + Title(length) + u'》';
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(12);
    f.setBold(true);
    const QFontMetricsF m(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(ElideWords(text, m, 217));
    report(state, length);
}
BENCHMARK(BM_ElideTitleLabel)
    ->Arg(0)
    ->Arg(1'000'000)
    ->Arg(50'000'000)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
