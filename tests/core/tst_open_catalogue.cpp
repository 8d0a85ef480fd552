/*
 * Checks what OpenCatalogue does for each open purpose in each file situation, then checks that a
 * window load can take its result from a CatalogueReadAhead into a State. Each data row builds one
 * situation in a temporary folder: a good, damaged or over-full file, a missing file, a directory
 * where the file should be, a waiting recovery file, a lock held by the test, or a missing folder.
 * The test compares the reported reason with the expected one. When the open goes through, it also
 * checks the record count, whether the table is the whole file, the kept bytes and how long the
 * lock lasts.
 */
#include "catalogue_lock.h"
#include "catalogue_read_ahead.h"
#include "file_support.h"
#include "open_catalogue.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

// Lets OpenPurpose serve as a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(OpenPurpose)

namespace {

const QByteArray Good = "\"2003-12-24\"\r\n1,\"a\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n"
                        "2,\"b\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
// One whole record, then a synopsis whose quote never closes.
const QByteArray Damaged = "\"2003-12-24\"\r\n1,\"a\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n"
                           "2,\"b\",\"\",1,\"\",\"\",\"B\",\"never closed\r\n";

// Writes MaxRecords + 1 records after the header, numbered from 1 and titled t1, t2 and so on, so
// exactly one record lies past the limit. Each record line is 29 bytes plus twice the digits of
// its number.
QByteArray tooMany()
{
    QByteArray out = "\"2003-12-24\"\r\n";
    for (int i = 1; i <= State::MaxRecords + 1; ++i)
        out += QByteArray::number(i) + ",\"t" + QByteArray::number(i) +
               "\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
    return out;
}

const QString DamagedWhy =
    QStringLiteral("第 3 行第 22 列（字节偏移 65）：第 2 条记录的第 8 个字段（简介）：引号开始的"
                   "文本到文件结束都没有结束");
const QString RepairHint = QStringLiteral("\n损坏处之前能读出 1 条记录；用 mirelda repair 可把它们"
                                          "写成新的 Anime.ini（损坏的文件改名保留）。");
// Expected from every purpose but Replace when Anime.ini is a directory, as the unreadable
// situation makes it.
const QString Unreadable = QStringLiteral("无法读取（不是普通文件、没有读权限或超过 64 MB）");
// Reported to the purposes that write the catalogue while the test holds Anime.ini.lock.
const QString Held = QStringLiteral("碟库正由运行中的 Mirelda 打开，请先关闭程序");
// Reported only to Add and Replace, the purposes that may start without a file, when
// Anime.ini.recovery exists.
const QString Recovery = QStringLiteral("碟库还有上次没有保存的修改（Anime.ini.recovery）。请先"
                                        "打开 Mirelda 窗口，恢复或放弃这些修改");

} // namespace

class TestOpenCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Each way an opening can fail, said once, for each purpose that meets
    // it; and what the purposes that go through get.
    void opensOrSaysWhyNot_data()
    {
        QTest::addColumn<OpenPurpose>("purpose");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("why"); // empty: it opens
        QTest::addColumn<int>("records"); // in the table when it opens
        QTest::addColumn<bool>("whole");  // the table is the file's
        using P = OpenPurpose;
        // Rows are named by purpose and situation, so the damaged situation under Read becomes the
        // row "read, damaged".
        const QList<std::pair<P, const char*>> purposes = {{P::Load, "load"},
                                                           {P::Read, "read"},
                                                           {P::Add, "add"},
                                                           {P::Replace, "replace"},
                                                           {P::Mend, "mend"}};
        // Adds the row and fills the first two columns; each caller streams the remaining three.
        const auto row = [](P p, const char* name, const char* situation) -> QTestData& {
            return QTest::addRow("%s, %s", name, situation) << p << QString::fromLatin1(situation);
        };
        for (const auto& [p, name] : purposes) {
            // Add, Replace and Mend write the catalogue. Only they take the lock, are stopped by a
            // held lock and get a no-folder row.
            const bool changes = p == P::Add || p == P::Replace || p == P::Mend;
            const bool mayBeMissing = p == P::Add || p == P::Replace;
            // Mend opens a good file with an empty table that is not whole. The other purposes get
            // both records and a whole table.
            row(p, name, "good") << QString() << (p == P::Mend ? 0 : 2) << (p != P::Mend);
            row(p, name, "missing")
                << (mayBeMissing ? QString() : Text::NotFoundText) << 0 << false;
            // Replace opens even when the path is a directory, starting from an empty table.
            row(p, name, "unreadable") << (p == P::Replace ? QString() : Unreadable) << 0 << false;
            // Load reports only where the damage is, while Read and Add also get the repair hint.
            // Mend and Replace open with nothing in the table.
            row(p, name, "damaged") << (p == P::Load                      ? DamagedWhy
                                        : p == P::Mend || p == P::Replace ? QString()
                                                                          : DamagedWhy + RepairHint)
                                    << 0 << false;
            // Replace starts from nothing when the file does not read whole.
            row(p, name, "too many")
                << (p == P::Add ? QStringLiteral("第 5002 行第 1 列（字节偏移 182800）：记录超过 "
                                                 "5000 条：从第 5001 条起不会读入；碟库已满，"
                                                 "不能再加入记录")
                                : QString())
                << (p == P::Mend || p == P::Replace ? 0 : State::MaxRecords) << false;
            // A lock held elsewhere stops only the changing purposes. Load and Read open as they
            // would from a good file.
            row(p, name, "held by a running program")
                << (changes ? Held : QString()) << (p == P::Mend ? 0 : 2) << (p != P::Mend);
            // Only Add and Replace stop for a waiting recovery file. Load, Read and Mend open as
            // they would from a good file.
            row(p, name, "recovery file waits") << (mayBeMissing ? Recovery : QString())
                                                << (p == P::Mend ? 0 : 2) << (p != P::Mend);
            // The path then points into a subfolder that is never made, and only the changing
            // purposes are tried with it.
            if (changes)
                row(p, name, "no folder") << Text::NoFolderText << 0 << false;
        }
    }
    void opensOrSaysWhyNot()
    {
        QFETCH(OpenPurpose, purpose);
        QFETCH(QString, situation);
        QFETCH(QString, why);
        QFETCH(int, records);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // For "no folder" the path lies in a missing subfolder, so no file is written for that
        // row.
        const QString folder =
            situation == u"no folder" ? dir.filePath(QStringLiteral("gone")) : dir.path();
        const QString path = folder + QStringLiteral("/Anime.ini");
        const QByteArray bytes = situation == u"damaged"    ? Damaged
                                 : situation == u"too many" ? tooMany()
                                                            : Good;
        // A directory named Anime.ini makes the path exist without being readable as a file.
        if (situation == u"unreadable")
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Anime.ini")));
        else if (situation != u"missing" && situation != u"no folder")
            WriteFileBytes(path, bytes);
        if (situation == u"recovery file waits")
            WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini.recovery")), "changes");
        // Uses the lock-file name that a changing open is checked to create, so holding it makes
        // the catalogue look open in another program. In every other situation it is never locked.
        QLockFile program(dir.filePath(QStringLiteral("Anime.ini.lock")));
        if (situation == u"held by a running program")
            QVERIFY(program.tryLock(0));
        // A snapshot of the folder, so a refused open can be shown to leave nothing behind, not
        // even a lock file.
        const QStringList before = FolderEntries(dir.path());

        OpenedCatalogue opened = OpenCatalogue(path, purpose);
        QCOMPARE(opened.why, why);
        // error() prefixes the reason with the path and a full-width colon, and is empty when the
        // open goes through.
        QCOMPARE(opened.error(), why.isEmpty() ? QString() : path + QStringLiteral("：") + why);
        if (!why.isEmpty()) {
            QVERIFY(!opened.lock);
            QCOMPARE(FolderEntries(dir.path()), before);
            return;
        }
        QCOMPARE(opened.table->RecCount, records);
        QCOMPARE(opened.whole, whole);
        // The bytes stay for the purposes that look at them again.
        if (purpose == OpenPurpose::Read || purpose == OpenPurpose::Mend)
            QCOMPARE(opened.bytes, bytes);
        const bool changes = purpose == OpenPurpose::Add || purpose == OpenPurpose::Replace ||
                             purpose == OpenPurpose::Mend;
        // A change holds the lock for as long as the result lives.
        const QString lockPath = dir.filePath(QStringLiteral("Anime.ini.lock"));
        const bool heldByTest = situation == u"held by a running program";
        // Only changing purposes hold the lock. The lock file exists while they do, or while the
        // test holds its own.
        QCOMPARE(opened.lock && opened.lock->isLocked(), changes);
        QCOMPARE(QFileInfo::exists(lockPath), changes || heldByTest);
        // Dropping the result releases its lock and removes the lock file. The test's own lock
        // keeps its file.
        opened = OpenedCatalogue();
        QCOMPARE(QFileInfo::exists(lockPath), heldByTest);
    }

    // The window's load takes what was read ahead as a file it reads itself,
    // into its own table, and of a damaged file says the same.
    void loadTakesTheReadAhead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("kept"); // what a repair would take back
        QTest::newRow("good") << Good << QString() << 0;
        QTest::newRow("damaged") << Damaged << DamagedWhy << 1;
    }
    void loadTakesTheReadAhead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Anime.ini"));
        WriteFileBytes(path, bytes);
        // Runs once without starting the read-ahead and once after it has finished, so both paths
        // must give the same result.
        for (const bool ahead : {false, true}) {
            CatalogueReadAhead readAhead(path);
            if (ahead) {
                readAhead.start();
                QVERIFY(readAhead.started());
                // QTRY_VERIFY keeps the event loop running until the read-ahead reports finished
                // or the default timeout runs out.
                QTRY_VERIFY(readAhead.finished());
            }
            auto s = State::create();
            // With a State passed, Load fills that State and returns no table, no bytes and no
            // lock.
            const OpenedCatalogue opened = OpenCatalogue(path, OpenPurpose::Load, *s, &readAhead);
            QCOMPARE(opened.why, why);
            QVERIFY(!opened.table);
            QVERIFY(opened.bytes.isEmpty());
            // Damaged gives 1: the single record that reads whole before the unclosed quote.
            QCOMPARE(opened.readable.kept, kept);
            QVERIFY(!opened.lock);
            QCOMPARE(s->RecCount, why.isEmpty() ? 2 : 0);
            // LoadedBase matches the base computed from the file's bytes, even for the damaged
            // file where no records are loaded.
            QVERIFY(s->LoadedBase == FileBase::of(bytes));
        }
    }
};

QTEST_GUILESS_MAIN(TestOpenCatalogue)
#include "tst_open_catalogue.moc"
