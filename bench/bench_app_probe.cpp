// Start-up probe, linked with the program's own main() into mirelda_probe.
// An application event filter watches the unchanged program: the splash
// window's timer tick, the main window's first finished frame, then the view
// of all records. It prints the times since the parent launched it and the
// memory figures on one line, and ends the process.

#include "form0.h"
#include "form1.h"
#include "record_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double clockMs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double nowMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

// Shared libraries are mapped and their initialisers have run by now.
const double g_loaded = nowMs();

// The parent's monotonic clock when it launched us; without it, the kernel's
// start time of this process (10 ms grain, on the boot clock).
double launchMs()
{
    if (const char* t0 = std::getenv("MIRELDA_PROBE_T0"))
        return std::strtod(t0, nullptr);
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return g_loaded;
    const QByteArray line = stat.readAll();
    // Field 22; the fields after the command name start at field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return g_loaded;
    const double startBoot = fields[19].toDouble() * 1e3 / double(sysconf(_SC_CLK_TCK));
    return nowMs() - (clockMs(CLOCK_BOOTTIME) - startBoot);
}

// Resident memory now, whole and in its anonymous and file-backed parts.
struct Resident
{
    long all = -1;
    long anon = -1;
    long file = -1;
};

Resident resident()
{
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    const auto kb = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            r.all = kb(line);
        else if (line.startsWith("RssAnon:"))
            r.anon = kb(line);
        else if (line.startsWith("RssFile:"))
            r.file = kb(line);
    }
    return r;
}

struct Usage
{
    long peakKb = 0;
    Resident rss;
    double cpuMs = 0;
};

Usage usage()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    Usage u;
    u.peakKb = ru.ru_maxrss;
    u.rss = resident();
    u.cpuMs = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
              double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    return u;
}

class Probe : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++m_events;
        switch (event->type()) {
        case QEvent::Show:
            if (!m_splashTimer) {
                if (auto* splash = qobject_cast<Form0*>(watched)) {
                    m_splashShown = nowMs();
                    m_splashTimer = splash->timer();
                }
            }
            break;
        case QEvent::Timer:
            if (m_tick < 0 && m_splashTimer && watched == m_splashTimer) {
                m_tick = nowMs();
                m_cpuTick = usage().cpuMs;
            }
            break;
        case QEvent::Paint:
            if (m_paint < 0 && watched->objectName() == QLatin1String("Form1")) {
                m_paint = nowMs();
                m_main = qobject_cast<Form1*>(watched);
                // Runs once the whole window is painted and flushed.
                QTimer::singleShot(0, this, [this] { mainShown(); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void mainShown()
    {
        m_shown = nowMs();
        m_atShown = usage();
        if (!m_main) {
            report(-1, 0, m_atShown);
            return;
        }
        // The view of all records, as a user's first click would ask for it,
        // up to its painted lists: until a pass of the event loop delivers
        // nothing twice running. No hand clicks within 200 ms of a window
        // appearing; the program may use that time.
        QTimer::singleShot(200, this, [this] { firstView(); });
    }

    void firstView()
    {
        const Usage atClick = usage();
        const double before = nowMs();
        m_main->ACom(5);
        for (int quiet = 0; quiet < 2;) {
            const long events = m_events;
            QCoreApplication::processEvents();
            quiet = m_events == events ? quiet + 1 : 0;
        }
        const double all = nowMs();
        m_firstAll = all - before;
        m_cpuFirstAll = usage().cpuMs - atClick.cpuMs;
        const Usage atAll = usage();
        report(all, m_main->animeBox()->recordModel()->rowCount(), atAll);
    }

    void report(double all, int rows, const Usage& atAll)
    {
        const double t0 = launchMs();
        std::printf("PROBE loaded=%.3f splash=%.3f tick=%.3f paint=%.3f shown=%.3f all=%.3f "
                    "cpu_shown=%.3f peak_shown_kb=%ld rss_shown_kb=%ld peak_all_kb=%ld "
                    "rss_all_kb=%ld anon_all_kb=%ld file_all_kb=%ld rows=%d first_all_ms=%.3f "
                    "cpu_tick=%.3f cpu_first_all=%.3f\n",
                    g_loaded - t0, m_splashShown - t0, m_tick - t0, m_paint - t0, m_shown - t0,
                    all < 0 ? -1.0 : all - t0, m_atShown.cpuMs, m_atShown.peakKb, m_atShown.rss.all,
                    atAll.peakKb, atAll.rss.all, atAll.rss.anon, atAll.rss.file, rows, m_firstAll,
                    m_cpuTick, m_cpuFirstAll);
        std::fflush(stdout);
        std::_Exit(0);
    }

    QPointer<QTimer> m_splashTimer;
    QPointer<Form1> m_main;
    double m_splashShown = -1;
    double m_tick = -1;
    double m_paint = -1;
    double m_shown = -1;
    double m_firstAll = -1;
    double m_cpuTick = -1;
    double m_cpuFirstAll = -1;
    long m_events = 0;
    Usage m_atShown;
};

void installProbe()
{
    QCoreApplication::instance()->installEventFilter(new Probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
