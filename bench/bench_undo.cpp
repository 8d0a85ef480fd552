// Undo and redo over the whole-program bench's catalogue (5000 records,
// bench_data.h), loaded as the program loads it.
//
// Time: a delete of the first record (every other record moves) and an edit
// of a synopsis, each undone and redone, with the refresh every command ends
// with; beside them the command itself and the refresh alone. Once in the
// core with screens that draw nothing, once in the real main window on the
// offscreen platform, timed to the end of the repaint.
//
// Memory, printed after the table: 1000 steps, edits and deletes in turn,
// as the history counts them and as the heap sees them (glibc's mallinfo2:
// bytes in use with the history, and after it is cleared).

#include "app_screen.h"
#include "app_setup.h"
#include "bench_data.h"
#include "editor.h"
#include "form1.h"
#include "lists.h"
#include "null_screens.h"
#include "record_commands.h"
#include "undo.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr int EditedSlot = 2500;

const QByteArray& fullBytes()
{
    static const QByteArray bytes = BenchData::fullCatalogueBytes();
    return bytes;
}

std::unique_ptr<State> loaded()
{
    auto s = State::create();
    Catalogue::parseCatalogue(fullBytes(), *s);
    return s;
}

// The table in the view of all records, row `row` current.
void showAll(State& s, MainWindowScreen& screen, int row)
{
    s.ViewMode = View::All;
    s.ListRow = row;
    RefreshList(s, screen);
}

void deleteFirst(State& s, const Screens& yes)
{
    s.ListRow = 1;
    DeleteRecord(s, yes);
}

// The editor stores slot EditedSlot with a new synopsis.
void editSynopsis(State& s, const Screens& screen, const QString& synopsis)
{
    s.EditFlag = 1;
    s.EditRec = EditedSlot;
    EditorFields f;
    DataLoad(s, f);
    f.data7 = synopsis;
    EditorSave(s, screen, f);
}

QString newSynopsis()
{
    BenchData::Rng rng;
    return BenchData::words(rng, BenchData::hanziPool(), 470);
}

// --- the core, nothing drawn ---

struct Core
{
    std::unique_ptr<State> s = loaded();
    NullScreens yes{Answer::Yes};
    Core() { showAll(*s, yes, 1); }
};

Core& core()
{
    static Core c;
    return c;
}

void BM_Core_RefreshList(benchmark::State& st)
{
    Core& c = core();
    for (auto _ : st)
        RefreshList(*c.s, c.yes);
}
BENCHMARK(BM_Core_RefreshList)->Unit(benchmark::kMillisecond);

// kind: 0 the command, 1 its undo, 2 its redo; the other two run untimed.
// Ends with the table as it began and no step kept.
template <typename Command>
void timeStep(benchmark::State& st, int kind, State& s, const Screens& screen, Command command)
{
    if (kind != 0)
        command();
    for (auto _ : st) {
        if (kind == 0) {
            command();
            st.PauseTiming();
            Undo(s, screen);
            st.ResumeTiming();
        } else if (kind == 1) {
            Undo(s, screen);
            st.PauseTiming();
            Redo(s, screen);
            st.ResumeTiming();
        } else {
            st.PauseTiming();
            Undo(s, screen);
            st.ResumeTiming();
            Redo(s, screen);
        }
    }
    if (s.History.canUndo())
        Undo(s, screen);
    s.History.clear();
}

void BM_Core_Delete(benchmark::State& st, int kind)
{
    Core& c = core();
    State& s = *c.s;
    timeStep(st, kind, s, c.yes, [&] { deleteFirst(s, c.yes); });
    st.counters["records"] = s.RecCount;
}
BENCHMARK_CAPTURE(BM_Core_Delete, command, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Core_Delete, undo, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Core_Delete, redo, 2)->Unit(benchmark::kMillisecond);

void BM_Core_Edit(benchmark::State& st, int kind)
{
    Core& c = core();
    State& s = *c.s;
    const QString synopsis = newSynopsis();
    timeStep(st, kind, s, c.yes, [&] { editSynopsis(s, c.yes, synopsis); });
}
BENCHMARK_CAPTURE(BM_Core_Edit, command, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Core_Edit, undo, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Core_Edit, redo, 2)->Unit(benchmark::kMillisecond);

// --- the main window, to the painted lists ---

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

struct Window
{
    std::unique_ptr<State> s = loaded();
    std::unique_ptr<AppScreen> screen;
    EventCounter counter;

    Window()
    {
        qApp->installEventFilter(&counter);
        screen = std::make_unique<AppScreen>(*s);
        screen->setExitHandler([] {});
        screen->setAnswerer(
            [](MsgIcon, MsgButtons, const QString&, const QString&) { return Answer::Yes; });
        screen->createHiddenWindows();
        screen->showMain();
        screen->mainWindow()->ACom(5);
        settle();
    }
    ~Window() { qApp->removeEventFilter(&counter); }

    // Until a pass of the event loop delivers nothing: laid out and painted.
    void settle()
    {
        int quiet = 0;
        while (quiet < 2) {
            const long before = counter.events;
            QCoreApplication::processEvents();
            quiet = counter.events == before ? quiet + 1 : 0;
        }
    }
};

std::unique_ptr<Window>& window()
{
    static std::unique_ptr<Window> w;
    if (!w)
        w = std::make_unique<Window>();
    return w;
}

// Times f() to the painted window.
template <typename F> void timed(benchmark::State& st, Window& w, F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    w.settle();
    st.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
}

void BM_Window_RefreshList(benchmark::State& st)
{
    Window& w = *window();
    for (auto _ : st)
        timed(st, w, [&] { RefreshList(*w.s, *w.screen); });
}
BENCHMARK(BM_Window_RefreshList)->UseManualTime()->Unit(benchmark::kMillisecond);

// kind as in the core; `edit` for the synopsis, else the delete.
void BM_Window(benchmark::State& st, bool edit, int kind)
{
    Window& w = *window();
    State& s = *w.s;
    const Screens screen = *w.screen;
    const QString synopsis = newSynopsis();
    auto command = [&] {
        if (edit)
            editSynopsis(s, screen, synopsis);
        else
            deleteFirst(s, screen);
    };
    if (kind != 0) {
        command();
        w.settle();
    }
    for (auto _ : st) {
        if (kind == 0) {
            timed(st, w, command);
            Undo(s, screen);
        } else if (kind == 1) {
            timed(st, w, [&] { Undo(s, screen); });
            Redo(s, screen);
        } else {
            Undo(s, screen);
            w.settle();
            timed(st, w, [&] { Redo(s, screen); });
        }
        w.settle();
    }
    if (s.History.canUndo())
        Undo(s, screen);
    s.History.clear();
    w.settle();
}
BENCHMARK_CAPTURE(BM_Window, delete_command, false, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, delete_undo, false, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, delete_redo, false, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, edit_command, true, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, edit_undo, true, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Window, edit_redo, true, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- memory of 1000 steps ---

double heapMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// 1000 steps on a table, edits of a random record's synopsis and deletes of
// a random record in turn.
void memoryOf1000Steps(const char* what, bool asLoaded)
{
    const double empty = heapMiB();
    auto s = asLoaded ? loaded() : BenchData::fullCatalogue();
    const double withTable = heapMiB();
    NullScreens yes(Answer::Yes);
    showAll(*s, yes, 1);
    BenchData::Rng rng;
    const QString pool = BenchData::hanziPool();
    for (int i = 0; i < TableHistory::MaxSteps; ++i) {
        s->ListRow = 1 + rng.below(s->ListCount);
        if (i % 2 == 0) {
            s->EditFlag = 1;
            s->EditRec = CurrentListSlot(*s);
            EditorFields f;
            DataLoad(*s, f);
            f.data7 = BenchData::words(rng, pool, 420 + rng.below(81));
            EditorSave(*s, yes, f);
        } else {
            DeleteRecord(*s, yes);
        }
    }
    const int steps = s->History.undoCount();
    const double counted = double(s->History.bytes()) / (1024.0 * 1024.0);
    const double withHistory = heapMiB();
    s->History.clear();
    const double cleared = heapMiB();
    std::printf("%s: catalogue %.1f MiB of heap; %d steps, %d records left\n"
                "  history's own count %.2f MiB (every text in full)\n"
                "  heap with the history %.2f MiB, after clearing it %.2f MiB: "
                "the history holds %.2f MiB\n",
                what, withTable - empty, steps, s->RecCount, counted, withHistory - empty,
                cleared - empty, withHistory - cleared);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    window().reset();
    std::printf("\nMemory of %d steps at %d records:\n", TableHistory::MaxSteps, State::MaxRecords);
    memoryOf1000Steps("loaded (texts in one block, as the program loads them)", true);
    memoryOf1000Steps("generated (every text its own allocation)", false);
    benchmark::Shutdown();
    return 0;
}
