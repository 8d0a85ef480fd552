// The program as app/main.cpp starts it, driven through its standard input
// by tests that need a whole process (a kill, a restart, a second start):
//   add <title>    stores a new record through the editor's store command
//   answer yes|no|ok   clicks that button of the open message box
//   save           saves and ends, as Yes to the exit question does
//   key <keys>     presses the keys ("Ctrl+Z") in the active main window
//   close          closes the main window, which asks whether to save
// It prints "box <title>" when a message box shows and "ready" once the main
// window is up.
#include "app_screen.h"
#include "app_setup.h"
#include "editor.h"
#include "end_signals.h"
#include "form1.h"
#include "lifecycle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class BoxWatch : public QObject
{
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(o))
                say(QStringLiteral("box ") + box->windowTitle());
        return false;
    }
};

void answer(const QString& which)
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    const QMessageBox::StandardButton b = which == QLatin1String("yes")  ? QMessageBox::Yes
                                          : which == QLatin1String("no") ? QMessageBox::No
                                                                         : QMessageBox::Ok;
    if (QAbstractButton* button = box->button(b))
        button->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    setupApplication(app);
    BoxWatch watch;
    app.installEventFilter(&watch);

    auto state = State::create();
    state->DataDir = QDir::currentPath();
    AppScreen screen(*state);
    WatchEndSignals(&screen, [&screen] {
        screen.recovery().finishNow();
        screen.endProgram();
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &screen, [&] {
        char buf[256];
        const auto n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buf, n);
        for (qsizetype at; (at = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromUtf8(pending.left(at)).trimmed();
            pending.remove(0, at + 1);
            const QString word = line.section(u' ', 0, 0);
            const QString rest = line.section(u' ', 1);
            if (word == QLatin1String("answer")) {
                answer(rest);
            } else if (word == QLatin1String("add")) {
                EditorFields f;
                DataClear(f);
                f.data1 = rest;
                state->EditFlag = 0;
                EditorSave(*state, screen, f);
                say(QStringLiteral("added"));
            } else if (word == QLatin1String("save")) {
                SaveDatabase(*state, screen);
            } else if (word == QLatin1String("key")) {
                Form1* w = screen.mainWindow();
                w->activateWindow();
                if (QTest::qWaitForWindowActive(w))
                    QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget()
                                                                   : w,
                                       QKeySequence::fromString(rest));
                say(QStringLiteral("keyed"));
            } else if (word == QLatin1String("close")) {
                screen.mainWindow()->close();
            }
        }
    });
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &screen, [&] {
        if (screen.mainWindow() && screen.mainWindow()->isVisible() && !screen.splash()) {
            ready.stop();
            say(QStringLiteral("ready"));
        }
    });
    ready.start(20);

    Main(*state, screen);
    if (screen.ended())
        return 0;
    return app.exec();
}
