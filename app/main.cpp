#include "app_screen.h"
#include "store/lifecycle.h"
#include "store/state.h"
#include "app_setup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setupApplication(app);

    auto state = State::create();
    AppScreen screen(*state);
    Main(*state, screen);
    return app.exec();
}
