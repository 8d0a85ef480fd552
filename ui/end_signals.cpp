#include "end_signals.h"

#ifdef Q_OS_WIN

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QSemaphore>

#include <memory>
#include <utility>
#include <windows.h>

namespace {

struct Ending
{
    QPointer<QObject> context;
    std::function<void()> finish;
    std::function<void()> ahead;
    bool done = false;

    // Once, on the GUI thread.
    void run()
    {
        if (std::exchange(done, true))
            return;
        finish();
    }
};

Ending* g_ending = nullptr;

// Windows ends the process as soon as WM_ENDSESSION has been answered: the
// work is done before it is. The question before it (WM_QUERYENDSESSION, Qt's
// commitDataRequest) only readies the recovery file: another program may
// still cancel the log-off, and then this one goes on as if nothing happened.
class SessionEndFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "windows_generic_MSG" || !g_ending)
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam)
            g_ending->run();
        return false;
    }
};

// Runs on a thread of its own. For the console's close, log-off and shutdown
// the process ends when this returns, so it waits (up to the five seconds
// Windows gives) for the GUI thread to have finished.
BOOL WINAPI onConsoleEnd(DWORD)
{
    if (!g_ending || !g_ending->context)
        return FALSE;
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        g_ending->context,
        [done] {
            g_ending->run();
            done->release();
        },
        Qt::QueuedConnection);
    done->tryAcquire(1, 4500);
    return TRUE;
}

} // namespace

void WatchEndSignals(QObject* context, std::function<void()> finish, std::function<void()> ahead)
{
    if (g_ending)
        return;
    g_ending = new Ending{context, std::move(finish), std::move(ahead)};
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(
            app, &QGuiApplication::commitDataRequest, context,
            [](QSessionManager&) {
                if (g_ending->ahead && !g_ending->done)
                    g_ending->ahead();
            },
            Qt::DirectConnection);
        static SessionEndFilter filter;
        app->installNativeEventFilter(&filter);
    }
    ::SetConsoleCtrlHandler(onConsoleEnd, TRUE);
}

#else

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a descriptor; the notifier reads the
// other end on the GUI thread.
int g_signalPipe[2] = {-1, -1};

void onEndSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &c, 1);
}

} // namespace

void WatchEndSignals(QObject* context, std::function<void()> finish, std::function<void()>)
{
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [notifier, finish = std::move(finish)] {
                         char c;
                         [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &c, 1);
                         notifier->setEnabled(false);
                         finish();
                     });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

#endif
