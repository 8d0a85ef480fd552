#include "/tmp/st/mark.h"
#include "app_screen.h"
#include "app_setup.h"
#include "command_line.h"
#include "end_signals.h"
#include "lifecycle.h"
#include "state.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    // With arguments the program is a command-line tool: no display, no window.
    if (argc > 1)
        return RunCommandLine(argc, argv);

    MARK("main");
    QApplication app(argc, argv);
    MARK("qapp");
    setupApplication(app);
    MARK("setup");

    auto state = State::create();
    MARK("state");
    state->DataDir = QDir::currentPath();
    AppScreen screen(*state);
    MARK("screen");
    WatchEndSignals(&screen, [&screen] {
        screen.recovery().finishNow();
        screen.endProgram();
    });
    MARK("signals");
    Main(*state, screen);
    MARK("Main");
    // Another program has the catalogue: ended before the event loop began.
    if (screen.ended())
        return 0;
    return app.exec();
}
