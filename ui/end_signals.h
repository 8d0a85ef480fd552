#pragma once

#include <QObject>

#include <functional>

// SIGTERM and SIGHUP (shutdown, logout, a kill from outside) reach the GUI
// thread as a call of `finish`, in the event loop, instead of ending the
// process wherever it stands.
void WatchEndSignals(QObject* context, std::function<void()> finish);
