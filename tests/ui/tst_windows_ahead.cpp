#include "app_screen.h"
#include "app_setup.h"
#include "catalogue_read_ahead.h"
#include "drawer.h"
#include "find_window.h"
#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lifecycle.h"
#include "main_window_rules.h"
#include "picture_box.h"
#include "recovery_file.h"
#include "skins.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// The clock the skins read, set by the test; it may move between the early
// build and the tick.
class ClockedScreen : public AppScreen
{
public:
    using AppScreen::AppScreen;
    QDateTime now() const override { return clock; }
    QDateTime clock = QDateTime(QDate(2004, 1, 15), QTime(10, 30));
};

template <typename W> QList<W*> windows()
{
    QList<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w))
            found << window;
    return found;
}

// The main, editor and find windows exist, hidden, with their native windows.
bool builtAhead()
{
    const QList<QWidget*> built = {windows<Form1>().value(0), windows<Form2>().value(0),
                                   windows<Form3>().value(0)};
    for (QWidget* w : built)
        if (!w || w->isVisible() || !w->testAttribute(Qt::WA_WState_Created))
            return false;
    return true;
}

bool anyWorkWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<Form0*>(w))
            return true;
    return false;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray twoRecords()
{
    QFile f(QStringLiteral(MIRELDA_TESTDATA "/anime_two_records.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The main, editor and find windows are built while the splash window waits
// for its tick. Whatever the load asks still comes before any of them shows,
// a load that ends the program leaves none behind, and the hand-over shows
// them in the skin of its own moment.
class TestWindowsAhead : public QObject
{
    Q_OBJECT

    // Starts the program in `dir` with its tick held back until the windows
    // are built, then lets the tick run the load.
    static void startAndTick(ClockedScreen& screen, State& s)
    {
        Main(s, screen);
        QVERIFY(screen.splash());
        screen.splash()->timer()->stop();
        QTRY_VERIFY(builtAhead());
        // The splash's first frame also started the catalogue's read-ahead.
        QVERIFY(s.ReadAhead && s.ReadAhead->started());
        QVERIFY(!screen.mainWindow());
        screen.splash()->Load();
    }

private slots:
    void initTestCase() { setupApplication(*qApp); }

    void questionsComeBeforeAnyWindowShows_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QByteArray>("recovery");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<int>("records");
        const QByteArray damaged = "\"2003/12/24\"\r\n";
        const QByteArray empty = "0\r\n";
        QTest::newRow("read error, no ends")
            << damaged << QByteArray() << Answer::No << Text::ReadErrorText << true << 0;
        QTest::newRow("read error, yes starts empty")
            << damaged << QByteArray() << Answer::Yes << Text::ReadErrorText << false << 0;
        QTest::newRow("recovery, yes")
            << empty << twoRecords() << Answer::Yes << Text::RecoveryText << false << 2;
        QTest::newRow("recovery, no")
            << empty << twoRecords() << Answer::No << Text::RecoveryText << false << 0;
    }
    void questionsComeBeforeAnyWindowShows()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QByteArray, recovery);
        QFETCH(Answer, answer);
        QFETCH(QString, question);
        QFETCH(bool, ended);
        QFETCH(int, records);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Anime.ini")), catalogue));
        if (!recovery.isEmpty())
            QVERIFY(writeFile(RecoveryPath(dir.path()),
                              RecoveryFileBytes(FileBase::of(catalogue), recovery)));

        auto s = State::create();
        s->DataDir = dir.path();
        ClockedScreen screen(*s);
        int exits = 0;
        screen.setExitHandler([&] { ++exits; });
        QStringList asked;
        bool shownAtQuestion = false;
        bool builtAtQuestion = false;
        QPointer<Form1> builtMain;
        screen.setAnswerer([&](MsgIcon, MsgButtons, const QString& text, const QString&) {
            asked << text;
            shownAtQuestion = shownAtQuestion || anyWorkWindowShown();
            builtAtQuestion = builtAhead();
            builtMain = windows<Form1>().value(0);
            return answer;
        });
        startAndTick(screen, *s);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(asked, QStringList{question});
        QVERIFY(builtAtQuestion);
        QVERIFY(!shownAtQuestion);
        QCOMPARE(screen.ended(), ended);
        QCOMPARE(exits, ended ? 1 : 0);
        if (ended) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(builtMain.isNull());
            QVERIFY(windows<Form2>().isEmpty());
            QVERIFY(windows<Form3>().isEmpty());
            for (QWidget* w : QApplication::topLevelWidgets())
                QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
            return;
        }
        // The hand-over shows the windows built ahead, not new ones.
        QCOMPARE(screen.mainWindow(), builtMain.data());
        QVERIFY(screen.mainWindow()->isVisible());
        QCOMPARE(windows<Form1>().size(), 1);
        QCOMPARE(windows<Form2>().size(), 1);
        QCOMPARE(windows<Form3>().size(), 1);
        QCOMPARE(s->RecCount, records);
        QCOMPARE(s->ViewMode, View::None);
        QVERIFY(!screen.mainWindow()->animePad()->isHidden());
    }

    // Dressed ahead in the skin of the hour, the windows still show the skin
    // of the hand-over when the hour turns in between.
    void windowsShowTheSkinOfTheHandOver_data()
    {
        QTest::addColumn<QTime>("ahead");
        QTest::addColumn<QTime>("tick");
        QTest::addColumn<int>("skin");
        QTest::newRow("day") << QTime(10, 30) << QTime(10, 30) << 1;
        QTest::newRow("night") << QTime(20, 0) << QTime(20, 0) << 2;
        QTest::newRow("turns to night") << QTime(16, 59, 59) << QTime(17, 0) << 2;
        QTest::newRow("turns to day") << QTime(6, 59, 59) << QTime(7, 0) << 1;
    }
    void windowsShowTheSkinOfTheHandOver()
    {
        QFETCH(QTime, ahead);
        QFETCH(QTime, tick);
        QFETCH(int, skin);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("Anime.ini")), twoRecords()));
        auto s = State::create();
        s->DataDir = dir.path();
        ClockedScreen screen(*s);
        screen.setExitHandler([] {});
        screen.clock.setTime(ahead);
        Main(*s, screen);
        QVERIFY(screen.splash());
        screen.splash()->timer()->stop();
        QTRY_VERIFY(builtAhead());
        screen.clock.setTime(tick);
        screen.splash()->Load();

        Form1* main = screen.mainWindow();
        QVERIFY(main && main->isVisible());
        const QString n = QString::number(skin);
        QCOMPARE(s->SkinNo, skin);
        QCOMPARE(main->backgroundName(), QStringLiteral("SkinMain") + n);
        QCOMPARE(main->drawer()->comPad()->pictureName(), QStringLiteral("SkinCom") + n);
        QCOMPARE(qobject_cast<PictureBox*>(main->animePad())->pictureName(),
                 QStringLiteral("SkinAnime") + n);
        QCOMPARE(qobject_cast<PictureBox*>(main->subPad())->pictureName(),
                 QStringLiteral("SkinSub") + n);

        // The first statistics window, in the same skin.
        Form3_Open(*s, screen);
        Form3* find = screen.findWindow();
        QVERIFY(find && find->isVisible());
        QCOMPARE(find->backgroundName(), QStringLiteral("SkinMain") + n);
        const QColor box =
            find->findChild<QLineEdit*>(QStringLiteral("FindMsg"))->palette().color(QPalette::Base);
        const unsigned colour = skin == 1 ? DayBoxColour : NightBoxColour;
        QCOMPARE(box,
                 QColor(int(colour & 0xff), int(colour >> 8 & 0xff), int(colour >> 16 & 0xff)));
        Form3_Close(*s, screen);

        // The first editor, opened over the main window with its picture.
        MCom1(*s, screen);
        Form2* editor = screen.editor();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(!main->isVisible());
        QVERIFY(!editor->backgroundPicture().isNull());
        editor->Form2_Close();
        QVERIFY(main->isVisible());
    }
};

QTEST_MAIN(TestWindowsAhead)
#include "tst_windows_ahead.moc"
