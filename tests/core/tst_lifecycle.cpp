/*
 * Drives the program's start and exit through a scripted screen that records each message box and
 * logs each window call, then checks SplashMode, the log and the catalogue files left in a
 * temporary directory. SplashMode links the steps: Main and the exit questions set it, and
 * Form0Load, the splash tick, reads it to load (0), save (1) or do neither. Main prepares a
 * read-ahead that ReadAheadWhileSplashWaits starts, and a later Form0Load must consume it and
 * clear it. Each read-ahead case is checked against a plain load of the same bytes in a second
 * directory.
 */
#include "catalogue_read_ahead.h"
#include "file_support.h"
#include "lifecycle.h"
#include "scripted_screen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QTest>

// The start and exit questions as a state machine: what each answer does to
// SplashMode and which windows come and go.
class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void mainShowsSplashInLoadMode()
    {
        // A State straight from create is not assumed to be in load mode, so 1 is set first to
        // show that Main resets it to 0.
        auto s = State::create();
        s->SplashMode = 1;
        ScriptedScreen screen;
        Main(*s, screen);
        QCOMPARE(s->SplashMode, 0);
        QCOMPARE(screen.log, QStringList{"showSplash"});
    }

    void askExit_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("splashMode");
        QTest::addColumn<QStringList>("after");
        // Yes does not save directly: it sets SplashMode to 1 and shows the splash, whose tick
        // then does the save.
        QTest::newRow("yes saves") << Answer::Yes << 1 << QStringList{"showSplash"};
        QTest::newRow("no ends") << Answer::No << 0 << QStringList{"endProgram"};
        QTest::newRow("cancel goes on") << Answer::Cancel << 0 << QStringList{};
    }
    void askExit()
    {
        QFETCH(Answer, answer);
        QFETCH(int, splashMode);
        QFETCH(QStringList, after);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers = {answer};
        AskExit(*s, screen);

        QCOMPARE(screen.boxes.size(), 1);
        const auto& box = screen.boxes.first();
        QCOMPARE(box.text, QStringLiteral("结束前是否保存当前资料库？"));
        QCOMPARE(box.title, QStringLiteral("保存提示"));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNoCancel);
        QCOMPARE(s->SplashMode, splashMode);
        // The first log entry is skipped, so only the window calls made after the answer are
        // compared.
        QCOMPARE(screen.log.mid(1), after);
    }

    void unloadQuestion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("splashMode");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("yes saves") << Answer::Yes << 1 << QStringList{"showSplash"};
        QTest::newRow("no ends") << Answer::No << 0 << QStringList{"endProgram"};
        // The program is being ended meanwhile: the recovery file stays.
        QTest::newRow("unanswered") << Answer::Cancel << 0 << QStringList{};
    }
    void unloadQuestion()
    {
        QFETCH(Answer, answer);
        QFETCH(int, splashMode);
        QFETCH(QStringList, after);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers = {answer};
        UnloadQuestion(*s, screen);

        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes.first().text, QStringLiteral("是否保存当前资料库？"));
        QCOMPARE(screen.boxes.first().title, QStringLiteral("保存提示"));
        QCOMPARE(screen.boxes.first().buttons, MsgButtons::YesNoMustChoose);
        QCOMPARE(screen.boxes.first().icon, MsgIcon::Question);
        QCOMPARE(s->SplashMode, splashMode);
        QCOMPARE(screen.log.mid(1), after);
        // endCalls separates an actual call to end from the logged endProgram, and only No makes
        // it.
        QCOMPARE(screen.endCalls, answer == Answer::No ? 1 : 0);
    }

    // The splash window's tick loads at the start and saves at the end.
    void splashTickChoosesByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QByteArray>("catalogue");
        // Loading from an empty directory leaves a catalogue that holds only the count 0.
        QTest::newRow("load") << 0 << QStringList{"createHiddenWindows", "showMain", "closeSplash"}
                              << QByteArray("0\r\n");
        QTest::newRow("save") << 1 << QStringList{"endProgram"}
                              << QByteArray("\"2003-12-24\"\r\n1,\"t\",,0,,,,,,0\r\n");
        // ReadFileBytes is expected to return "<missing>" for an absent file, so this row asserts
        // that mode 2 writes no catalogue at all.
        QTest::newRow("neither") << 2 << QStringList{} << QByteArray("<missing>");
    }
    void splashTickChoosesByMode()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        auto s = State::create();
        s->DataDir = dir.path();
        // Only the save row needs a record, so the written file can be compared byte for byte with
        // one known line.
        if (mode == 1) {
            s->at(Field::Id, 1) = Cell(1);
            s->at(Field::Title, 1) = Cell(QStringLiteral("t"));
            s->at(Field::Discs, 1) = Cell(0);
            s->at(Field::Waiting, 1) = Cell(0);
            s->RecCount = 1;
        }
        s->SplashMode = mode;
        ScriptedScreen screen;
        Form0Load(*s, screen);
        QTEST(screen.log, "log");
        QTEST(ReadFileBytes(dir.filePath("Anime.ini")), "catalogue");
    }

    // Leaving without saving, or not leaving, touches neither file.
    void exitWithoutSavingLeavesFiles_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("ended");
        QTest::newRow("no") << Answer::No << true;
        QTest::newRow("cancel") << Answer::Cancel << false;
    }
    void exitWithoutSavingLeavesFiles()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, ended);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("Anime.ini"), "\"2003-12-24\"\r\n1,\"old\",,0,,,,,,0\r\n");
        WriteFileBytes(dir.filePath("Backup.txt"), "older");
        auto s = State::create();
        s->DataDir = dir.path();
        s->at(Field::Id, 1) = Cell(1);
        s->at(Field::Title, 1) = Cell(QStringLiteral("changed in memory"));
        s->RecCount = 1;
        ScriptedScreen screen;
        screen.answers = {answer};
        // The catalogue in memory differs from the file on disk, so any write to Anime.ini or
        // Backup.txt would show up in the comparisons below.
        AskExit(*s, screen);
        QCOMPARE(screen.ended, ended);
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")),
                 QByteArray("\"2003-12-24\"\r\n1,\"old\",,0,,,,,,0\r\n"));
        QCOMPARE(ReadFileBytes(dir.filePath("Backup.txt")), QByteArray("older"));
    }

    // The start reads the catalogue while the splash is up; the load must end
    // as if it read the file only at the tick, whatever happened in between.
    void loadAfterReadAhead_data()
    {
        const QByteArray two = "\"2003-12-24\"\r\n1,\"甲\",,2,,,,,,0\r\n2,\"乙\",,3,,,,,,1\r\n";
        QByteArray sameSize = two;
        sameSize.replace("\"甲\"", "\"丙\"");
        QTest::addColumn<QByteArray>("atStart");
        QTest::addColumn<QByteArray>("atTick"); // "<missing>": removed meanwhile
        QTest::addColumn<int>("boxes");
        QTest::newRow("unchanged") << two << two << 0;
        // Swapping one hanzi for another keeps the byte length the same, so the load must not
        // reuse the early read just because the file size has not changed.
        QTest::newRow("rewritten, same size") << two << sameSize << 0;
        QTest::newRow("grown") << two << two + "3,\"丁\",,0,,,,,,0\r\n" << 0;
        QTest::newRow("removed") << two << QByteArray("<missing>") << 0;
        // Each damaged row expects one read-error box. The matching Yes answers let both runs
        // re-initialise the file, which the final file comparison relies on.
        QTest::newRow("damaged meanwhile") << two << QByteArray("\"2003-12-24\"\r\n1,\"x") << 1;
        QTest::newRow("mended meanwhile") << QByteArray("\"2003-12-24\"\r\n1,\"x") << two << 0;
        QTest::newRow("damaged throughout") << QByteArray("garbage") << QByteArray("garbage") << 1;
    }
    void loadAfterReadAhead()
    {
        QFETCH(QByteArray, atStart);
        QFETCH(QByteArray, atTick);
        QFETCH(int, boxes);
        QTemporaryDir dir;
        const QString path = dir.filePath("Anime.ini");
        WriteFileBytes(path, atStart);
        auto s = State::create();
        s->DataDir = dir.path();
        ScriptedScreen screen;
        // Yes to a read-error question re-initialises the file.
        screen.answers = QList<Answer>(boxes, Answer::Yes);
        Main(*s, screen);
        // Main only prepares the read-ahead; nothing is read until the splash wait starts it.
        QVERIFY(s->ReadAhead);
        // Read only once the splash window is on the screen.
        QVERIFY(!s->ReadAhead->started());
        ReadAheadWhileSplashWaits(*s);
        QVERIFY(s->ReadAhead->started());
        // The read runs on another thread, so QTRY_VERIFY polls until it finishes or the wait
        // times out.
        QTRY_VERIFY(s->ReadAhead->finished());
        // The file is changed only after the read-ahead has finished, so the load at the tick sees
        // different bytes from those read early.
        if (atTick == "<missing>")
            QVERIFY(QFile::remove(path));
        else
            WriteFileBytes(path, atTick);
        Form0Load(*s, screen);

        // What a load with no read-ahead makes of the same file.
        QTemporaryDir plainDir;
        if (atTick != "<missing>")
            WriteFileBytes(plainDir.filePath("Anime.ini"), atTick);
        auto plain = State::create();
        plain->DataDir = plainDir.path();
        ScriptedScreen plainScreen;
        plainScreen.answers = QList<Answer>(boxes, Answer::Yes);
        Form0Load(*plain, plainScreen);

        QCOMPARE(screen.boxes.size(), boxes);
        QCOMPARE(plainScreen.boxes.size(), boxes);
        for (int i = 0; i < boxes; ++i)
            QCOMPARE(screen.boxes[i].detail.section(u'：', 1),
                     plainScreen.boxes[i].detail.section(u'：', 1));
        QCOMPARE(s->RecCount, plain->RecCount);
        QCOMPARE(s->FileHeader, plain->FileHeader);
        QVERIFY(s->AnimeData == plain->AnimeData);
        // The plain run never called Main, so the showSplash entry that Main logged first is
        // skipped.
        QCOMPARE(screen.log.mid(1), plainScreen.log);
        QCOMPARE(ReadFileBytes(path), ReadFileBytes(plainDir.filePath("Anime.ini")));
        // The load consumes the read-ahead and clears it, so it cannot be used a second time.
        QVERIFY(!s->ReadAhead);
    }

    // A catalogue a text editor re-saved as UTF-8 opens with its texts as they
    // were, through the start's read-ahead, and the save at the end writes
    // the code page again; the backup keeps the UTF-8 bytes.
    void utf8CatalogueSavedBackInCodePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("with byte-order mark") << QStringLiteral("anime_two_records_utf8_bom.ini");
        QTest::newRow("without") << QStringLiteral("anime_two_records_utf8.ini");
    }
    void utf8CatalogueSavedBackInCodePage()
    {
        QFETCH(QString, file);
        const QByteArray utf8 = TestData(file);
        // The same catalogue as the program writes it, on the same day.
        const QByteArray codePage = TestData(QStringLiteral("anime_two_records.ini"));
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("Anime.ini"), utf8);
        auto s = State::create();
        s->DataDir = dir.path();
        ScriptedScreen screen;
        Main(*s, screen);
        // Main leaves SplashMode at 0, so this tick loads the catalogue through the read-ahead.
        Form0Load(*s, screen);
        QVERIFY(screen.boxes.isEmpty());
        QCOMPARE(s->RecCount, 2);
        QCOMPARE(s->at(Field::Title, 1).text(), QStringLiteral("示例片名甲"));
        QCOMPARE(s->at(Field::Rating, 1).text(), QStringLiteral("★★★★"));
        QCOMPARE(s->at(Field::Synopsis, 1).text(), QStringLiteral("第一行\r\n第二行"));

        // The same state is then saved through a second tick, which must write the code-page bytes
        // even though the file was read as UTF-8.
        s->SplashMode = 1;
        Form0Load(*s, screen);
        QVERIFY(screen.ended);
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")), codePage);
        // The backup holds the file as it was before the save, so it keeps the UTF-8 bytes.
        QCOMPARE(ReadFileBytes(dir.filePath("Backup.txt")), utf8);
    }
};

// The tests need no widgets, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
