// The whole program on the offscreen platform, in one run.
//
// Start-up: mirelda_probe (the program with a watching event filter) is
// launched afresh in a temporary directory for every sample, in turn with the
// full catalogue, the empty one and one of a window's worth of records (the
// first 20 of the full one); the lines give medians.
//
// In this process: the program's own windows over the full catalogue, each
// command timed from the call to the end of the repaint it causes (the event
// loop runs until it has nothing left to do), with the rows the lists' painter
// drew; the statistics figures; the save into a temporary directory.
//
// A summary after the table sets each figure beside its baseline.

#include "app_screen.h"
#include "app_setup.h"
#include "bench_data.h"
#include "catalogue_file.h"
#include "find_window.h"
#include "form1.h"
#include "lifecycle.h"
#include "null_screens.h"
#include "record_list.h"
#include "statistics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifndef MIRELDA_PROBE_PATH
#define MIRELDA_PROBE_PATH ""
#endif

namespace {

constexpr double FrameMs = 1000.0 / 60.0;

double clockMs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians by figure name, for the summary.
std::map<std::string, double>& results()
{
    static std::map<std::string, double> r;
    return r;
}

const QByteArray& fullBytes()
{
    static const QByteArray bytes = BenchData::fullCatalogueBytes();
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// --- start-up, one process per sample ---

using Sample = std::map<QString, double>;

QString probePath()
{
    const QString built = QStringLiteral(MIRELDA_PROBE_PATH);
    if (!built.isEmpty() && QFile::exists(built))
        return built;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/mirelda_probe");
}

std::optional<Sample> runProbe(const QByteArray& catalogue)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !writeFile(dir.filePath(QStringLiteral("Anime.ini")), catalogue))
        return std::nullopt;
    QProcess probe;
    probe.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const double t0 = clockMs(CLOCK_MONOTONIC);
    env.insert(QStringLiteral("MIRELDA_PROBE_T0"), QString::number(t0, 'f', 3));
    probe.setProcessEnvironment(env);
    probe.start(probePath(), {});
    if (!probe.waitForFinished(30000)) {
        probe.kill();
        probe.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("PROBE "))
            continue;
        Sample s;
        for (const QByteArray& pair : line.mid(6).split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                s[QString::fromLatin1(pair.left(eq))] = pair.mid(eq + 1).toDouble();
        }
        return s;
    }
    return std::nullopt;
}

struct StartRuns
{
    std::vector<Sample> full;
    std::vector<Sample> empty;
    std::vector<Sample> window;
    bool ok = false;
};

constexpr int StartSamples = 15;

// A window's worth of records: the main list shows 16 rows at a time. Against
// it, what the full catalogue costs is what grows with the records; against
// the empty one, also what showing any record at all costs.
constexpr int WindowRecords = 20;

// The catalogues take turns, so that a change of load on the machine reaches
// all alike. The first round only warms the disk cache and the font cache.
const StartRuns& startRuns()
{
    static const StartRuns runs = [] {
        StartRuns r;
        const QByteArray empty = BenchData::emptyCatalogueBytes();
        const QByteArray window = BenchData::fullCatalogueBytes(WindowRecords);
        runProbe(fullBytes());
        runProbe(empty);
        runProbe(window);
        for (int i = 0; i < StartSamples; ++i) {
            const auto f = runProbe(fullBytes());
            const auto e = runProbe(empty);
            const auto w = runProbe(window);
            if (!f || !e || !w)
                return r;
            r.full.push_back(*f);
            r.empty.push_back(*e);
            r.window.push_back(*w);
        }
        r.ok = true;
        return r;
    }();
    return runs;
}

double sampleMedian(const std::vector<Sample>& samples, const QString& key,
                    const QString& from = QString())
{
    std::vector<double> v;
    for (const Sample& s : samples)
        v.push_back(s.at(key) - (from.isEmpty() ? 0.0 : s.at(from)));
    return median(v);
}

enum class StartCatalogue { Full, Empty, Window };

void BM_StartUp(benchmark::State& st, StartCatalogue which)
{
    const StartRuns& runs = startRuns();
    if (!runs.ok) {
        st.SkipWithError("mirelda_probe did not report");
        return;
    }
    const auto& samples = which == StartCatalogue::Full    ? runs.full
                          : which == StartCatalogue::Empty ? runs.empty
                                                           : runs.window;
    const double shown = sampleMedian(samples, "shown");
    for (auto _ : st)
        st.SetIterationTime(shown / 1e3);
    const std::string tag = which == StartCatalogue::Full    ? "full"
                            : which == StartCatalogue::Empty ? "empty"
                                                             : "window";
    const double tick = sampleMedian(samples, "tick");
    const double tickToShown = sampleMedian(samples, "shown", "tick");
    const double peak = sampleMedian(samples, "peak_all_kb") / 1024;
    st.counters["samples"] = double(samples.size());
    st.counters["tick_ms"] = tick;
    st.counters["tick_to_shown_ms"] = tickToShown;
    st.counters["cpu_to_shown_ms"] = sampleMedian(samples, "cpu_shown");
    st.counters["cpu_tick_to_shown_ms"] = sampleMedian(samples, "cpu_shown", "cpu_tick");
    st.counters["first_acom5_cpu_ms"] = sampleMedian(samples, "cpu_first_all");
    st.counters["rows"] = sampleMedian(samples, "rows");
    st.counters["peak_shown_MiB"] = sampleMedian(samples, "peak_shown_kb") / 1024;
    st.counters["peak_MiB"] = peak;
    st.counters["rss_MiB"] = sampleMedian(samples, "rss_all_kb") / 1024;
    st.counters["anon_MiB"] = sampleMedian(samples, "anon_all_kb") / 1024;
    st.counters["first_acom5_ms"] = sampleMedian(samples, "first_all_ms");
    results()["start_shown_" + tag] = shown;
    results()["start_tick_to_shown_" + tag] = tickToShown;
    results()["peak_MiB_" + tag] = peak;
    results()["rss_MiB_" + tag] = sampleMedian(samples, "rss_all_kb") / 1024;
    results()["anon_MiB_" + tag] = sampleMedian(samples, "anon_all_kb") / 1024;
    results()["first_acom5_" + tag] = sampleMedian(samples, "first_all_ms");
    results()["first_acom5_cpu_" + tag] = sampleMedian(samples, "cpu_first_all");
    results()["start_tick_to_shown_cpu_" + tag] = sampleMedian(samples, "cpu_shown", "cpu_tick");
}
BENCHMARK_CAPTURE(BM_StartUp, full, StartCatalogue::Full)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, empty, StartCatalogue::Empty)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartUp, window_20, StartCatalogue::Window)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- the program in this process ---

// The lists' own painter, counting the rows it draws.
class CountingDelegate : public RowDelegate
{
public:
    using RowDelegate::RowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        ++painted;
        RowDelegate::paint(painter, option, index);
    }
    static inline long painted = 0;
};

// Counts every event the application delivers, to tell when it is idle.
class EventCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++events;
        return false;
    }
    long events = 0;
};

class Program
{
public:
    Program()
    {
        if (!m_dir.isValid() ||
            !writeFile(m_dir.filePath(QStringLiteral("Anime.ini")), fullBytes()))
            return;
        qApp->installEventFilter(&m_counter);
        state = State::create();
        state->DataDir = m_dir.path();
        screen = std::make_unique<AppScreen>(*state);
        screen->setExitHandler([] {});
        screen->setAnswerer([this](MsgIcon, MsgButtons, const QString& text, const QString&) {
            m_unexpected = text;
            return Answer::No;
        });
        Main(*state, *screen);
        QElapsedTimer waited;
        waited.start();
        while (!(screen->mainWindow() && screen->mainWindow()->isVisible()) &&
               waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        main = screen->mainWindow();
        if (!main || state->RecCount != State::MaxRecords)
            return;
        for (RecordList* list : {main->animeBox(), main->subBox()})
            list->setItemDelegate(new CountingDelegate(list));
        settle();
        ready = true;
    }
    ~Program()
    {
        qApp->removeEventFilter(&m_counter);
        screen.reset();
        state.reset();
    }

    // Runs the event loop until a pass delivers nothing: the views have laid
    // out and repainted what the command changed, as before the next frame.
    void settle()
    {
        int quiet = 0;
        while (quiet < 2) {
            const long before = m_counter.events;
            QCoreApplication::processEvents();
            quiet = m_counter.events == before ? quiet + 1 : 0;
        }
    }

    QString unexpected() const { return m_unexpected; }

    std::unique_ptr<State> state;
    std::unique_ptr<AppScreen> screen;
    Form1* main = nullptr;
    bool ready = false;

private:
    QTemporaryDir m_dir;
    EventCounter m_counter;
    QString m_unexpected;
};

std::unique_ptr<Program>& programSlot()
{
    static std::unique_ptr<Program> p;
    return p;
}

Program* program(benchmark::State& st)
{
    auto& p = programSlot();
    if (!p)
        p = std::make_unique<Program>();
    if (!p->ready) {
        st.SkipWithError("the program did not reach its main window with the full catalogue");
        return nullptr;
    }
    return p.get();
}

// Wall and CPU time of one timed step; the wall time goes to the table.
class Step
{
public:
    explicit Step(benchmark::State& st) : m_st(st) {}
    template <typename F> void time(F&& f)
    {
        const double wall = clockMs(CLOCK_MONOTONIC);
        const double cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID);
        f();
        const double cpuMs = clockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu;
        const double wallMs = clockMs(CLOCK_MONOTONIC) - wall;
        m_wall.push_back(wallMs);
        m_cpu.push_back(cpuMs);
        m_st.SetIterationTime(wallMs / 1e3);
    }
    void finish(const std::string& name)
    {
        m_st.counters["median_ms"] = median(m_wall);
        m_st.counters["cpu_median_ms"] = median(m_cpu);
        results()[name] = median(m_wall);
        results()[name + "_cpu"] = median(m_cpu);
    }

private:
    benchmark::State& m_st;
    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};

void showAll(Program& p)
{
    if (p.state->ViewMode != View::All) {
        p.main->ACom(5);
        p.settle();
    }
}

void hideAll(Program& p)
{
    if (p.state->ViewMode == View::All) {
        p.main->ACom(5);
        p.settle();
    }
}

// Times `command` to the painted lists after `prepare`, counting painted rows.
template <typename Prepare, typename Command>
void TimeToPaintedLists(benchmark::State& st, Program& p, Step& step, Prepare prepare,
                        Command command)
{
    long painted = 0;
    for (auto _ : st) {
        prepare(p);
        const long before = CountingDelegate::painted;
        step.time([&] {
            command();
            p.settle();
        });
        painted += CountingDelegate::painted - before;
    }
    st.counters["rows"] = p.state->ListCount;
    st.counters["waiting"] = p.state->WaitCount;
    st.counters["rows_painted"] = double(painted) / double(st.iterations());
}

// ACom5 from no view: the drawer's button for all records, to the painted lists.
void BM_ACom5_all(benchmark::State& st)
{
    Program* p = program(st);
    if (!p)
        return;
    Step step(st);
    TimeToPaintedLists(st, *p, step, hideAll, [&] { p->main->ACom(5); });
    step.finish("acom5_all");
}
BENCHMARK(BM_ACom5_all)->UseManualTime()->Unit(benchmark::kMillisecond);

// ACom5 again: the view of all records switched off, the lists emptied.
void BM_ACom5_off(benchmark::State& st)
{
    Program* p = program(st);
    if (!p)
        return;
    Step step(st);
    TimeToPaintedLists(st, *p, step, showAll, [&] { p->main->ACom(5); });
    step.finish("acom5_off");
}
BENCHMARK(BM_ACom5_off)->UseManualTime()->Unit(benchmark::kMillisecond);

// The search window's button with mode 2 (any text field), started from the
// view of all records, to the painted lists.
void BM_FindText(benchmark::State& st, bool everyRecord)
{
    Program* p = program(st);
    if (!p)
        return;
    Form3_Open(*p->state, *p->screen);
    ChooseFindMode(*p->state, *p->screen, 2);
    p->settle();
    const QString text = everyRecord ? BenchData::EveryRecord : BenchData::NoRecord;
    Step step(st);
    TimeToPaintedLists(st, *p, step, showAll,
                       [&] { DoFind(*p->state, *p->screen, text, QStringLiteral("0")); });
    step.finish(everyRecord ? "findtext_all" : "findtext_none");
    Form3_Close(*p->state, *p->screen);
    p->settle();
}
BENCHMARK_CAPTURE(BM_FindText, none, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindText, every_record, true)->UseManualTime()->Unit(benchmark::kMillisecond);

// The figures of the find window, written into its shown labels.
void BM_CountStats(benchmark::State& st)
{
    Program* p = program(st);
    if (!p)
        return;
    Form3_Open(*p->state, *p->screen);
    p->settle();
    Step step(st);
    for (auto _ : st) {
        step.time([&] {
            CountStats(*p->state, *p->screen);
            p->settle();
        });
    }
    step.finish("countstats");
    Form3_Close(*p->state, *p->screen);
    p->settle();
}
BENCHMARK(BM_CountStats)->UseManualTime()->Unit(benchmark::kMillisecond);

// A key pressed and released on a list, as the keyboard delivers it.
void keyOn(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// One keystroke of type to find on the main list of all 5000 records, to the
// painted list and panel. "far": the last 9 of 4999, moving the row from 499
// to 4999; "none": a letter no title begins with, so every title is read.
void BM_TypeToFind(benchmark::State& st, bool far)
{
    Program* p = program(st);
    if (!p)
        return;
    showAll(*p);
    RecordList* list = p->main->animeBox();
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(3600000);
    const QString digits = QStringLiteral("4999");
    Step step(st);
    int row = -1;
    for (auto _ : st) {
        // Any other key ends the typing; then back to the first row. Only
        // the keystrokes are timed.
        keyOn(list, Qt::Key_Up, QString());
        list->setCurrentGridRow(0);
        p->settle();
        if (far) {
            for (QChar d : digits.chopped(1))
                keyOn(list, Qt::Key_0 + (d.unicode() - u'0'), QString(d));
            p->settle();
            step.time([&] {
                keyOn(list, Qt::Key_9, QStringLiteral("9"));
                p->settle();
            });
        } else {
            step.time([&] {
                keyOn(list, Qt::Key_V, QStringLiteral("v"));
                p->settle();
            });
        }
        row = list->currentGridRow();
    }
    keyOn(list, Qt::Key_Up, QString());
    QApplication::setKeyboardInputInterval(interval);
    st.counters["row"] = row;
    st.counters["rows"] = p->state->ListCount;
    step.finish(far ? "typetofind_far" : "typetofind_none");
}
BENCHMARK_CAPTURE(BM_TypeToFind, far, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TypeToFind, none, false)->UseManualTime()->Unit(benchmark::kMillisecond);

// Backup of the previous file and the new catalogue, both through temporary
// files, in the program's own directory (a temporary one).
void BM_SaveDatabase(benchmark::State& st)
{
    Program* p = program(st);
    if (!p)
        return;
    NullScreens screen;
    Step step(st);
    for (auto _ : st)
        step.time([&] { SaveDatabase(*p->state, screen); });
    if (!screen.failed.isEmpty()) {
        st.SkipWithError("the save failed");
        return;
    }
    const qint64 bytes = QFile(CataloguePath(p->state->DataDir)).size();
    st.counters["file_MB"] = double(bytes) / 1e6;
    st.SetBytesProcessed(st.iterations() * bytes);
    step.finish("save");
}
BENCHMARK(BM_SaveDatabase)->UseManualTime()->Unit(benchmark::kMillisecond);

void printSummary()
{
    const auto& r = results();
    auto has = [&](const char* k) { return r.count(k) != 0; };
    std::printf("\nAgainst the baselines of this run (medians):\n");
    if (has("start_shown_full") && has("start_shown_empty")) {
        std::printf("  start-up to the main window shown, full/empty:   %7.1f / %7.1f ms = %.2fx"
                    " (goal <= 1.10x)\n",
                    r.at("start_shown_full"), r.at("start_shown_empty"),
                    r.at("start_shown_full") / r.at("start_shown_empty"));
        std::printf("  splash tick to main window shown, full/empty:    %7.1f / %7.1f ms = %.2fx"
                    " (goal: full <= 150 ms, %.2fx of it)\n",
                    r.at("start_tick_to_shown_full"), r.at("start_tick_to_shown_empty"),
                    r.at("start_tick_to_shown_full") / r.at("start_tick_to_shown_empty"),
                    r.at("start_tick_to_shown_full") / 150.0);
        std::printf("    the same in CPU time of the program:           %7.1f / %7.1f ms = %.2fx\n",
                    r.at("start_tick_to_shown_cpu_full"), r.at("start_tick_to_shown_cpu_empty"),
                    r.at("start_tick_to_shown_cpu_full") / r.at("start_tick_to_shown_cpu_empty"));
        std::printf("  peak resident memory, full/empty:                %7.1f / %7.1f MiB = %.2fx"
                    " (goal <= 1.25x)\n",
                    r.at("peak_MiB_full"), r.at("peak_MiB_empty"),
                    r.at("peak_MiB_full") / r.at("peak_MiB_empty"));
        if (has("peak_MiB_window")) {
            std::printf(
                "  start-up, full/%d records:                       %7.1f / %7.1f ms = %.2fx\n",
                WindowRecords, r.at("start_shown_full"), r.at("start_shown_window"),
                r.at("start_shown_full") / r.at("start_shown_window"));
            std::printf(
                "  peak resident memory, full/%d records:           %7.1f / %7.1f MiB = %.2fx\n",
                WindowRecords, r.at("peak_MiB_full"), r.at("peak_MiB_window"),
                r.at("peak_MiB_full") / r.at("peak_MiB_window"));
            std::printf(
                "  of it anonymous, full/%d records:                %7.1f / %7.1f MiB = %.2fx\n",
                WindowRecords, r.at("anon_MiB_full"), r.at("anon_MiB_window"),
                r.at("anon_MiB_full") / r.at("anon_MiB_window"));
        }
        std::printf(
            "  resident memory at the end, full/empty:          %7.1f / %7.1f MiB = %.2fx\n",
            r.at("rss_MiB_full"), r.at("rss_MiB_empty"),
            r.at("rss_MiB_full") / r.at("rss_MiB_empty"));
        std::printf(
            "  of it anonymous (not file pages), full/empty:    %7.1f / %7.1f MiB = %.2fx\n",
            r.at("anon_MiB_full"), r.at("anon_MiB_empty"),
            r.at("anon_MiB_full") / r.at("anon_MiB_empty"));
        std::printf("  first ACom5 after start-up, full:                %7.2f ms (CPU %.2f) = %.2fx"
                    " of a 60 Hz frame\n",
                    r.at("first_acom5_full"), r.at("first_acom5_cpu_full"),
                    r.at("first_acom5_full") / FrameMs);
    }
    const char* frames[][2] = {{"acom5_all", "ACom5, all records"},
                               {"acom5_off", "ACom5, view switched off"},
                               {"findtext_none", "FindText, no match"},
                               {"findtext_all", "FindText, every record"},
                               {"countstats", "CountStats"},
                               {"typetofind_far", "type to find, a keystroke moving the row"},
                               {"typetofind_none", "type to find, a keystroke finding nothing"}};
    for (const auto& f : frames) {
        if (has(f[0]))
            std::printf("  %-46s %7.2f ms (CPU %.2f) = %.2fx of a 60 Hz frame\n", f[1], r.at(f[0]),
                        r.at(std::string(f[0]) + "_cpu"), r.at(f[0]) / FrameMs);
    }
    if (has("save"))
        std::printf("  %-46s %7.2f ms (CPU %.2f) = %.2fx of 100 ms\n", "SaveDatabase", r.at("save"),
                    r.at("save_cpu"), r.at("save") / 100.0);
    std::fflush(stdout);
}

QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform cannot raise windows and says so each time.
void quietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previousHandler = qInstallMessageHandler(quietRaise);
    QApplication app(argc, argv);
    setupApplication(app);
    // For profiling the program by hand: the full catalogue, and nothing else.
    if (argc == 3 && std::string(argv[1]) == "--write-catalogue") {
        const QString path =
            QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("Anime.ini"));
        return writeFile(path, fullBytes()) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (programSlot() && !programSlot()->unexpected().isEmpty())
        std::printf("unexpected message box: %s\n", qPrintable(programSlot()->unexpected()));
    programSlot().reset();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
