// Start-up probe, linked with the program's own main() into mirelda_probe.
// An application event filter watches the unchanged program and notes when
// each step of its start first shows in the events it delivers:
//
//   app          QApplication built (its start-up functions run)
//   translations Qt's Chinese texts installed
//   fonts        the interface fonts set
//   splash_built the splash window built, its picture loaded
//   splash_paint / splash_on_screen  its first frame painted / flushed
//   tick         the splash window's timer tick
//   form3 form2 form1  each window's construction begins
//   skin         the skin reaches the find window's text boxes (their third
//                palette change: two are the window's own while it is built)
//   main_show    the main window's show event
//   paint / shown  the main window's first frame painted / flushed
//
// Then, as a user's first clicks would come, each no sooner than 200 ms after
// the last: the view of all records, the editor opened on its first record,
// the statistics window; each timed from the call to its painted window and
// an idle event loop. It prints the times since the parent launched it and
// the memory figures on one line, and ends the process.

#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "probe_clock.h"
#include "record_list.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <map>
#include <string>

namespace {

using ProbeClock::nowMs;
using ProbeClock::Usage;
using ProbeClock::usage;

// Shared libraries are mapped and their initialisers have run by now.
const double g_loaded = nowMs();

template <typename W> W* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w))
            return found;
    return nullptr;
}

class Probe : public QObject
{
public:
    Probe() { mark("app"); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++m_events;
        if (watched == m_paintTarget && event->type() == QEvent::Paint)
            m_targetPainted = true;
        if (watched == qApp) {
            if (event->type() == QEvent::LanguageChange)
                mark("translations");
            else if (event->type() == QEvent::ApplicationFontChange)
                mark("fonts");
            return false;
        }
        // Before a window's own constructor runs its class is still QWidget's.
        const char* cls = watched->metaObject()->className();
        if (std::strcmp(cls, "Form0") == 0)
            splashEvent(static_cast<Form0*>(watched), event);
        else if (std::strcmp(cls, "Form1") == 0)
            mainEvent(static_cast<Form1*>(watched), event);
        else if (std::strcmp(cls, "Form2") == 0)
            mark("form2");
        else if (std::strcmp(cls, "Form3") == 0)
            mark("form3");
        else if (event->type() == QEvent::PaletteChange &&
                 watched->objectName() == QLatin1String("FindMsg") && ++m_findMsgPalettes == 3)
            mark("skin");
        else if (event->type() == QEvent::Timer && watched == m_splashTimer && mark("tick"))
            m_cpuTick = usage().cpuMs;
        return false;
    }

private:
    // Notes the first time only; true when this was it.
    bool mark(const std::string& name) { return m_marks.emplace(name, nowMs()).second; }

    void splashEvent(Form0* splash, QEvent* event)
    {
        mark("splash_built");
        if (!m_splashTimer)
            m_splashTimer = splash->timer();
        if (event->type() == QEvent::Paint && mark("splash_paint"))
            QTimer::singleShot(0, this, [this] { mark("splash_on_screen"); });
    }

    void mainEvent(Form1* main, QEvent* event)
    {
        mark("form1");
        if (event->type() == QEvent::Show)
            mark("main_show");
        // A window drawn while hidden (into an image) is not on the screen.
        if (event->type() == QEvent::Paint && main->isVisible() && mark("paint")) {
            m_main = main;
            // Runs once the whole window is painted and flushed.
            QTimer::singleShot(0, this, [this] { mainShown(); });
        }
    }

    void mainShown()
    {
        mark("shown");
        m_atShown = usage();
        if (!m_main) {
            report();
            return;
        }
        // No hand clicks within 200 ms of a window appearing; the program may
        // use that time.
        QTimer::singleShot(200, this, [this] { firstView(); });
    }

    // Runs `command` and the event loop until `target` has painted and a
    // pass of the loop delivers nothing twice running. Wall and CPU ms.
    template <typename F> std::pair<double, double> timeToPainted(QWidget* target, F command)
    {
        m_paintTarget = target;
        m_targetPainted = false;
        const double cpu = usage().cpuMs;
        const double before = nowMs();
        command();
        // Wakes the loop should the platform never paint the target.
        QTimer guard;
        guard.start(50);
        QElapsedTimer waited;
        waited.start();
        for (int quiet = 0; quiet < 2 && waited.elapsed() < 5000;) {
            const long events = m_events;
            QCoreApplication::processEvents(m_targetPainted ? QEventLoop::AllEvents
                                                            : QEventLoop::WaitForMoreEvents);
            quiet = m_targetPainted && m_events == events ? quiet + 1 : 0;
        }
        const double wall = nowMs() - before;
        m_paintTarget = nullptr;
        return {m_targetPainted ? wall : -1.0, usage().cpuMs - cpu};
    }

    void firstView()
    {
        const auto [wall, cpu] =
            timeToPainted(m_main->animeBox()->viewport(), [this] { m_main->ACom(5); });
        m_firstAll = wall;
        m_cpuFirstAll = cpu;
        m_atAll = usage();
        m_rows = m_main->animeBox()->recordModel()->rowCount();
        QTimer::singleShot(200, this, [this] { firstEditor(); });
    }

    QAction* menuItem(const char* name) const
    {
        return m_main ? m_main->menuCom()->findChild<QAction*>(QLatin1String(name)) : nullptr;
    }

    // "编辑" on the current record, the first of all records.
    void firstEditor()
    {
        Form2* editor = topLevel<Form2>();
        QAction* edit = menuItem("MenuCom2");
        if (editor && edit) {
            const auto [wall, cpu] = timeToPainted(editor, [edit] { edit->trigger(); });
            m_firstEditor = wall;
            m_cpuFirstEditor = cpu;
            editor->Form2_Close();
        }
        QTimer::singleShot(200, this, [this] { firstStatistics(); });
    }

    // "统计查询": the statistics counted into a window shown for the first time.
    void firstStatistics()
    {
        Form3* find = topLevel<Form3>();
        QAction* open = menuItem("MenuCom7");
        if (find && open) {
            const auto [wall, cpu] = timeToPainted(find, [open] { open->trigger(); });
            m_firstStats = wall;
            m_cpuFirstStats = cpu;
        }
        report();
    }

    void report()
    {
        const double t0 = ProbeClock::launchMs();
        ProbeClock::Report r;
        r.add("loaded", g_loaded - t0);
        for (const auto& [name, at] : m_marks)
            r.add(name, at - t0);
        r.add("cpu_shown", m_atShown.cpuMs);
        r.add("cpu_tick", m_cpuTick);
        r.add("peak_shown_kb", double(m_atShown.peakKb));
        r.add("rss_shown_kb", double(m_atShown.rss.all));
        r.add("peak_all_kb", double(m_atAll.peakKb));
        r.add("rss_all_kb", double(m_atAll.rss.all));
        r.add("anon_all_kb", double(m_atAll.rss.anon));
        r.add("file_all_kb", double(m_atAll.rss.file));
        r.add("rows", m_rows);
        r.add("first_all_ms", m_firstAll);
        r.add("cpu_first_all", m_cpuFirstAll);
        r.add("first_editor_ms", m_firstEditor);
        r.add("cpu_first_editor", m_cpuFirstEditor);
        r.add("first_stats_ms", m_firstStats);
        r.add("cpu_first_stats", m_cpuFirstStats);
        r.printAndExit();
    }

    std::map<std::string, double> m_marks;
    QPointer<QTimer> m_splashTimer;
    QPointer<Form1> m_main;
    QObject* m_paintTarget = nullptr;
    bool m_targetPainted = false;
    int m_findMsgPalettes = 0;
    long m_events = 0;
    int m_rows = 0;
    double m_cpuTick = -1;
    double m_firstAll = -1;
    double m_cpuFirstAll = -1;
    double m_firstEditor = -1;
    double m_cpuFirstEditor = -1;
    double m_firstStats = -1;
    double m_cpuFirstStats = -1;
    Usage m_atShown;
    Usage m_atAll;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
