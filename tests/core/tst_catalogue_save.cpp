#include "catalogue_file_fixture.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery_file.h"
#include "windows_path_limit.h"

#include <QLockFile>

#include <csignal>
#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <thread>
#include <windows.h>
#else
#include <sys/resource.h>
#endif

// Saving never damages the catalogue: every failure leaves both files as they
// were, and what interrupted saves left behind goes.
class TestCatalogueSave : public QObject, protected CatalogueFolderFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_WIN
        QVERIFY(WindowsPathLimit::enforce() > 0);
#endif
    }
    void init()
    {
        makeFolder();
    }
    void cleanup()
    {
        dropFolder();
    }

    void saveReplacesBoth()
    {
        writeFile("Anime.ini", "0\r\n");
        writeFile("Backup.txt", "old backup");
        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList{"endProgram"});
        QCOMPARE(readFile("Backup.txt"), QByteArray("0\r\n"));
        QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
        QCOMPARE(dirEntries(), QStringList({"Anime.ini", "Backup.txt"}));
    }

    void saveFailureChangesNothing_data()
    {
        QTest::addColumn<QString>("protect");  // path whose write bits are cleared
        QTest::addColumn<QString>("failFile"); // file whose writing fails part-way
        QTest::addColumn<qint64>("failAfter");
        QTest::addColumn<bool>("backupExisted");

        QTest::newRow("read-only Backup.txt") << "Backup.txt"
                                              << "" << 0LL << true;
        QTest::newRow("read-only Anime.ini") << "Anime.ini"
                                             << "" << 0LL << true;
        QTest::newRow("read-only directory") << "."
                                             << "" << 0LL << true;
        QTest::newRow("read-only directory, no backup yet") << "."
                                                            << "" << 0LL << false;
        for (qint64 n : {0LL, 1LL, 40LL, 70000LL}) {
            QTest::addRow("Backup.txt fails after %lld bytes", n) << ""
                                                                  << "Backup.txt" << n << true;
            QTest::addRow("Anime.ini fails after %lld bytes", n) << ""
                                                                 << "Anime.ini" << n << true;
        }
        QTest::newRow("Anime.ini fails, no backup before") << ""
                                                           << "Anime.ini" << 100LL << false;
    }

    void saveFailureChangesNothing()
    {
        QFETCH(QString, protect);
        QFETCH(QString, failFile);
        QFETCH(qint64, failAfter);
        QFETCH(bool, backupExisted);

        // Large enough that the last cases fail beyond the first 64 KiB piece.
        const QByteArray oldCatalogue = manyRecords(3000);
        const QByteArray oldBackup = "the backup before";
        writeFile("Anime.ini", oldCatalogue);
        if (backupExisted)
            writeFile("Backup.txt", oldBackup);
        const QStringList before = dirEntries();
#ifdef Q_OS_WIN
        if (protect == u".")
            QSKIP("A folder's read-only attribute refuses nothing on Windows");
#endif
        if (!protect.isEmpty())
            clearWriteBits(protect);

        auto s = sampleCatalogue();
        for (int slot = 3; slot <= 4000; ++slot)
            putSimple(*s, slot, QStringLiteral("新的记录%1").arg(slot), Cell(QStringLiteral("C")));
        ScriptedScreen screen;
        FailingWriter writer(failFile.isEmpty() ? QStringLiteral("<none>") : failFile, failAfter);
        SaveDatabase(here(*s), screen, writer);

        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
        QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(screen.boxes[0].text,
                 QStringLiteral("写文件失败，请关闭磁盘写保护或去掉文件只读属性。"));
        QCOMPARE(screen.boxes[0].title, QStringLiteral("输出异常"));
        QCOMPARE(screen.log, QStringList({"message:输出异常", "showMain", "closeSplash"}));
        QCOMPARE(readFile("Anime.ini"), oldCatalogue);
        QCOMPARE(readFile("Backup.txt"), backupExisted ? oldBackup : QByteArray("<missing>"));
        QCOMPARE(dirEntries(), before); // no temporary file left behind
        QCOMPARE(s->RecCount, 4000);    // the catalogue in memory is untouched
    }

#ifndef Q_OS_WIN
    // A real write error from the system: the process may not grow a file past
    // a limit, as on a disk that is full.
    void saveFailsOnFileSizeLimit()
    {
        const QByteArray oldCatalogue = manyRecords(20);
        writeFile("Anime.ini", oldCatalogue);
        writeFile("Backup.txt", "the backup before");
        auto s = sampleCatalogue();
        for (int slot = 3; slot <= 500; ++slot)
            putSimple(*s, slot, QStringLiteral("新的记录%1").arg(slot), Cell(QStringLiteral("C")));
        QVERIFY(Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)).size() > 8192);

        ScriptedScreen screen;
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 8192; // the old catalogue fits, the new one does not
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        SaveDatabase(here(*s), screen);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(screen.log, QStringList({"message:输出异常", "showMain", "closeSplash"}));
        QCOMPARE(readFile("Anime.ini"), oldCatalogue);
        QCOMPARE(readFile("Backup.txt"), QByteArray("the backup before"));
        QCOMPARE(dirEntries(), QStringList({"Anime.ini", "Backup.txt"}));
    }

    // A disk that is really full: a small tmpfs, where the system allows it.
    // A file small enough to sit in a write buffer fails only when the buffer
    // is flushed.
#else
    // A file another program holds open without letting it be replaced (an
    // editor, Excel, a virus scan) is waited for a while; held on, the save
    // fails and changes nothing.
    void saveWaitsForAHeldFile_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("heldFor"); // ms; -1: until the save is over
        QTest::addColumn<bool>("saved");

        QTest::newRow("Anime.ini, let go soon") << "Anime.ini" << 600 << true;
        QTest::newRow("Backup.txt, let go soon") << "Backup.txt" << 600 << true;
        QTest::newRow("Anime.ini, held on") << "Anime.ini" << -1 << false;
        QTest::newRow("Backup.txt, held on") << "Backup.txt" << -1 << false;
    }

    void saveWaitsForAHeldFile()
    {
        QFETCH(QString, held);
        QFETCH(int, heldFor);
        QFETCH(bool, saved);

        const QByteArray oldCatalogue = manyRecords(20);
        writeFile("Anime.ini", oldCatalogue);
        writeFile("Backup.txt", "the backup before");
        const HANDLE h = ::CreateFileW(
            reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(p(held)).utf16()),
            GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(h != INVALID_HANDLE_VALUE);
        std::thread release;
        if (heldFor >= 0)
            release = std::thread([h, heldFor] {
                ::Sleep(DWORD(heldFor));
                ::CloseHandle(h);
            });

        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        if (release.joinable())
            release.join();
        else
            ::CloseHandle(h);

        if (saved) {
            QCOMPARE(screen.log, QStringList{"endProgram"});
            QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
            QCOMPARE(readFile("Backup.txt"), oldCatalogue);
        } else {
            QCOMPARE(screen.log, QStringList({"message:输出异常", "showMain", "closeSplash"}));
            QCOMPARE(readFile("Anime.ini"), oldCatalogue);
            QCOMPARE(readFile("Backup.txt"), QByteArray("the backup before"));
            // The old backup's second name cannot go while the file is held;
            // the next save takes it away.
            if (held == u"Backup.txt" && dirEntries().size() == 3) {
                QCOMPARE(dirEntries().value(2), QStringLiteral("Backup.txt.previous"));
                ScriptedScreen again;
                SaveDatabase(here(*s), again);
                QCOMPARE(again.log, QStringList{"endProgram"});
            }
        }
        QCOMPARE(dirEntries(), QStringList({"Anime.ini", "Backup.txt"}));
    }
#endif

    void saveFailsOnFullDisk_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("fullBefore");
        QTest::newRow("the new catalogue outgrows the disk") << 3000 << false;
        QTest::newRow("the disk is full already, a small catalogue") << 2 << true;
    }

    void saveFailsOnFullDisk()
    {
        QFETCH(int, records);
        QFETCH(bool, fullBefore);
        const SmallDisk disk(p("small"), "64k");
        if (!disk.mounted())
            QSKIP("cannot mount a small tmpfs here (needs root with CAP_SYS_ADMIN)");
        m_here = p("small");
        const QByteArray oldCatalogue = manyRecords(20);
        writeFile("Anime.ini", oldCatalogue);
        writeFile("Backup.txt", "the backup before");
        if (fullBefore)
            disk.fill(true);
        auto s = sampleCatalogue();
        for (int slot = 3; slot <= records; ++slot)
            putSimple(*s, slot, QStringLiteral("新的记录%1").arg(slot), Cell(QStringLiteral("C")));

        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        disk.fill(false);
        QCOMPARE(screen.log, QStringList({"message:输出异常", "showMain", "closeSplash"}));
        QCOMPARE(readFile("Anime.ini"), oldCatalogue);
        QCOMPARE(readFile("Backup.txt"), QByteArray("the backup before"));
        QCOMPARE(dirEntries(), QStringList({"Anime.ini", "Backup.txt"}));
    }

    // The box keeps its text; its detail names the file that failed and why.
    void saveFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("protect");
        QTest::addColumn<QString>("failFile");
        QTest::addColumn<bool>("restoreFails");
        QTest::addColumn<QStringList>("detailHas"); // "@name": that file's full path

        QTest::newRow("read-only Anime.ini") << "Anime.ini"
                                             << "" << false << QStringList{"@Anime.ini", "只读"};
        QTest::newRow("read-only Backup.txt") << "Backup.txt"
                                              << "" << false << QStringList{"@Backup.txt", "只读"};
        QTest::newRow("Backup.txt write fails")
            << ""
            << "Backup.txt" << false << QStringList{"@Backup.txt"};
        QTest::newRow("Anime.ini write fails") << ""
                                               << "Anime.ini" << false << QStringList{"@Anime.ini"};
        QTest::newRow("Anime.ini fails, backup cannot be put back")
            << ""
            << "Anime.ini" << true
            << QStringList{"@Anime.ini", "未能恢复原来的 Backup.txt", "@Backup.txt.previous"};
    }

    void saveFailureSaysWhy()
    {
        QFETCH(QString, protect);
        QFETCH(QString, failFile);
        QFETCH(bool, restoreFails);
        QFETCH(QStringList, detailHas);

        writeFile("Anime.ini", manyRecords(20));
        writeFile("Backup.txt", "the backup before");
        if (!protect.isEmpty())
            clearWriteBits(protect);
        auto s = sampleCatalogue();
        ScriptedScreen screen;
        const QString target = failFile.isEmpty() ? QStringLiteral("<none>") : failFile;
        std::unique_ptr<FailingWriter> writer = restoreFails
                                                    ? std::make_unique<NoRenameWriter>(target, 10)
                                                    : std::make_unique<FailingWriter>(target, 10);
        SaveDatabase(here(*s), screen, *writer);

        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].text, Text::WriteFailText);
        for (QString part : detailHas) {
            if (part.startsWith(u'@'))
                part = QDir::toNativeSeparators(p(part.mid(1)));
            QVERIFY2(screen.boxes[0].detail.contains(part), qPrintable(screen.boxes[0].detail));
        }
        QCOMPARE(readFile("Anime.ini"), manyRecords(20));
        if (!restoreFails)
            QCOMPARE(readFile("Backup.txt"), QByteArray("the backup before"));
    }

    // The old backup is kept by name, never read: no size of it fails a save,
    // and a failed save still puts it back as it was.
    void backupOfAnySize_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("save succeeds") << false;
        QTest::newRow("Anime.ini write fails") << true;
    }

    void backupOfAnySize()
    {
        QFETCH(bool, saveFails);
        const QByteArray oldCatalogue = manyRecords(20);
        writeFile("Anime.ini", oldCatalogue);
        // Sparse, above the size any catalogue may have, with marks at both ends.
        const qint64 size = Catalogue::MaxFileSize * 2;
        {
            QFile big(p("Backup.txt"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write("first");
            QVERIFY(big.resize(size));
            QVERIFY(big.seek(size - 4));
            big.write("last");
        }
        auto s = sampleCatalogue();
        ScriptedScreen screen;
        FailingWriter writer(saveFails ? QStringLiteral("Anime.ini") : QStringLiteral("<none>"),
                             10);
        SaveDatabase(here(*s), screen, writer);

        QCOMPARE(screen.ended, !saveFails);
        QCOMPARE(dirEntries(), QStringList({"Anime.ini", "Backup.txt"}));
        if (!saveFails) {
            QCOMPARE(readFile("Backup.txt"), oldCatalogue);
            QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
            return;
        }
        QCOMPARE(readFile("Anime.ini"), oldCatalogue);
        QFile big(p("Backup.txt"));
        QCOMPARE(big.size(), size);
        QVERIFY(big.open(QIODevice::ReadOnly));
        QCOMPARE(big.read(5), QByteArray("first"));
        QVERIFY(big.seek(size - 4));
        QCOMPARE(big.read(4), QByteArray("last"));
    }

    // What interrupted saves of earlier runs left is removed by the next save
    // that succeeds, however much of it there is. Only names this program
    // makes go, and only files from before it started: a user's files named
    // alike stay, and so does a write another program may still be making.
    void saveRemovesOnlyItsLeftovers_data()
    {
        QTest::addColumn<int>("depth"); // the folder's path in characters; 0 the test's own
        QTest::newRow("the test's folder") << 0;
        // Where the names beside "Anime.ini" pass MAX_PATH, and where the folder does.
        QTest::newRow("folder of 245 characters") << 245;
        QTest::newRow("folder of 300 characters") << 300;
    }

    void saveRemovesOnlyItsLeftovers()
    {
        QFETCH(int, depth);
        if (depth)
            m_here = DeepFolder(m_here, depth);
        QVERIFY(!m_here.isEmpty());
        writeFile("Anime.ini", manyRecords(3));
        writeFile("Backup.txt", "the backup before");
        QStringList leftovers{"Backup.txt.previous", "Anime.ini.mirelda-save-Qw3rTy",
                              "Backup.txt.mirelda-save-aBcDeF"};
        for (int i = 1; i < 100; ++i)
            leftovers << QStringLiteral("Backup.txt.previous%1").arg(i);
        const QString recoveryLeftover = "Anime.ini.recovery.mirelda-save-XyZ4bc";
        const QStringList mine{"Anime.ini.MyCopy",          "Backup.txt.OldBak",
                               "Anime.ini.QwErTy",          "Backup.txt.aBcDeF",
                               "Anime.ini.recovery.XyZabc", "Anime.ini.backup",
                               "Backup.txt.Before",         "Anime.ini.mirelda-save-toolong",
                               "Anime.ini.mirelda-save-",   "Anime.ini.damaged-20031224-120000"};
        const QStringList fresh{"Anime.ini.mirelda-save-n3wOne",
                                "Anime.ini.recovery.mirelda-save-n3wTwo"};
        const QDateTime longAgo = QDateTime::currentDateTime().addDays(-1);
        for (const QString& name : leftovers + mine + QStringList{recoveryLeftover}) {
            writeFile(name, "left over");
            QFile f(p(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        for (const QString& name : fresh)
            writeFile(name, "being written");

        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList{"endProgram"});
        QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
        QCOMPARE(readFile("Backup.txt"), manyRecords(3));
        QStringList expected =
            mine + fresh + QStringList{"Anime.ini", "Backup.txt", recoveryLeftover};
        expected.sort();
        QCOMPARE(dirEntries(), expected);
        for (const QString& name : mine)
            QCOMPARE(readFile(name), QByteArray("left over"));

        // The recovery file's own leftovers go with its next write.
        CatalogueWriter writer;
        QCOMPARE(WriteRecoveryFile(m_here, "0\r\n", writer), RecoveryWrite::Written);
        expected.replace(expected.indexOf(recoveryLeftover), "Anime.ini.recovery");
        expected.sort();
        QCOMPARE(dirEntries(), expected);
    }

    // While another program holds the catalogue, the temporary files may be
    // its own: a save, and a recovery write, leave them all.
    void leftoversStayWhileAnotherProgramHoldsTheLock()
    {
        writeFile("Anime.ini", manyRecords(3));
        const QStringList leftovers{"Anime.ini.mirelda-save-Qw3rTy",
                                    "Anime.ini.recovery.mirelda-save-XyZ4bc"};
        for (const QString& name : leftovers) {
            writeFile(name, "left over");
            QFile f(p(name));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                  QFileDevice::FileModificationTime));
        }
        QLockFile other(p("Anime.ini.lock"));
        QVERIFY(other.tryLock(0));

        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList{"endProgram"});
        CatalogueWriter writer;
        QCOMPARE(WriteRecoveryFile(m_here, "0\r\n", writer), RecoveryWrite::Written);
        for (const QString& name : leftovers)
            QCOMPARE(readFile(name), QByteArray("left over"));
    }

    // Yes to the read-error question sets the damaged file aside by renaming
    // it, whatever its size, and the save that follows keeps the backup there
    // was instead of backing up the empty catalogue.
    void damagedCatalogueStartedAnew_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut short in its last record") << "cut";
        QTest::newRow("1 GiB, sparse") << "sparse";
    }

    void damagedCatalogueStartedAnew()
    {
        QFETCH(QString, damage);
        if (damage == QLatin1String("cut")) {
            writeFile("Anime.ini", manyRecords(4).chopped(9));
        } else {
            QFile big(p("Anime.ini"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write("\"2003-12-24\"\r\n");
            QVERIFY(big.resize(qint64(1) << 30));
        }
        writeFile("Backup.txt", "an older good backup");
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(p("Anime.ini")).constData(), &before), 0);

        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        LoadDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList{"message:数据文件异常"} + HandOver);
        if (damage == QLatin1String("cut"))
            QVERIFY2(screen.boxes[0].detail.contains(QStringLiteral("损坏处之前有 3 条完整的记录")),
                     qPrintable(screen.boxes[0].detail));
        const QString aside = QStringLiteral("Anime.ini.damaged-20031224-120000");
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(p(aside)).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino); // the same file, not a copy
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));

        putSimple(*s, 1, QStringLiteral("新记录"), Cell(QStringLiteral("B")));
        ScriptedScreen saver;
        SaveDatabase(here(*s), saver);
        QCOMPARE(saver.log, QStringList{"endProgram"});
        QCOMPARE(readFile("Backup.txt"), QByteArray("an older good backup"));
        QCOMPARE(readFile("Anime.ini"), Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)));
        QCOMPARE(dirEntries(), QStringList({"Anime.ini", aside, "Backup.txt"}));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueSave)
#include "tst_catalogue_save.moc"
