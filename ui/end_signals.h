#pragma once

#include <QObject>

#include <functional>

// SIGTERM, SIGHUP and SIGINT (shutdown, logout, a kill from outside, Ctrl+C
// in the terminal that started the program) reach the GUI thread as a call of
// `finish`, in the event loop, instead of ending the process wherever it
// stands.
void WatchEndSignals(QObject* context, std::function<void()> finish);
