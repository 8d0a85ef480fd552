#include "app_screen.h"
#include "app_setup.h"
#include "catalogue_lock.h"
#include "command_line.h"
#include "console.h"
#include "end_signals.h"
#include "lifecycle.h"
#include "state.h"

#include <QApplication>
#include <QDir>

#include <memory>
#include <utility>

int main(int argc, char* argv[])
{
    // With arguments the program is a command-line tool: no display, no window.
    if (argc > 1) {
        Console::attach();
        return RunCommandLine(argc, argv);
    }

    // The lock's sync to the disk runs while the interface starts.
    auto lockAhead = std::make_unique<CatalogueLockAhead>(QDir::currentPath());
    QApplication app(argc, argv);
    setupApplication(app);

    auto state = State::create();
    state->DataDir = QDir::currentPath();
    AppScreen screen(*state);
    screen.recovery().lockAhead(std::move(lockAhead));
    WatchEndSignals(
        &screen,
        [&screen] {
            screen.recovery().finishNow();
            screen.endProgram();
        },
        [&screen] { screen.recovery().writeNow(); });
    Main(*state, screen);
    // Another program has the catalogue: ended before the event loop began.
    if (screen.ended())
        return 0;
    return app.exec();
}
