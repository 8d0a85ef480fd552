#include "app_screen.h"
#include "app_setup.h"
#include "command_line.h"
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
    Main(*state, screen);
    return app.exec();
}
