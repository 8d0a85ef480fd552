/*
 * Runs the built program across its commands and checks help, exit statuses, check's reports and
 * repair. Each run through mirelda() returns exit status, standard output and standard error. Most
 * slots write their own catalogue into a fresh QTemporaryDir, run check or repair there, and then
 * compare the folder's files and bytes. Expected catalogues come from parsing the sample
 * in-process and serialising it, so repaired files are compared byte for byte. In the rows here,
 * status 2 marks a refused command line and status 1 a file or value that failed.
 */
#include "catalogue_codec.h"
#include "cli_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

// The command line as a whole: help, exit statuses, check and repair.
class TestCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Fills m_dir once, and exitStatus then checks that every run leaves its Anime.ini and empty/
    // untouched.
    void initTestCase() { FillCliFolder(m_dir); }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("outPart");
        QTest::newRow("--help") << QStringList{"--help"} << QStringLiteral("用法 / Usage");
        QTest::newRow("-h") << QStringList{"-h"} << QStringLiteral("退出状态 / Exit status");
        QTest::newRow("--version") << QStringList{"--version"} << QStringLiteral("mirelda 2.10");
        QTest::newRow("--help lists the column names")
            << QStringList{"--help"} << QStringLiteral("等级（rating、星级、评分、评级）");
        QTest::newRow("--help gives the rule for unknown columns")
            << QStringList{"--help"} << QStringLiteral("--unknown-columns refuse|ignore|synopsis");
        QTest::newRow("--help gives the limit of errors")
            << QStringList{"--help"} << QStringLiteral("--max-errors N");
        QTest::newRow("--help lists the workbook")
            << QStringList{"--help"} << QStringLiteral("--format csv|xlsx|html|json");
        QTest::newRow("--help lists repair")
            << QStringList{"--help"} << QStringLiteral("mirelda repair [CATALOGUE]");
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, outPart);
        // Every row must exit 0 and put its piece on standard output.
        const Run r = mirelda(args, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(outPart), r.out.constData());
    }

    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errPart");

        // Status 2 rows are refused while the command line is read. Status 1 rows get past it and
        // fail on a file or a value.
        QTest::newRow("unknown command")
            << QStringList{"frobnicate"} << 2 << QStringLiteral("未知的命令");
        QTest::newRow("unknown option")
            << QStringList{"check", "--bogus"} << 2 << QStringLiteral("参数有误");
        QTest::newRow("option without value")
            << QStringList{"export", "--format"} << 2 << QStringLiteral("参数有误");
        QTest::newRow("unknown format")
            << QStringList{"export", "--format", "pdf"} << 2 << QStringLiteral("pdf");
        QTest::newRow("unknown encoding")
            << QStringList{"export", "--encoding", "big5"} << 2 << QStringLiteral("big5");
        QTest::newRow("encoding for json")
            << QStringList{"export", "--format", "json", "--encoding", "gb18030"} << 2
            << QStringLiteral("--encoding");
        QTest::newRow("encoding for xlsx")
            << QStringList{"export", "--format", "xlsx", "--encoding", "utf-8"} << 2
            << QStringLiteral("--encoding 只用于 csv");
        QTest::newRow("mode for export")
            << QStringList{"export", "--mode", "replace"} << 2 << QStringLiteral("--mode");
        QTest::newRow("format for check")
            << QStringList{"check", "--format", "csv"} << 2 << QStringLiteral("--format");
        QTest::newRow("import without file") << QStringList{"import"} << 2 << QStringLiteral("CSV");
        QTest::newRow("unknown mode")
            << QStringList{"import", "--mode", "merge", "good.csv"} << 2 << QStringLiteral("merge");
        // The catalogue must be called Anime.ini, so other.ini is refused and the message names
        // the expected name.
        QTest::newRow("import into another name")
            << QStringList{"import", "good.csv", "other.ini"} << 2 << QStringLiteral("Anime.ini");
        QTest::newRow("export over the catalogue")
            << QStringList{"export", "--output", "Anime.ini"} << 2 << QStringLiteral("--output");
        QTest::newRow("check two files")
            << QStringList{"check", "a", "b"} << 2 << QStringLiteral("check");
        QTest::newRow("strict for export")
            << QStringList{"export", "--strict"} << 2 << QStringLiteral("--strict");
        // A missing source file is a status 1 failure, unlike the wrongly named target in the next
        // row, which is status 2.
        QTest::newRow("repair from a missing file")
            << QStringList{"repair", "other.ini"} << 1 << QStringLiteral("other.ini：找不到文件");
        QTest::newRow("repair into another name")
            << QStringList{"repair", "bad.csv", "other.ini"} << 2 << QStringLiteral("Anime.ini");
        QTest::newRow("append without a file")
            << QStringList{"repair", "--append"} << 2 << QStringLiteral("--append");
        QTest::newRow("append for check")
            << QStringList{"check", "--append"} << 2 << QStringLiteral("--append");
        QTest::newRow("check missing file") << QStringList{"check", "nowhere/Anime.ini"} << 1
                                            << QStringLiteral("nowhere/Anime.ini：找不到文件");
        QTest::newRow("check damaged file")
            << QStringList{"check", "damaged"} << 1
            << QDir::toNativeSeparators(QStringLiteral("damaged/Anime.ini")) +
                   QStringLiteral(
                       "：第 2 行第 22 列（字节偏移 35）：第 1 条记录的第 8 个字段（简介）");
        QTest::newRow("export damaged file")
            << QStringList{"export", "damaged/Anime.ini"} << 1 << QStringLiteral("第 2 行第 22 列");
        QTest::newRow("import bad value")
            << QStringList{"import", "bad.csv", "empty"} << 1
            << QStringLiteral("bad.csv：第 3 行 B 列（碟数）：碟数“100”");
        QTest::newRow("import missing csv") << QStringList{"import", "none.csv", "empty"} << 1
                                            << QStringLiteral("none.csv：找不到文件");
        QTest::newRow("unknown import encoding")
            << QStringList{"import", "--encoding", "big5", "good.csv"} << 2
            << QStringLiteral("big5");
        QTest::newRow("keep duplicates when replacing")
            << QStringList{"import", "--mode", "replace", "--keep-duplicates", "good.csv"} << 2
            << QStringLiteral("--keep-duplicates");
        QTest::newRow("keep duplicates for check") << QStringList{"check", "--keep-duplicates"} << 2
                                                   << QStringLiteral("--keep-duplicates");
        QTest::newRow("strict for export")
            << QStringList{"export", "--strict"} << 2 << QStringLiteral("--strict");
        QTest::newRow("unknown columns for export")
            << QStringList{"export", "--unknown-columns", "ignore"} << 2
            << QStringLiteral("--unknown-columns");
        QTest::newRow("max errors for check")
            << QStringList{"check", "--max-errors", "0"} << 2 << QStringLiteral("--max-errors");
        QTest::newRow("max errors not a number")
            << QStringList{"import", "--max-errors", "all", "good.csv"} << 2
            << QStringLiteral("--max-errors 应为 0 或正整数");
        QTest::newRow("negative max errors") << QStringList{"import", "--max-errors=-1", "good.csv"}
                                             << 2 << QStringLiteral("--max-errors 应为 0 或正整数");
        // Forcing UTF-8 on the GBK file fails at its first cell, row 1, column A.
        QTest::newRow("import forced to the wrong encoding")
            << QStringList{"import", "--encoding", "utf-8", "gbk.csv", "empty"} << 1
            << QStringLiteral("gbk.csv：第 1 行 A 列：不是 UTF-8 编码的文字");
    }

    void exitStatus()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, errPart);
        // The catalogue is read before the run so that any write to it shows. No row may create
        // empty/Anime.ini, including the imports aimed at empty/.
        const QByteArray before = ReadFileBytes(path(QStringLiteral("Anime.ini")));
        const Run r = mirelda(args, m_dir.path());
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
        // Failures go to standard error only.
        QVERIFY(r.out.isEmpty());
        QCOMPARE(ReadFileBytes(path(QStringLiteral("Anime.ini"))), before);
        QVERIFY(!QFile::exists(path(QStringLiteral("empty/Anime.ini"))));
    }

    // ./Anime.ini by default, a folder or the file itself. A name the
    // program makes is shown as the system writes paths (C:\...\Anime.ini on
    // Windows); one typed is shown as typed.
    void checkCountsRecords_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("shown");
        // A name the program builds from a folder, or by default, is shown with native separators,
        // while a path typed in full is echoed as typed.
        const QString made = QDir::toNativeSeparators(path(QStringLiteral("Anime.ini")));
        QTest::newRow("by default") << QStringList{"check"} << made;
        QTest::newRow("a folder") << QStringList{"check", m_dir.path()} << made;
        QTest::newRow("the file") << QStringList{"check", path(QStringLiteral("Anime.ini"))}
                                  << path(QStringLiteral("Anime.ini"));
    }

    void checkCountsRecords()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, shown);
        const Run r = mirelda(args, m_dir.path());
        QCOMPARE(r.code, 0);
        // The whole line is compared: the name, three records and the encoding GB18030.
        QCOMPARE(QString::fromUtf8(r.out), shown + QStringLiteral("：3 条记录，编码 GB18030\n"));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // A catalogue cut short in its last record: check counts the records
    // before the damage and points at repair, which makes them the catalogue.
    void repairKeepsTheReadableRecords()
    {
        QTemporaryDir dir;
        // The sample followed by a fourth record cut off inside its synopsis quote.
        const QByteArray cut = ReadFileBytes(Sample) + "4,\"丁\",\"\",1,\"\",\"\",\"B\",\"never";
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), cut);
        // A Backup.txt that must survive the repair unchanged.
        WriteFileBytes(dir.filePath(QStringLiteral("Backup.txt")), "an older good backup");

        const Run check = mirelda({"check"}, dir.path());
        QCOMPARE(check.code, 1);
        // check fails, but it counts the three records before the damage and names the repair
        // command.
        QVERIFY2(check.err.contains(QStringLiteral("损坏处之前能读出 3 条记录")) &&
                     check.err.contains(QStringLiteral("mirelda repair")),
                 qPrintable(check.err));

        const Run repair = mirelda({"repair"}, dir.path());
        QCOMPARE(repair.code, 0);
        QVERIFY2(QString::fromUtf8(repair.out).contains(QStringLiteral("3 条记录已写成新的碟库")),
                 repair.out.constData());
        const QStringList files = FolderEntries(dir.path());
        // Three files: the new Anime.ini, the damaged original kept under Anime.ini.damaged- plus
        // a suffix (expected at index 1), and Backup.txt, untouched.
        QCOMPARE(files.size(), 3);
        QVERIFY2(files[1].startsWith(QStringLiteral("Anime.ini.damaged-")), qPrintable(files[1]));
        QCOMPARE(ReadFileBytes(dir.filePath(files[1])), cut);
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Backup.txt"))),
                 QByteArray("an older good backup"));
        // What the program saves for the sample's records.
        auto s = State::create();
        Catalogue::parseCatalogue(ReadFileBytes(Sample), *s);
        const QByteArray repaired = ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini")));
        // Both dates are accepted because currentDate is read after the repair, and midnight may
        // have passed in between.
        QVERIFY(repaired == Catalogue::serialiseCatalogue(*s, QDate::currentDate()) ||
                repaired == Catalogue::serialiseCatalogue(*s, QDate::currentDate().addDays(-1)));

        // A catalogue that reads is left alone.
        const Run again = mirelda({"repair"}, dir.path());
        // A second repair finds nothing damaged and must change no file and add none.
        QCOMPARE(again.code, 0);
        QVERIFY2(QString::fromUtf8(again.out).contains(QStringLiteral("没有损坏")),
                 again.out.constData());
        QCOMPARE(FolderEntries(dir.path()), files);
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))), repaired);
    }

    // The kept copy of a damaged catalogue: check points at repair with its
    // name, and repair takes its records back, in place of the catalogue or
    // added to it.
    void repairFromAnotherFile_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("in place of the catalogue") << false;
        QTest::newRow("added to it") << true;
    }

    void repairFromAnotherFile()
    {
        QFETCH(bool, append);
        QTemporaryDir dir;
        // The kept copy has a name of the kind repair gives a damaged original, and its bytes are
        // the sample plus a cut fourth record.
        const QString kept = QStringLiteral("Anime.ini.damaged-20261214-101500");
        const QByteArray damaged =
            ReadFileBytes(Sample) + "4,\"丁\",\"\",1,\"\",\"\",\"B\",\"never";
        // The current catalogue holds a single record, "new one", so replacing and appending give
        // different results.
        const QByteArray current =
            "\"2026-12-14\"\r\n1,\"new one\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
        WriteFileBytes(dir.filePath(kept), damaged);
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), current);

        const Run check = mirelda({"check", kept}, dir.path());
        QCOMPARE(check.code, 1);
        // For a file other than the default, check's advice quotes that file's name in the repair
        // command.
        QVERIFY2(check.err.contains(QStringLiteral("mirelda repair \"%1\"").arg(kept)),
                 qPrintable(check.err));

        const Run repair =
            mirelda(append ? QStringList{"repair", "--append", kept} : QStringList{"repair", kept},
                    dir.path());
        QCOMPARE(repair.code, 0);
        // The report begins with the catalogue's native path and names the file the records came
        // from.
        QVERIFY2(
            QString::fromUtf8(repair.out)
                .startsWith(QDir::toNativeSeparators(dir.filePath(QStringLiteral("Anime.ini"))) +
                            QStringLiteral("：从 ") + kept),
            repair.out.constData());
        auto sample = State::create();
        Catalogue::parseCatalogue(ReadFileBytes(Sample), *sample);
        auto now = State::create();
        QCOMPARE(Catalogue::parseCatalogue(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))),
                                           *now)
                     .result,
                 Catalogue::ParseResult::Loaded);
        QStringList titles;
        for (int slot = 1; slot <= now->RecCount; ++slot)
            titles << now->at(Field::Title, slot).text();
        QStringList expected;
        for (int slot = 1; slot <= sample->RecCount; ++slot)
            expected << sample->at(Field::Title, slot).text();
        // Appending keeps the current record as well as the sample's three.
        if (append)
            expected.prepend(QStringLiteral("new one"));
        // The save groups them by location.
        titles.sort();
        expected.sort();
        QCOMPARE(titles, expected);
        // Nothing the user had is gone: the kept copy stays, and the catalogue
        // replaced is set aside or backed up.
        QCOMPARE(ReadFileBytes(dir.filePath(kept)), damaged);
        const QStringList files = FolderEntries(dir.path());
        // Appending backs up the old catalogue to Backup.txt. Replacing sets it aside under
        // Anime.ini.before-repair- and makes no Backup.txt.
        if (append) {
            QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Backup.txt"))), current);
        } else {
            const QStringList aside = files.filter(QStringLiteral("Anime.ini.before-repair-"));
            QCOMPARE(aside.size(), 1);
            QCOMPARE(ReadFileBytes(dir.filePath(aside.first())), current);
            QVERIFY(!files.contains(QStringLiteral("Backup.txt")));
        }

        // A second append finds every record there already and writes nothing.
        if (append) {
            // A second append writes nothing, so the catalogue and Backup.txt must keep the bytes
            // the first append left.
            const QByteArray before = ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini")));
            const Run again = mirelda({"repair", "--append", kept}, dir.path());
            QCOMPARE(again.code, 0);
            QVERIFY2(QString::fromUtf8(again.out).contains(QStringLiteral("加入了 0 条")),
                     again.out.constData());
            QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))), before);
            QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Backup.txt"))), current);
        }
    }

    // Files that read in silence but would lose records at the next save:
    // check says so and fails, and repair keeps every record.
    void damageThatReadInSilence_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        // The sample without its first line, that is, the records alone.
        const QByteArray records =
            ReadFileBytes(Sample).sliced(ReadFileBytes(Sample).indexOf('\n') + 1);
        QByteArray doubled = ReadFileBytes(Sample);
        // Every CRLF becomes CR CR LF, which is what converting line ends twice gives.
        doubled.replace("\r\n", "\r\r\n");
        // A first line of 0 says the catalogue is empty, even though records follow.
        QTest::newRow("0, then records")
            << "0\r\n" + records << QStringLiteral("第一行表示碟库是空的");
        QTest::newRow("line ends converted twice") << doubled << QStringLiteral("CR CR LF");
        QTest::newRow("no header line") << records << QStringLiteral("不是日期");
    }

    void damageThatReadInSilence()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), bytes);
        const Run check = mirelda({"check"}, dir.path());
        QCOMPARE(check.code, 1);
        QVERIFY2(check.err.contains(why) && check.err.contains(QStringLiteral("mirelda repair")),
                 qPrintable(check.err));

        const Run repair = mirelda({"repair"}, dir.path());
        QCOMPARE(repair.code, 0);
        auto s = State::create();
        Catalogue::parseCatalogue(ReadFileBytes(Sample), *s);
        const QByteArray repaired = ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini")));
        // Repair rebuilds the sample exactly, dated today or, if midnight has passed, yesterday.
        QVERIFY2(repaired == Catalogue::serialiseCatalogue(*s, QDate::currentDate()) ||
                     repaired ==
                         Catalogue::serialiseCatalogue(*s, QDate::currentDate().addDays(-1)),
                 repaired.constData());
    }

    // A GBK catalogue whose bytes are valid UTF-8 too is the code page's.
    void checkNamesTheCodePage()
    {
        QTemporaryDir dir;
        // The record bytes are valid both as UTF-8 and as GBK. The program must take them as
        // GB18030, and the export must show the text read that way.
        WriteFileBytes(
            dir.filePath(QStringLiteral("Anime.ini")),
            "\"2026-12-14\"\r\n1,\"\xC4\xA7\xC5\xAE\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n"
            "2,\"\xD0\xA1\xC3\xA8\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n");
        const Run r = mirelda({"check"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(QString::fromUtf8(r.out).endsWith(QStringLiteral("2 条记录，编码 GB18030\n")),
                 r.out.constData());
        const Run json = mirelda({"export", "--format", "json"}, dir.path());
        QVERIFY2(QString::fromUtf8(json.out).contains(QStringLiteral("魔女")),
                 json.out.constData());
    }

    // Bytes the next save would turn into "\uFFFD" are warnings; --strict
    // makes them errors.
    void checkWarnsOfBytesNotGb18030_data()
    {
        QTest::addColumn<bool>("strict");
        QTest::newRow("warning") << false;
        QTest::newRow("strict") << true;
    }

    void checkWarnsOfBytesNotGb18030()
    {
        QFETCH(bool, strict);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")),
                       "\"2003-12-24\"\r\n1,\"a\xFF\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n");
        const Run r =
            mirelda(strict ? QStringList{"check", "--strict"} : QStringList{"check"}, dir.path());
        // The record still counts and standard output is the same either way; only the exit status
        // depends on --strict.
        QCOMPARE(r.code, strict ? 1 : 0);
        const QString out = QString::fromUtf8(r.out);
        QVERIFY2(out.endsWith(QStringLiteral("Anime.ini：1 条记录，编码 GB18030\n")),
                 qPrintable(out));
        QVERIFY2(r.err.contains(
                     QStringLiteral("Anime.ini：警告：第 2 行第 5 列：字节 FF 不是 GB18030 编码")),
                 qPrintable(r.err));
    }

    // Refused with nothing written: the import while changes of a window
    // that did not end cleanly wait in the recovery file, the repair while a
    // window has the catalogue open.
    void refusedWithoutWriting_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("blocker"); // recovery, lock
        QTest::addColumn<QString>("errPart");
        QTest::newRow("import, recovery file") << QStringList{"import", "CSV", "."} << "recovery"
                                               << QStringLiteral("请先打开 Mirelda 窗口");
        QTest::newRow("repair, window open")
            << QStringList{"repair"} << "lock" << QStringLiteral("正由运行中的 Mirelda 打开");
    }

    void refusedWithoutWriting()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, blocker);
        QFETCH(QString, errPart);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), ReadFileBytes(Sample));
        QLockFile lock(dir.filePath(QStringLiteral("Anime.ini.lock")));
        // The blocker is either a held lock, as a running window keeps, or a recovery file with
        // pending changes. The test process holds the lock itself, so to the program it belongs to
        // another process.
        if (blocker == QLatin1String("lock"))
            QVERIFY(lock.tryLock(0));
        else
            WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini.recovery")), "changes");
        // The listing before the run must match the one after it, so neither a backup nor a
        // temporary file may appear.
        const QStringList before = FolderEntries(dir.path());
        // The list read is good.csv in m_dir, given by absolute path because the run's working
        // folder is dir.
        args.replaceInStrings(QStringLiteral("CSV"), path(QStringLiteral("good.csv")));
        const Run r = mirelda(args, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
        QCOMPARE(FolderEntries(dir.path()), before);
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))), ReadFileBytes(Sample));
    }

    // Something that is no lock file where the lock goes is never read: a
    // pipe or a link to an endless device hangs neither the import nor the
    // repair, and stays as it is.
    void lockThatIsNoFileHangsNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("kind"); // fifo, zero
        for (const char* kind : {"fifo", "zero"}) {
            QTest::addRow("import, %s", kind) << QStringList{"import", "CSV", "."} << kind;
            QTest::addRow("repair, %s", kind) << QStringList{"repair"} << kind;
        }
    }

    void lockThatIsNoFileHangsNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), ReadFileBytes(Sample));
        const QString lockPath = dir.filePath(QStringLiteral("Anime.ini.lock"));
#ifdef Q_OS_WIN
        QSKIP("No named pipe or link to an endless device a test can make on Windows");
#else
        // A FIFO blocks a reader until a writer opens it, and /dev/zero never ends, so reading
        // either one as a lock file would hang.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0644), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), lockPath));
#endif
        args.replaceInStrings(QStringLiteral("CSV"), path(QStringLiteral("good.csv")));
        QElapsedTimer took;
        took.start();
        const Run r = mirelda(args, dir.path());
        // 20 seconds is well under run()'s 60-second wait, so a hang is reported here before the
        // exit-status check.
        QVERIFY2(took.elapsed() < 20000, "hung on the lock");
        // Exit 0: the run goes on even though the lock path is not a regular file.
        QCOMPARE(r.code, 0);
        const QFileInfo lock(lockPath);
        // The link and the pipe are left in place, and neither is turned into a regular file.
        QCOMPARE(lock.isSymLink(), kind == QLatin1String("zero"));
        QVERIFY(lock.exists() && !lock.isFile());
    }

    // Names in the old code page, typed as their bytes: the files they name
    // are read and written, under those very bytes, and messages show them.
    void namesInTheOldCodePage()
    {
#ifdef Q_OS_WIN
        QSKIP("Names are UTF-16 on Windows, never bytes of a code page");
#else
        QTemporaryDir dir;
        const QByteArray base = QFile::encodeName(dir.path()) + '/';
        // These names are byte sequences that are invalid as UTF-8, and mkdir and writeRaw create
        // them with no conversion to text.
        const QByteArray folder = "\xB5\xFA", csv = "\xD0\xC2.csv", list = "\xC7\xE5\xB5\xA5.csv";
        QCOMPARE(::mkdir(base + folder, 0755), 0);
        QVERIFY(writeRaw(base + folder + "/Anime.ini", ReadFileBytes(Sample)));
        QVERIFY(writeRaw(base + csv, "片名\r\n新片\r\n"));
        // printf's octal escapes give the same bytes as folder, csv and list, so the shell passes
        // those bytes to the program unchanged.
        const QString names =
            QStringLiteral("d=$(printf '\\265\\372'); c=$(printf '\\320\\302.csv');"
                           " o=$(printf '\\307\\345\\265\\245.csv'); ");

        Run r = shell(names + QStringLiteral("\"$0\" import \"$c\" \"$d\""), dir.path());
        QCOMPARE(r.code, 0);
        // In messages the name's bytes appear as \x escapes, followed by /Anime.ini.
        QVERIFY2(
            QString::fromUtf8(r.out).startsWith(QStringLiteral("\\xB5\\xFA/Anime.ini：导入 1 条")),
            r.out.constData());
        r = shell(names + QStringLiteral("\"$0\" export --output \"$d/$o\" \"$d\""), dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        const QByteArray exported = readRaw(base + folder + '/' + list);
        QVERIFY(exported.contains("新片"));
        // The listings are compared byte for byte: the export landed in the folder under list's
        // bytes, the import made Backup.txt, and nothing new appeared in the parent.
        QCOMPARE(rawEntries(base + folder), QList<QByteArray>({"Anime.ini", "Backup.txt", list}));
        QCOMPARE(rawEntries(base), QList<QByteArray>({folder, csv}));

        // A name that is not there is said to be missing by that name.
        r = shell(QStringLiteral("\"$0\" import \"$(printf '\\320\\303.csv')\" \"$(printf "
                                 "'\\265\\372')\""),
                  dir.path());
        QCOMPARE(r.code, 1);
        // \320\303 differs from csv's second byte, so the file is missing, and the error names it
        // in escaped form.
        QVERIFY2(r.err.startsWith(QStringLiteral("mirelda：\\xD0\\xC3.csv：找不到文件")),
                 qPrintable(r.err));
#endif
    }

    // Warnings after the record count: exit 0, or 1 with --strict.
    void checkWarnings_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("errPart");

        QTest::newRow("value outside the set")
            << QByteArray("\"2003-12-24\"\r\n1,\"a\",\"DVD-8\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n")
            << QStringLiteral("1 条记录，编码 GB18030")
            << QStringLiteral("Anime.ini：警告：第 2 行第 7 列：载体“DVD-8”");
        // A UTF-8 file with a BOM, plus a third record that repeats a title. check reports the
        // encoding it will write back, and the repeated title with both of its lines.
        QTest::newRow("re-saved as UTF-8, a title twice")
            << ReadFileBytes(Data + QStringLiteral("anime_two_records_utf8_bom.ini")) +
                   QStringLiteral("3,\"示例片名乙\",\"\",0,\"\",\"\",\"\",\"\",\"\",1\r\n").toUtf8()
            << QStringLiteral("3 条记录，编码 UTF-8（带 BOM）（程序下次保存时写回 GB18030）")
            << QStringLiteral("片名“示例片名乙”出现了 2 次（第 4、5 行）");
    }

    void checkWarnings()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QString, out);
        QFETCH(QString, errPart);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), catalogue);
        Run r = mirelda({"check"}, dir.path());
        QCOMPARE(r.code, 0);
        // Standard output is exactly the native path, a colon, the expected text and a newline.
        QCOMPARE(QString::fromUtf8(r.out),
                 QDir::toNativeSeparators(dir.filePath(QStringLiteral("Anime.ini"))) +
                     QStringLiteral("：") + out + u'\n');
        QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
        // With --strict the same warnings turn the exit status to 1.
        r = mirelda({"check", "--strict"}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(errPart), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
