// The floor of the start-up figures: an empty QWidget of the splash window's
// size shown, built like the program (same build type, launched the same way,
// on the same platform). Its first finished frame is timed as the program's
// probe times the splash window's.

#include "probe_clock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

using ProbeClock::nowMs;

const double g_loaded = nowMs();

class FloorWatch : public QObject
{
public:
    explicit FloorWatch(QWidget* window) : m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_window && m_paint < 0) {
            m_paint = nowMs();
            // Runs once the frame is painted and flushed.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }
    double app = -1;

private:
    void report() const
    {
        const double t0 = ProbeClock::launchMs();
        ProbeClock::Report r;
        r.add("loaded", g_loaded - t0);
        r.add("app", app - t0);
        r.add("paint", m_paint - t0);
        r.add("window", nowMs() - t0);
        r.add("cpu_window", ProbeClock::usage().cpuMs);
        r.printAndExit();
    }

    QWidget* m_window;
    double m_paint = -1;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const double built = nowMs();
    QWidget window;
    FloorWatch watch(&window);
    watch.app = built;
    app.installEventFilter(&watch);
    window.resize(500, 300);
    window.show();
    return app.exec();
}
