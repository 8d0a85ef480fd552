#include "app_screen.h"
#include "lifecycle.h"
#include "state.h"
#include "app_setup.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setupApplication(app);

    auto state = State::create();
    state->DataDir = QDir::currentPath();
    AppScreen screen(*state);
    Main(*state, screen);
    return app.exec();
}
