/*
 * Tests how LoadDatabase handles a catalogue file that is missing, damaged, oversized, not a
 * regular file, or built to exhaust the reader. Each test writes Anime.ini into a fresh folder,
 * queues answers on a ScriptedScreen for any Yes/No box, runs the load, and then checks the boxes
 * shown, the screen log and what is left in the folder. On damage the program asks whether to
 * reinitialise: Yes sets the damaged file aside under a new name and writes the 0 form, while No
 * ends the program and leaves the file untouched. When reinitialising cannot be done the program
 * ends instead of asking again, and record counts are capped at State::MaxRecords.
 */
#include "catalogue_file_fixture.h"
#include "file_support.h"
#include "lifecycle.h"

// What the load makes of a missing, damaged, overlong or hostile file.
class TestCatalogueLoad : public QObject, protected CatalogueFolderFixture
{
    Q_OBJECT

private slots:
    void init() { makeFolder(); }
    void cleanup() { dropFolder(); }

    // A missing file is created in the empty 0 form without showing any box.
    void missingFileCreated()
    {
        auto s = State::create();
        ScriptedScreen screen;
        LoadDatabase(here(*s), screen);
        QCOMPARE(screen.boxes.size(), 0);
        QCOMPARE(screen.log, HandOver);
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
        QCOMPARE(s->RecCount, 0);
    }

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("yes");
        const QByteArray headerOnly = "\"2003-12-24\"\r\n";
        // Dropping the last 12 bytes makes the file end inside the final record.
        const QByteArray truncated = sampleCatalogueBytes().chopped(12);
        const QByteArray slashed = "\"2003/12/24\"\r\n" + recordLine(1, "t");
        for (bool yes : {true, false}) {
            const char* answer = yes ? "yes" : "no";
            QTest::addRow("zero bytes, %s", answer) << QByteArray() << yes;
            QTest::addRow("header only, %s", answer) << headerOnly << yes;
            QTest::addRow("truncated record, %s", answer) << truncated << yes;
            QTest::addRow("2003/12/24, %s", answer) << slashed << yes;
        }
    }

    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, yes);
        writeFile("Anime.ini", bytes);
        auto s = State::create();
        ScriptedScreen screen;
        // Exactly one answer is queued, matching the one box this path should raise.
        screen.answers << (yes ? Answer::Yes : Answer::No);
        LoadDatabase(here(*s), screen);

        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
        QCOMPARE(screen.boxes[0].buttons, MsgButtons::YesNo);
        QCOMPARE(screen.boxes[0].text, QStringLiteral("读取资料时发生错误，是否要初始化数据库？"));
        QCOMPARE(screen.boxes[0].title, QStringLiteral("数据文件异常"));
        QCOMPARE(s->RecCount, 0);
        // This is the name the test expects for the set-aside copy; the damaged bytes are kept
        // there untouched.
        const QString keptName = QStringLiteral("Anime.ini.damaged-20031224-120000");
        if (yes) {
            QCOMPARE(screen.log, QStringList{"message:数据文件异常"} + HandOver);
            QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
            QCOMPARE(readFile(keptName), bytes);
            QCOMPARE(dirEntries(), QStringList({"Anime.ini", keptName}));
        } else {
            QCOMPARE(screen.log, QStringList({"message:数据文件异常", "endProgram"}));
            // With No the damaged file stays as it was and no copy is made, so nothing is lost
            // when the user declines.
            QCOMPARE(readFile("Anime.ini"), bytes);
            QCOMPARE(dirEntries(), QStringList{"Anime.ini"});
        }
    }

    void damagedCopyNameTaken()
    {
        writeFile("Anime.ini", "\"abc\"\r\n");
        writeFile("Anime.ini.damaged-20031224-120000", "older");
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        LoadDatabase(here(*s), screen);
        QCOMPARE(readFile("Anime.ini.damaged-20031224-120000"), QByteArray("older"));
        // When the set-aside name is already taken, -2 is appended, so an older copy is never
        // overwritten.
        QCOMPARE(readFile("Anime.ini.damaged-20031224-120000-2"), QByteArray("\"abc\"\r\n"));
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
    }

    // After Yes, the damaged file is never overwritten, only set aside, and a
    // re-initialisation that cannot be done ends the program instead of looping.
    void reinitialiseFails_data()
    {
        // protect names what clearWriteBits makes read-only; when it is empty nothing is protected
        // and the FailingWriter fails the write of Anime.ini instead.
        QTest::addColumn<QString>("protect"); // or "" for a new file that fails to write
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("text");
        QTest::newRow("directory read-only: not set aside")
            << "." << true << "无法把损坏的数据文件改名保留，数据文件未作改动，程序将结束。";
        QTest::newRow("file read-only: neither moved nor overwritten")
            << "Anime.ini" << true
            << "无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。";
        QTest::newRow("missing file, directory read-only")
            << "." << false << "无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。";
        QTest::newRow("new file fails: the damaged one is put back")
            << "" << true << "无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。";
    }

    void reinitialiseFails()
    {
        QFETCH(QString, protect);
        QFETCH(bool, fileExists);
        QFETCH(QString, text);
        const QByteArray damaged = "\"2003/12/24\"\r\n";
#ifdef Q_OS_WIN
        // The folder-protection rows cannot be set up on Windows, so they are skipped there.
        if (protect == u".")
            QSKIP("A folder's read-only attribute refuses nothing on Windows");
#endif
        if (fileExists)
            writeFile("Anime.ini", damaged);
        if (!protect.isEmpty())
            clearWriteBits(protect);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        FailingWriter writer(protect.isEmpty() ? QStringLiteral("Anime.ini") : QString(), 0);
        LoadDatabase(here(*s), screen, writer);

        // Two boxes appear: the read-error question, then an Ok-only error whose text depends on
        // which step failed.
        QCOMPARE(screen.boxes.size(), 2);
        QCOMPARE(screen.boxes[0].text, Text::ReadErrorText);
        QCOMPARE(screen.boxes[1].icon, MsgIcon::Error);
        QCOMPARE(screen.boxes[1].buttons, MsgButtons::Ok);
        QCOMPARE(screen.boxes[1].text, text);
        QCOMPARE(screen.boxes[1].title, QStringLiteral("数据文件异常"));
        QCOMPARE(screen.log.last(), QStringLiteral("endProgram"));
        // showMain never appears, so a failed reinitialisation ends the program without opening it
        // on an empty catalogue.
        QVERIFY(!screen.log.contains("showMain"));
        // Whenever a damaged file existed it is still the only entry and holds its original bytes;
        // in the failing-writer row it must have been put back.
        QCOMPARE(dirEntries(), fileExists ? QStringList{"Anime.ini"} : QStringList());
        if (fileExists)
            QCOMPARE(readFile("Anime.ini"), damaged);
    }

    void moreThan5000Records_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("told");
        QTest::newRow("5000") << 5000 << QByteArray() << false;
        QTest::newRow("5000 and blank lines") << 5000 << QByteArray("\r\n\r\n") << false;
        QTest::newRow("5001") << 5001 << QByteArray() << true;
        // A stray field after the 5000th record counts as too many records, just as a 5001st
        // record does.
        QTest::newRow("5000 and a stray field") << 5000 << QByteArray("x\r\n") << true;
    }

    void moreThan5000Records()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, tail);
        QFETCH(bool, told);
        writeFile("Anime.ini", manyRecords(count) + tail);
        auto s = State::create();
        ScriptedScreen screen;
        LoadDatabase(here(*s), screen);
        // The load keeps the first 5000 records in every row, and slot 5000 holds the last one
        // kept.
        QCOMPARE(s->RecCount, 5000);
        QCOMPARE(s->at(Field::Title, 5000).text(), QStringLiteral("T5000"));
        QCOMPARE(screen.boxes.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(screen.boxes[0].icon, MsgIcon::Information);
            QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
            QCOMPARE(screen.boxes[0].title, QStringLiteral("记录过多"));
            QVERIFY(screen.boxes[0].text.contains(QStringLiteral("5000")));
            QCOMPARE(screen.log.first(), QStringLiteral("message:记录过多"));
        }
        QCOMPARE(screen.log.mid(told ? 1 : 0), HandOver);

        ScriptedScreen saver;
        SaveDatabase(here(*s), saver);
        // Saving writes only the 5000 kept records, so any excess is gone after the next save.
        QCOMPARE(readFile("Anime.ini"), manyRecords(5000));
    }

    // --- hostile files end in bounded time and memory ---

    void oversizedFileNotRead()
    {
        {
            QFile f(p("Anime.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("\"2003-12-24\"\r\n") > 0);
            // resize extends the file past MaxFileSize without writing its contents, and the load
            // treats it as damaged without reading it.
            QVERIFY(f.resize(Catalogue::MaxFileSize + 1)); // sparse: no disk used
        }
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::No;
        LoadDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList({"message:数据文件异常", "endProgram"}));
        // With No the oversized file is left at its size.
        QCOMPARE(QFileInfo(p("Anime.ini")).size(), Catalogue::MaxFileSize + 1);
    }

    void notARegularFile()
    {
        // A folder named Anime.ini stands where the file should be.
        QVERIFY(QDir(m_here).mkdir("Anime.ini"));
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        LoadDatabase(here(*s), screen);
        // Nothing to keep a copy of, so nothing is replaced.
        QCOMPARE(screen.boxes.size(), 2);
        // The second box reports that no copy could be kept, so nothing is replaced and the
        // program ends.
        QCOMPARE(screen.boxes[1].text, Text::KeepCopyFailText);
        QCOMPARE(screen.log.last(), QStringLiteral("endProgram"));
        QVERIFY(QFileInfo(p("Anime.ini")).isDir());
    }

    void hostileContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParseResult>("result");
        QTest::addColumn<int>("recCount");
        const QByteArray header = "\"2003-12-24\"\r\n";
        QTest::newRow("text never closed")
            << header + "1,\"" + QByteArray(4 << 20, 'x') << ParseResult::Damaged << 0;
        QTest::newRow("a million empty lines after the header")
            << header + QByteArray(1 << 20, '\n') << ParseResult::Damaged << 0;
        QByteArray lines = header + recordLine(1, "t");
        lines += QByteArray(2 << 20, '\r');
        // Blank lines after the last record are ignored however many there are, so the single
        // record loads.
        QTest::newRow("two million empty lines after a record")
            << lines << ParseResult::Loaded << 1;
        QTest::newRow("commas after the header")
            << header + QByteArray(8 << 20, ',') << ParseResult::Loaded << 5000;
        QTest::newRow("empty lines, then a stray field")
            << header + QByteArray(1 << 20, '\n') + "x" << ParseResult::Loaded << 5000;
    }

    void hostileContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParseResult, result);
        QFETCH(int, recCount);
        writeFile("Anime.ini", bytes);
        auto s = State::create();
        ScriptedScreen screen;
        if (result == ParseResult::Damaged)
            screen.answers << Answer::No;
        LoadDatabase(here(*s), screen);
        QCOMPARE(s->RecCount, recCount);
        if (result == ParseResult::Damaged) {
            QCOMPARE(screen.log, QStringList({"message:数据文件异常", "endProgram"}));
        } else {
            // The rows that reach MaxRecords here all carry more content than fits, so the
            // too-many box comes before the hand-over.
            const bool told = recCount == State::MaxRecords;
            QCOMPARE(screen.log,
                     (told ? QStringList{"message:记录过多"} : QStringList()) + HandOver);
        }
        // The load never rewrites the file, whether it succeeds or the user answers No.
        QCOMPARE(readFile("Anime.ini"), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueLoad)
#include "tst_catalogue_load.moc"
