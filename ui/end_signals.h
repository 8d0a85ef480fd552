#pragma once

#include <QObject>

#include <functional>

// The ways the program is told to end from outside reach the GUI thread as a
// call of `finish`, in the event loop, instead of ending the process wherever
// it stands. On Linux: SIGTERM, SIGHUP and SIGINT (shutdown, logout, a kill
// from outside, Ctrl+C in the terminal that started the program). On
// Windows: logging off or shutting down (the session's end, which Windows
// ends the process right after), and Ctrl+C, Ctrl+Break or closing the
// console window that started it. `ahead` runs when Windows asks whether the
// session may end, which another program can still cancel: it must leave
// things as they can be ended from, and end nothing.
void WatchEndSignals(QObject* context, std::function<void()> finish,
                     std::function<void()> ahead = {});
