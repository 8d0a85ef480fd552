// Renders every window of the real program, in one skin, into a folder:
// the pictures of the README. The clock is fixed, so the skin and the clock
// text are chosen here, not by the hour the tool happens to run at.
//
//   mirelda_screenshots CATALOGUE OUTDIR day|night
//
// Run it on the offscreen platform in a scratch folder; tools/screenshots.sh
// does all of that.
#include "app_screen.h"
#include "app_setup.h"
#include "drawer.h"
#include "find_window.h"
#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lifecycle.h"
#include "lists.h"
#include "record_commands.h"
#include "record_list.h"
#include "skins.h"
#include "state.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// The program's own screen with a clock that stands still.
class FixedClockScreen : public AppScreen
{
public:
    FixedClockScreen(State& state, QDateTime now) : AppScreen(state), m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }

private:
    QDateTime m_now;
};

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool save(QWidget* w, const QString& path)
{
    settle();
    const QImage shot = w->grab().toImage();
    if (shot.isNull() || !shot.save(path, "JPG", 88)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 ||
        (args[3] != QLatin1String("day") && args[3] != QLatin1String("night"))) {
        std::fprintf(stderr, "usage: mirelda_screenshots CATALOGUE OUTDIR day|night\n");
        return 2;
    }
    const QString catalogue = QFileInfo(args[1]).absoluteFilePath();
    const QDir out(QFileInfo(args[2]).absoluteFilePath());
    const QString skin = args[3];
    setupApplication(app);

    // The program reads "Anime.ini" from its current folder: give it a copy,
    // so the sample is never rewritten.
    QTemporaryDir scratch;
    if (!scratch.isValid() ||
        !QFile::copy(catalogue, scratch.filePath(QStringLiteral("Anime.ini"))) ||
        !QDir::setCurrent(scratch.path())) {
        std::fprintf(stderr, "cannot prepare a scratch folder for %s\n", qPrintable(catalogue));
        return 1;
    }

    const QTime at = skin == QLatin1String("day") ? QTime(10, 30, 0) : QTime(20, 15, 0);
    auto state = State::create();
    FixedClockScreen screen(*state, QDateTime(QDate(2026, 12, 13), at));
    screen.setExitHandler([] {});
    screen.setAnswerer([](MsgIcon, MsgButtons, const QString& text, const QString&) {
        std::fprintf(stderr, "unexpected question: %s\n", qPrintable(text));
        return Answer::No;
    });

    bool ok = true;
    const auto name = [&](const char* what) {
        return out.filePath(skin + QLatin1Char('_') + QLatin1String(what) + QStringLiteral(".jpg"));
    };

    Main(*state, screen);
    Form0* splash = screen.splash();
    splash->timer()->stop();
    ok &= save(splash, name("splash"));
    splash->Load();
    settle();

    Form1* main = screen.mainWindow();
    if (!main || state->RecCount == 0) {
        std::fprintf(stderr, "the sample catalogue did not load\n");
        return 1;
    }
    // The clock's first tick comes a second after the window; run it now.
    ClockTick(*state, screen);
    ok &= save(main, name("main_empty"));

    // All records, the drawer open, the first row current.
    main->ACom(5);
    main->ComBoxON();
    while (main->drawer()->openTimer()->isActive())
        main->drawer()->openTick();
    main->animeBox()->setCurrentGridRow(0);
    AnimeBoxMouseDown(*state, screen, 0);
    ok &= save(main, name("main_records"));

    SubBoxMouseDown(*state, screen, 1);
    main->subBox()->setCurrentGridRow(1);
    ok &= save(main, name("waiting_active"));

    Form3_Open(*state, screen);
    ok &= save(screen.findWindow(), name("statistics"));
    Form3_Close(*state, screen);

    AnimeBoxMouseDown(*state, screen, 0);
    EditRecord(*state, screen);
    ok &= save(screen.editor(), name("editor"));
    return ok ? 0 : 1;
}
