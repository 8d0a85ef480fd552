#pragma once

#include <QObject>

#include <functional>

// The ways the program is told to end from outside reach the GUI thread as a
// call of `finish`, in the event loop, instead of ending the process wherever
// it stands. On Linux: SIGTERM, SIGHUP and SIGINT (shutdown, logout, a kill
// from outside, Ctrl+C in the terminal that started the program). On
// Windows: logging off or shutting down (the session's end, which Windows
// ends the process right after), and Ctrl+C, Ctrl+Break or closing the
// console window that started it.
void WatchEndSignals(QObject* context, std::function<void()> finish);
