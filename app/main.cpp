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

    QApplication app(argc, argv);
    setupApplication(app);

    auto state = State::create();
    state->DataDir = QDir::currentPath();
    AppScreen screen(*state);
    WatchEndSignals(&screen, [&screen] {
        screen.recovery().finishNow();
        screen.endProgram();
    });
    Main(*state, screen);
    // Another program has the catalogue: ended before the event loop began.
    if (screen.ended())
        return 0;
    return app.exec();
}
