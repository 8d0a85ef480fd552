// The whole program in one run, on the offscreen platform unless
// QT_QPA_PLATFORM names another (xcb under Xvfb).
//
// Start-up (bench_app_startup.cpp): the program launched afresh for every
// sample beside the floor, an empty Qt window.
//
// In this process: the program's own windows over the full catalogue, each
// command timed from the call to the end of the repaint it causes (the event
// loop runs until it has nothing left to do), with the rows the lists' painter
// drew; the statistics figures; the save into a temporary directory.
//
// A summary after the table sets each figure beside its baseline.

#include "app_screen.h"
#include "app_setup.h"
#include "bench_app_shared.h"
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace BenchApp;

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
    std::printf("\nIn this process, against a 60 Hz frame (medians):\n");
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
    // The start-up's own options, taken out before the library sees the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--startup-rounds=")))
            startUpOptions().rounds = std::max(1, arg.section(u'=', 1).toInt());
        else if (arg.startsWith(QLatin1String("--baseline-probe=")))
            startUpOptions().baselineProbe = arg.section(u'=', 1);
        else if (arg.startsWith(QLatin1String("--startup-catalogue=")))
            startUpOptions().catalogue = arg.section(u'=', 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (programSlot() && !programSlot()->unexpected().isEmpty())
        std::printf("unexpected message box: %s\n", qPrintable(programSlot()->unexpected()));
    programSlot().reset();
    printStartUpSummary();
    printSummary();
    benchmark::Shutdown();
    return 0;
}
