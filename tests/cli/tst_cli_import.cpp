/*
 * Runs the built program's import command on CSV files and workbooks and checks what it accepts,
 * what it refuses and the messages it puts on each stream. Most slots import into a fresh
 * QTemporaryDir and then read the result back, as bytes or through the program's JSON export, so
 * the check covers the catalogue the import actually wrote. Refusals are checked for exit status 1
 * or 2, for the listed error places and for a target left without new files.
 */
#include "cli_support.h"
#include "workbook_writer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

// mirelda import: what it takes, what it refuses and how it says so.
class TestCliImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { FillCliFolder(m_dir); }

    void importRefusedWhileOpen()
    {
        QTemporaryDir target;
        WriteFileBytes(target.filePath(QStringLiteral("Anime.ini")), ReadFileBytes(Sample));
        // Holding Anime.ini.lock is what a running window does, so the import must refuse with
        // exit 1 and leave the catalogue's bytes as they were.
        QLockFile lock(target.filePath(QStringLiteral("Anime.ini.lock")));
        QVERIFY(lock.tryLock(0));
        Run r = mirelda({"import", path(QStringLiteral("good.csv")), target.path()}, m_dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("正由运行中的 Mirelda 打开")), qPrintable(r.err));
        QCOMPARE(ReadFileBytes(target.filePath(QStringLiteral("Anime.ini"))),
                 ReadFileBytes(Sample));

        lock.unlock();
        r = mirelda({"import", path(QStringLiteral("good.csv")), target.path()}, m_dir.path());
        QCOMPARE(r.code, 0);
        // Once the lock is released, the one record in good.csv is added to the sample's three,
        // making four, and the catalogue it replaced is copied to Backup.txt.
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("导入 1 条记录，碟库现有 4 条")),
                 r.out.constData());
        QVERIFY(r.err.isEmpty());
        QCOMPARE(ReadFileBytes(target.filePath(QStringLiteral("Backup.txt"))),
                 ReadFileBytes(Sample));
    }

    // Every bad value in one go, on standard error; nothing written.
    void importListsEveryError()
    {
        QTemporaryDir target;
        const Run r =
            mirelda({"import", Data + QStringLiteral("csv_three_bad_rows.csv"), target.path()},
                    m_dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        // Four errors, one per bad cell in rows 3, 5 and 6 (two of them in row 6), then the
        // summary line.
        QCOMPARE(lines.size(), 5);
        for (const char* place : {"第 3 行 B 列（载体）：", "第 5 行 C 列（碟数）：",
                                  "第 6 行 D 列（等级）：", "第 6 行 E 列（位置）："})
            QVERIFY2(r.err.contains(QStringLiteral("csv_three_bad_rows.csv：") +
                                    QString::fromUtf8(place)),
                     qPrintable(r.err));
        QCOMPARE(lines.last(), QStringLiteral("mirelda：未导入任何记录，碟库未改动。"));
        // Every error is gathered before anything is written, so the target folder stays empty.
        QVERIFY(FolderEntries(target.path()).isEmpty());
    }

    // The columns a real list keeps beside the catalogue's, as the option
    // says; what is stored read back through the export.
    void importUnknownColumns_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("errParts");
        QTest::addColumn<QString>("synopsis"); // of the record stored; empty when none is

        // Under refuse, each unknown header is reported by its cell (A for 序号, D for 备注). One line
        // then names both columns and gives the two options that would accept them.
        const QStringList refused = {
            QStringLiteral("extra.csv：第 1 行 A 列：不认得的列名“序号”"),
            QStringLiteral("extra.csv：第 1 行 D 列：不认得的列名“备注”"),
            QStringLiteral("不认得的列：序号、备注。要略去这些列，加 --unknown-columns ignore；"
                           "要把它们的值附加到简介，加 --unknown-columns synopsis"),
            QStringLiteral("未导入任何记录，碟库未改动。")};
        QTest::newRow("refused by default") << QStringList() << 1 << refused << QString();
        QTest::newRow("refuse") << QStringList{"--unknown-columns", "refuse"} << 1 << refused
                                << QString();
        QTest::newRow("ignore") << QStringList{"--unknown-columns", "ignore"} << 0 << QStringList()
                                << QStringLiteral("原有");
        // The option's value matches without regard to case and may follow '='. Each unknown
        // column is appended to the synopsis after a CRLF, as its name, a colon and its value.
        QTest::newRow("synopsis") << QStringList{"--unknown-columns=SYNOPSIS"} << 0 << QStringList()
                                  << QStringLiteral("原有\r\n序号：1\r\n备注：港版");
        // A value for --unknown-columns other than the three is a command-line error, exit 2.
        QTest::newRow("no such rule")
            << QStringList{"--unknown-columns", "keep"} << 2
            << QStringList{"“keep”，应为 refuse、ignore 或 synopsis"} << QString();
    }

    void importUnknownColumns()
    {
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QStringList, errParts);
        QFETCH(QString, synopsis);
        QTemporaryDir target;
        WriteFileBytes(target.filePath(QStringLiteral("extra.csv")),
                       "序号,片名,简介,备注\r\n1,甲,原有,港版\r\n");
        // The run's working folder is target, so extra.csv is found by its relative name. The
        // catalogue path names a file that does not exist yet.
        const Run r = mirelda(QStringList{"import"} + options +
                                  QStringList{"extra.csv", target.filePath("Anime.ini")},
                              target.path());
        QCOMPARE(r.code, code);
        for (const QString& part : errParts)
            QVERIFY2(r.err.contains(part), qPrintable(r.err));
        // An empty expected synopsis marks a refused run, which must not create the catalogue.
        if (synopsis.isEmpty()) {
            QVERIFY(!QFile::exists(target.filePath(QStringLiteral("Anime.ini"))));
            return;
        }
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // Reading the record back through the JSON export checks what was stored, not what the
        // import reported.
        const Run e = mirelda({"export", "--format", "json", target.path()}, target.path());
        const QJsonArray records = QJsonDocument::fromJson(e.out).array();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()[QStringLiteral("synopsis")].toString(), synopsis);
    }

    // How many errors are listed; the count of the rest always said.
    void importErrorLimit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("listed");
        QTest::newRow("a hundred by default") << QStringList() << 100;
        QTest::newRow("every one") << QStringList{"--max-errors", "0"} << 150;
        QTest::newRow("three") << QStringList{"--max-errors=3"} << 3;
    }

    void importErrorLimit()
    {
        QFETCH(QStringList, options);
        QFETCH(int, listed);
        QTemporaryDir target;
        WriteFileBytes(target.filePath(QStringLiteral("many.csv")),
                       "片名,碟数\r\n" + QByteArray("甲,x\r\n").repeated(150));
        const Run r =
            mirelda(QStringList{"import"} + options + QStringList{"many.csv", "."}, target.path());
        QCOMPARE(r.code, 1);
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        // With a limit of N, the rows listed are 2 to N+1: for --max-errors=3 that is rows 2, 3
        // and 4, and 147 are counted as not listed. A limit of 0 lists all 150, so the last is row
        // 151 and no remainder line appears.
        QCOMPARE(lines.filter(QStringLiteral("many.csv：第 ")).size(), listed);
        QCOMPARE(lines.last(), QStringLiteral("mirelda：未导入任何记录，碟库未改动。"));
        // The last one listed is the row it should be.
        QVERIFY2(r.err.contains(QStringLiteral("many.csv：第 %1 行 B 列（碟数）").arg(listed + 1)),
                 qPrintable(r.err));
        QCOMPARE(r.err.contains(QStringLiteral("另有")), listed < 150);
        if (listed < 150)
            QVERIFY2(r.err.contains(QStringLiteral("另有 %1 处错误未列出").arg(150 - listed)),
                     qPrintable(r.err));
    }

    // Excel's GBK CSV with no option: found, imported, said on standard
    // output; the same file again adds nothing unless duplicates are kept.
    void importAsASpreadsheetUserWould()
    {
        QTemporaryDir target;
        // With no --encoding, the GBK file must be recognised as GB18030 on its own. The quote
        // notice and the encoding are reports on standard output, not errors.
        Run r = mirelda({"import", path(QStringLiteral("gbk.csv")), target.path()}, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QString out = QString::fromUtf8(r.out);
        for (const QString& part :
             {QStringLiteral("导入 3 条记录，碟库现有 3 条。"), QStringLiteral("1 个值中的双引号"),
              QStringLiteral("文件编码：GB18030（自动识别）")})
            QVERIFY2(out.contains(part), qPrintable(out));

        // The same three records a second time are all skipped as duplicates, so the count stays
        // three. --keep-duplicates then adds them, giving six.
        r = mirelda({"import", path(QStringLiteral("gbk.csv")), target.path()}, m_dir.path());
        QCOMPARE(r.code, 0);
        out = QString::fromUtf8(r.out);
        QVERIFY2(out.contains(QStringLiteral("导入 0 条记录，碟库现有 3 条。")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("跳过 3 条重复记录")), qPrintable(out));

        r = mirelda({"import", "--keep-duplicates", path(QStringLiteral("gbk.csv")), target.path()},
                    m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("碟库现有 6 条")),
                 r.out.constData());
    }

    // A workbook as the list it is: rows as the sheet numbers them, a line
    // break in a cell above costing nothing; a good one imported whole.
    void importWorkbook()
    {
        QTemporaryDir target;
        // The errors are placed at rows 3, 5 and 6 as the sheet numbers them, so a line break
        // inside a cell above must not shift them. With any error nothing is written.
        Run r = mirelda({"import", "--unknown-columns", "synopsis",
                         Data + QStringLiteral("workbooks/libreoffice_from_csv.xlsx"), "."},
                        target.path());
        QCOMPARE(r.code, 1);
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(QStringLiteral("libreoffice_from_csv.xlsx：第 ")).size(), 3);
        for (int row : {3, 5, 6})
            QVERIFY2(r.err.contains(QStringLiteral("第 %1 行 C 列（碟数）").arg(row)),
                     qPrintable(r.err));
        QVERIFY(FolderEntries(target.path()).isEmpty());

        QByteArray book;
        QString why;
        // The workbook is built here. 碟号 holds "0017" and must keep its leading zeros, and 备注 is
        // an unknown column that synopsis mode turns into the text checked below.
        QVERIFY2(Workbook::toXlsx({{QStringLiteral("片名"), false, 0},
                                   {QStringLiteral("碟号"), false, 0},
                                   {QStringLiteral("备注"), false, 0}},
                                  {{"千与千寻", "0017", "港版"}, {"龙猫", "A-01", ""}},
                                  QStringLiteral("片目"), &book, &why),
                 qPrintable(why));
        WriteFileBytes(target.filePath(QStringLiteral("名单.xlsx")), book);
        // The workbook's name is in Chinese and given relative to the working folder.
        r = mirelda({"import", "--unknown-columns", "synopsis", "名单.xlsx", "."}, target.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("导入 2 条记录")),
                 r.out.constData());
        QVERIFY2(QString::fromUtf8(r.out).contains(QStringLiteral("文件是工作簿")),
                 r.out.constData());
        const Run e = mirelda({"export", "--format", "json", "."}, target.path());
        const QJsonArray records = QJsonDocument::fromJson(e.out).array();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0)[QStringLiteral("discNumber")].toString(), QStringLiteral("0017"));
        QCOMPARE(records.at(0)[QStringLiteral("synopsis")].toString(),
                 QStringLiteral("备注：港版"));
    }

    // What a file holds reaches the terminal written out, never as commands.
    void valuesReachTheTerminalEscaped()
    {
        QTemporaryDir dir;
        const QByteArray nul(1, '\0');
        // in.csv puts an escape sequence ending in BEL into a header, and an escape sequence and a
        // NUL into values. in2.csv puts a colour sequence and a NUL into the 载体 column. Both files
        // fail and echo those bytes in their messages.
        WriteFileBytes(dir.filePath("in.csv"),
                       "片名,x\x1B]0;owned\x07\r\n\x1B[2J,\r\n" + nul + "b,\r\n");
        WriteFileBytes(dir.filePath("in2.csv"), "片名,载体\r\na,\x1B[31mDVD" + nul + "\r\n");
        for (const char* file : {"in.csv", "in2.csv"}) {
            // No target is given, so the import aims at ./Anime.ini in dir.
            const Run r = mirelda({"import", QString::fromUtf8(file)}, dir.path());
            QCOMPARE(r.code, 1);
            // Standard error must hold no ESC, NUL or BEL byte, and the escape must show as the
            // four characters \x1B.
            QVERIFY2(!r.err.contains(QChar(0x1B)) && !r.err.contains(QChar(0)) &&
                         !r.err.contains(QChar(0x07)),
                     qPrintable(r.err));
            QVERIFY2(r.err.contains(QStringLiteral("\\x1B")), qPrintable(r.err));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cli_import.moc"
