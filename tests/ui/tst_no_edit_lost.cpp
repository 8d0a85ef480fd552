/*
 * Exercises paths where an edit could be lost: message boxes answered by Esc or close, windows
 * closed from outside, start-up timing, kills and a second instance. In-process tests build a
 * State and an AppScreen per test and answer modal boxes through OnBox, which queues its action to
 * run once message() has entered the box's own event loop. The other tests start the real program
 * through Driven on the temporary folder that init creates and cleanup removes, trade text lines
 * with it ("ready", "added", "box …", "answer …"), and compare the catalogue, recovery and lock
 * files there with bytes built in-process by the same serialiser.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "catalogue_codec.h"
#include "driven_support.h"
#include "editor.h"
#include "file_support.h"
#include "find_window.h"
#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lifecycle.h"
#include "main_window_rules.h"
#include "recovery.h"
#include "recovery_file.h"
#include "scripted_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <csignal>
#include <unistd.h>

namespace {

// Two non-waiting records T1 and T2 with ids 1 and 2, serialised with a fixed date so every call
// returns identical bytes that tests can compare for equality.
QByteArray TwoRecords()
{
    auto s = State::create();
    for (int i = 1; i <= 2; ++i) {
        s->at(Field::Id, i) = Cell(i);
        s->at(Field::Title, i) = Cell(QStringLiteral("T%1").arg(i));
        s->at(Field::Waiting, i) = Cell(0);
    }
    s->RecCount = 2;
    return Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
}

QMessageBox* OpenBox()
{
    // Null when no modal widget is open or when it is not a QMessageBox.
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Runs `act` on the message box once it is open.
void OnBox(std::function<void(QMessageBox*)> act)
{
    // A zero timer runs only once control returns to an event loop, which happens inside the
    // blocking message() call. A failing QVERIFY here returns from the lambda only.
    QTimer::singleShot(0, [act = std::move(act)] {
        QMessageBox* box = OpenBox();
        QVERIFY(box);
        act(box);
    });
}

void PressEsc(QWidget* w, bool autoRepeat)
{
    // autoRepeat marks the event as a repeat from a held key, as the window system sends them.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(w, &press);
}

} // namespace

// Paths where an edit used to be lost: questions answered by Esc or close,
// windows closed from outside, a start-up that depends on timing, a kill,
// a second program on the same catalogue.
class TestNoEditLost : public QObject, protected FolderFiles
{
    Q_OBJECT

private slots:
    void initTestCase() { setupApplication(*qApp); }
    void init()
    {
        // A fresh folder per test, deleted along with its contents in cleanup.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    // Esc and the close button answer only with what changes nothing.
    void questionBoxEscAndClose_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<QString>("action"); // esc, held esc, close
        QTest::addColumn<bool>("stays");
        QTest::addColumn<Answer>("answer");

        QTest::newRow("exit question, Esc")
            << MsgButtons::YesNoCancel << "esc" << false << Answer::Cancel;
        QTest::newRow("exit question, close")
            << MsgButtons::YesNoCancel << "close" << false << Answer::Cancel;
        QTest::newRow("delete confirmation, Esc")
            << MsgButtons::YesNo << "esc" << false << Answer::No;
        QTest::newRow("delete confirmation, close")
            << MsgButtons::YesNo << "close" << false << Answer::No;
        QTest::newRow("unload question, Esc held down")
            << MsgButtons::YesNoMustChoose << "held esc" << true << Answer::Yes;
        QTest::newRow("unload question, close")
            << MsgButtons::YesNoMustChoose << "close" << true << Answer::Yes;
        QTest::newRow("message, Esc") << MsgButtons::Ok << "esc" << false << Answer::Ok;
    }

    void questionBoxEscAndClose()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(QString, action);
        QFETCH(bool, stays);
        QFETCH(Answer, answer);

        // No DataDir and no main window: only the message box is exercised.
        auto s = State::create();
        AppScreen screen(*s);
        bool stayed = false;
        OnBox([&](QMessageBox* box) {
            if (action == QLatin1String("close")) {
                box->close();
            } else {
                PressEsc(box, false);
                if (action == QLatin1String("held esc"))
                    for (int i = 0; i < 5; ++i)
                        PressEsc(box, true);
            }
            // Lets the close or Esc take effect before the box is inspected.
            QCoreApplication::processEvents();
            // Stayed means the box is still shown and is still the active modal; it is then ended
            // with Yes so message() returns.
            stayed = box->isVisible() && OpenBox() == box;
            if (stayed)
                box->button(QMessageBox::Yes)->click();
        });
        const Answer got = screen.message(MsgIcon::Question, buttons, QStringLiteral("问题"),
                                          QStringLiteral("标题"));
        QCOMPARE(stayed, stays);
        QCOMPARE(got, answer);
    }

    // The issue as a user met it: Esc held in the waiting list asks the unload
    // question and used to answer it with its repeats.
    void heldEscNeverEndsUnsaved()
    {
        auto s = State::create();
        // A data folder makes closing the main window ask the unload question.
        s->DataDir = m_dir->path();
        AppScreen screen(*s);
        // A no-op, so ending the screen does not quit the test application.
        screen.setExitHandler([] {});
        screen.showMain();
        bool stayed = false;
        OnBox([&](QMessageBox* box) {
            for (int i = 0; i < 5; ++i)
                PressEsc(box, i > 0);
            QCoreApplication::processEvents();
            // The box must still be open and the screen not ended after all five presses.
            stayed = box->isVisible() && !screen.ended();
            box->button(QMessageBox::No)->click();
        });
        // Asks the question; OnBox's action runs inside this call.
        screen.mainWindow()->close();
        QVERIFY(stayed);
        QVERIFY(screen.ended()); // by the No button, not by Esc
    }

    void editorClosedFromOutside()
    {
        auto s = State::create();
        AppScreen screen(*s);
        screen.createHiddenWindows();
        screen.showMain();
        // EditFlag is set before Form2_Open, which reads it when opening the editor.
        s->EditFlag = 0;
        screen.Form2_Open();
        Form2* editor = screen.editor();
        QVERIFY(editor->isVisible());
        QVERIFY(!screen.mainWindow()->isVisible());
        // Sent straight to the editor as a window manager's close would be: the editor hides and
        // the main window returns without a record stored.
        QCloseEvent fromWindowManager;
        QApplication::sendEvent(editor, &fromWindowManager);
        QVERIFY(!editor->isVisible());
        QVERIFY(screen.mainWindow()->isVisible());
        QCOMPARE(s->RecCount, 0); // closed without storing
        // Still the same window, and it opens again.
        screen.Form2_Open();
        QVERIFY(editor->isVisible());
    }

    void findWindowClosedFromOutside()
    {
        auto s = State::create();
        AppScreen screen(*s);
        screen.createHiddenWindows();
        screen.showMain();
        Form3_Open(*s, screen);
        QVERIFY(screen.findWindow()->isVisible());
        // The find menu entry is disabled while the find window is open, and re-enabled with
        // FindOpen at 0 once it is closed from outside.
        QVERIFY(!MenuComStatesOf(*s).findEnabled);
        QCloseEvent fromWindowManager;
        QApplication::sendEvent(screen.findWindow(), &fromWindowManager);
        QVERIFY(!screen.findWindow()->isVisible());
        QCOMPARE(s->FindOpen, 0);
        QVERIFY(MenuComStatesOf(*s).findEnabled);
    }

    void splashIgnoresClose()
    {
        int loads = 0;
        // The callback counts loads; the timer is stopped so that only close() is tested.
        Form0 splash([&] { ++loads; });
        splash.timer()->stop();
        splash.show();
        // close() returns false: the splash refuses and stays, and no load runs.
        QVERIFY(!splash.close());
        QVERIFY(splash.isVisible());
        QCOMPARE(loads, 0);
    }

    // A busy display can run the event loop inside show(): the splash's
    // timer then ticks, loads and hands over before show() returns.
    void timerFiresInsideShow()
    {
        write("Anime.ini", TwoRecords());
        auto s = State::create();
        s->DataDir = m_dir->path();
        AppScreen screen(*s);
        screen.setExitHandler([] {});
        // Holds each splash Show event until the splash is gone or its timer has stopped (at most
        // 2 s) plus 50 ms, so the timer's tick, load and handover happen inside show().
        struct BusyShow : QObject
        {
            int ticks = 0;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && qobject_cast<Form0*>(o)) {
                    // Guarded: the fault this shows is the splash going away here.
                    const QPointer<Form0> splash = static_cast<Form0*>(o);
                    (void)QTest::qWaitFor([&] { return !splash || !splash->timer()->isActive(); },
                                          2000);
                    QTest::qWait(50);
                    ++ticks;
                }
                // Never consumes the event, so show() goes on normally.
                return false;
            }
        } busy;
        qApp->installEventFilter(&busy);
        Main(*s, screen);
        qApp->removeEventFilter(&busy);
        // The splash was shown exactly once.
        QCOMPARE(busy.ticks, 1);
        QTRY_VERIFY(screen.mainWindow() && screen.mainWindow()->isVisible());
        QTRY_VERIFY(!screen.splash());
        // The two records were loaded from the folder.
        QCOMPARE(s->RecCount, 2);
    }

    // The real program, killed after a change and started again.
    void killedAndRestarted_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("restore") << "yes";
        QTest::newRow("discard") << "no";
    }

    void killedAndRestarted()
    {
        QFETCH(QString, answer);
        write("Anime.ini", TwoRecords());
        {
            // Scoped so the killed process object is gone before the second start.
            Driven first(m_dir->path());
            QVERIFY2(first.waitFor("ready"), qPrintable(first.seen().join(u'|')));
            first.send(QStringLiteral("add 新记录"));
            QVERIFY(first.waitFor("added"));
            // The recovery file is written some time after the add, so this polls for up to 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p("Anime.ini.recovery")), 10000);
            first.kill();
        }
        // The kill leaves the catalogue untouched and the lock file in place.
        QCOMPARE(read("Anime.ini"), TwoRecords());
        QVERIFY(QFile::exists(p("Anime.ini.lock"))); // left behind by the kill

        // What the program should hold after the change, in the file's bytes.
        auto expected = State::create();
        Catalogue::parseCatalogue(TwoRecords(), *expected);
        ScriptedScreen fake;
        EditorFields f;
        DataClear(f);
        f.data1 = QStringLiteral("新记录");
        EditorSave(*expected, fake, f);
        const QByteArray changed = Catalogue::serialiseCatalogue(*expected, QDate::currentDate());
        QCOMPARE(read("Anime.ini.recovery"),
                 RecoveryFileBytes(FileBase::of(TwoRecords()), changed));

        // The recovery question comes before "ready" on this start.
        Driven second(m_dir->path());
        QVERIFY2(second.waitFor(QStringLiteral("box ") + Text::RecoveryTitle),
                 qPrintable(second.seen().join(u'|')));
        second.send(QStringLiteral("answer ") + answer);
        QVERIFY(second.waitFor("ready"));
        // Yes keeps the recovery file until the save; No removes it at once.
        QCOMPARE(QFile::exists(p("Anime.ini.recovery")), answer == QLatin1String("yes"));
        second.send(QStringLiteral("save"));
        QVERIFY(second.waitForEnd());
        const QByteArray saved = read("Anime.ini");
        if (answer == QLatin1String("yes")) {
            QCOMPARE(saved, changed);
        } else {
            auto plain = State::create();
            Catalogue::parseCatalogue(TwoRecords(), *plain);
            QCOMPARE(saved, Catalogue::serialiseCatalogue(*plain, QDate::currentDate()));
        }
        // The backup holds the original bytes, and the lock and recovery files are gone after the
        // save.
        QCOMPARE(read("Backup.txt"), TwoRecords());
        QCOMPARE(entries(), QStringList({"Anime.ini", "Backup.txt"}));
    }

    // Killed after Ctrl+Z: the recovery file holds what the undo left, and
    // the restored catalogue is no step to undo.
    void killedAfterUndo()
    {
        write("Anime.ini", TwoRecords());
        auto expected = State::create();
        Catalogue::parseCatalogue(TwoRecords(), *expected);
        ScriptedScreen fake;
        // added[i] is the catalogue after i + 1 saves and recovery[i] its recovery file; the
        // program's two adds must match them step by step.
        QByteArray added[2];
        QByteArray recovery[2];
        for (int i = 0; i < 2; ++i) {
            EditorFields f;
            f.data1 = i == 0 ? QStringLiteral("甲") : QStringLiteral("乙");
            EditorSave(*expected, fake, f);
            added[i] = Catalogue::serialiseCatalogue(*expected, QDate::currentDate());
            recovery[i] = RecoveryFileBytes(FileBase::of(TwoRecords()), added[i]);
        }
        {
            Driven first(m_dir->path());
            QVERIFY2(first.waitFor("ready"), qPrintable(first.seen().join(u'|')));
            first.send(QStringLiteral("add 甲"));
            QVERIFY(first.waitFor("added"));
            first.send(QStringLiteral("add 乙"));
            QVERIFY(first.waitFor("added"));
            QTRY_COMPARE_WITH_TIMEOUT(read("Anime.ini.recovery"), recovery[1], 10000);
            first.send(QStringLiteral("key Ctrl+Z"));
            QVERIFY(first.waitFor("keyed"));
            // After Ctrl+Z the recovery file falls back to the state after the first add.
            QTRY_COMPARE_WITH_TIMEOUT(read("Anime.ini.recovery"), recovery[0], 10000);
            first.kill();
        }
        Driven second(m_dir->path());
        QVERIFY2(second.waitFor(QStringLiteral("box ") + Text::RecoveryTitle),
                 qPrintable(second.seen().join(u'|')));
        second.send(QStringLiteral("answer yes"));
        QVERIFY(second.waitFor("ready"));
        // Ctrl+Z after restoring has nothing to undo, so the save writes added[0].
        second.send(QStringLiteral("key Ctrl+Z"));
        QVERIFY(second.waitFor("keyed"));
        second.send(QStringLiteral("save"));
        QVERIFY(second.waitForEnd());
        QCOMPARE(read("Anime.ini"), added[0]);
    }

    // Fifty starts with a full catalogue on a real X server that a screenshot
    // loop keeps busy, so that show() may wait for it while the splash's timer
    // runs. Each start must reach its main window and end on SIGTERM.
    void startsWhileDisplayBusy()
    {
        // Skips where the binaries are missing from PATH.
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (xvfb.isEmpty() || import.isEmpty())
            QSKIP("needs Xvfb and ImageMagick's import");
        QProcess server;
        // -displayfd 1 makes Xvfb write its display number on stdout, read below as ":N".
        server.start(xvfb,
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      // Between two screenshots and two starts the server may
                      // have no client; a reset then could refuse the next start.
                      QStringLiteral("-noreset")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        const QString display = u':' + QString::fromLatin1(server.readLine()).trimmed();
        QProcess busy;
        // A group of its own, so that one kill ends the loop and its screenshot.
        busy.setChildProcessModifier([] { ::setpgid(0, 0); });
        busy.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("while :; do %1 -display %2 -window root miff:/dev/null "
                                   "2>/dev/null; done")
                        .arg(import, display)});
        QVERIFY(busy.waitForStarted());
        // Its destructor runs on every return, failing QVERIFYs included, so neither process
        // outlives the test.
        struct Stop
        {
            QProcess& server;
            QProcess& busy;
            ~Stop()
            {
                ::kill(-pid_t(busy.processId()), SIGKILL);
                busy.waitForFinished();
                server.terminate();
                server.waitForFinished();
            }
        } stop{server, busy};

        auto full = State::create();
        // Every slot up to MaxRecords with a 300-character synopsis, to make loading slow.
        for (int i = 1; i <= State::MaxRecords; ++i) {
            full->at(Field::Id, i) = Cell(i);
            full->at(Field::Title, i) = Cell(QStringLiteral("动画%1").arg(i));
            full->at(Field::Synopsis, i) = Cell(QString(300, QChar(u'字')));
            full->at(Field::Waiting, i) = Cell(0);
        }
        full->RecCount = State::MaxRecords;
        write("Anime.ini", Catalogue::serialiseCatalogue(*full, QDate(2003, 12, 24)));

        for (int run = 0; run < 50; ++run) {
            // Each run gets a new process on the busy display; terminate() sends SIGTERM and the
            // run must end normally with code 0.
            Driven program(m_dir->path(), display);
            QVERIFY2(program.waitFor("ready"),
                     qPrintable(QStringLiteral("start %1: ").arg(run) + program.seen().join(u'|')));
            program.terminate();
            QVERIFY(program.waitForEnd());
            QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.process().exitCode(), 0);
        }
    }

    void secondStartEndsUntouched()
    {
        write("Anime.ini", TwoRecords());
        Driven first(m_dir->path());
        QVERIFY(first.waitFor("ready"));
        const QStringList before = entries();
        // Starts while the first still holds the catalogue.
        Driven second(m_dir->path());
        QVERIFY2(second.waitFor(QStringLiteral("box ") + Text::AlreadyOpenTitle),
                 qPrintable(second.seen().join(u'|')));
        second.send(QStringLiteral("answer ok"));
        QVERIFY(second.waitForEnd());
        // The second instance ends without reaching "ready" and leaves the folder's entries and
        // the catalogue unchanged.
        QVERIFY(!second.seen().contains(QStringLiteral("ready")));
        QCOMPARE(entries(), before);
        QCOMPARE(read("Anime.ini"), TwoRecords());
    }

    void staleLockTakenOver()
    {
        write("Anime.ini", TwoRecords());
        {
            Driven first(m_dir->path());
            QVERIFY(first.waitFor("ready"));
            first.kill();
        }
        // A kill leaves the lock behind; the next start must take it over without the already-open
        // box.
        QVERIFY(QFile::exists(p("Anime.ini.lock")));
        Driven second(m_dir->path());
        QVERIFY2(second.waitFor("ready"), qPrintable(second.seen().join(u'|')));
        QVERIFY(!second.seen().join(u'|').contains(Text::AlreadyOpenTitle));
    }
};

// Runs every private slot above with a QApplication.
QTEST_MAIN(TestNoEditLost)
#include "tst_no_edit_lost.moc"
