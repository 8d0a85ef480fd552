/*
 * Tests the import of CSV rows into the catalogue State. ImportCsvRows maps header names to
 * fields, checks each value and reports the first fault with its line and column, refusing the
 * whole import with the State untouched. ImportCsvFile adds the file steps through a
 * CatalogueWriter: it reads and parses the CSV, appends to or replaces the catalogue file in the
 * target folder, keeps the previous file as a backup, and refuses while the catalogue's lock file
 * is held. A round trip exports a catalogue with Export::ToCsv and imports it back, expecting
 * exactly the bytes that saving the original gives.
 */
#include "bench_data.h"
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "csv_import.h"
#include "export_formats.h"
#include "file_support.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A fixed day is passed to each import and save, so the date line written into the catalogue can
// be compared byte for byte.
const QDate Today(2026, 12, 13);

// A malformed test CSV stops the whole test run with qFatal, so the import tests only ever receive
// rows that parsed.
QList<Csv::Row> rowsOf(const QByteArray& utf8)
{
    QList<Csv::Row> rows;
    Csv::ParseError error;
    if (!Csv::parse(utf8, Csv::Encoding::Utf8, &rows, &error))
        qFatal("bad CSV in the test: %s", qPrintable(error.reason));
    return rows;
}

// Fields 1..9 of a slot: ∅ empty, #n a number, else the text.
QString recordRepr(const State& s, int slot)
{
    QStringList parts;
    for (int f = 1; f <= 9; ++f) {
        // Slots are numbered from 1, as the tests index the first record with slot 1.
        const Cell& c = s.at(f, slot);
        // Numbers get a # so that the number 0 and the text "0" print differently.
        parts << (c.isEmpty() ? QStringLiteral("∅") : c.isNumber() ? u'#' + c.text() : c.text());
    }
    return parts.join(u'|');
}

// The nine columns in the order of fields 1 to 9, the order recordRepr prints them in.
const QByteArray Header = "片名,载体,碟数,类型,等级,位置,简介,碟号,等待\r\n";

} // namespace

class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void goodRows_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("record");

        // The quoted synopsis keeps its CR LF, and the disc count and waiting flag are stored as
        // numbers.
        QTest::newRow("all columns")
            << Header + "甲,DVD-9,3,冒险,★★★★,A-1,\"一\r\n二\",A-07,1\r\n"
            << QStringLiteral("甲|DVD-9|#3|冒险|★★★★|A-1|一\r\n二|A-07|#1");
        // The expected record puts title in field 1, discs in 3, location in 6, discNumber in 8
        // and waiting in 9, showing the header names match regardless of case and order.
        QTest::newRow("english keys, any case, any order")
            << QByteArray("Waiting,DISCS,title,discNumber,location\n1,12,乙,B-2,B\n")
            << QStringLiteral("乙||#12|||B||B-2|#1");
        // Missing numeric columns become the number 0 and missing text columns stay empty.
        QTest::newRow("missing columns are what the editor leaves empty")
            << QByteArray("片名\r\n丙\r\n") << QStringLiteral("丙||#0||||||#0");
        // The id column is ignored like any unknown name: goodRows still expects Id 1 for the
        // first record.
        QTest::newRow("unknown columns ignored")
            << QByteArray("备注,片名,id\r\n随便,丁,7\r\n") << QStringLiteral("丁||#0||||||#0");
        QTest::newRow("empty values") << Header + ",,,,,,,,\r\n" << QStringLiteral("||#0||||||#0");
        // A row with fewer fields than the header leaves the rest at their defaults, and a
        // trailing comma adds one empty field. Only the first record is compared.
        QTest::newRow("short row, trailing comma")
            << QByteArray("片名,碟数\r\n戊\r\n己,2,\r\n") << QStringLiteral("戊||#0||||||#0");
        // Each CR, LF and CR LF in the synopsis is stored as CR LF.
        QTest::newRow("LF and CR in a synopsis become CR LF")
            << QByteArray("简介,片名\r\n\"a\nb\rc\r\nd\",x\r\n")
            << QStringLiteral("x||#0||||a\r\nb\r\nc\r\nd||#0");
        // Genre, synopsis and disc number turn each double quote into an apostrophe, while a quote
        // in the title is refused outright, as badRows shows.
        QTest::newRow("quotes outside the title become apostrophes, as the editor does")
            << QByteArray("片名,类型,简介,碟号\r\nx,\"\"\"a\"\"\",\"b\"\"\",\"\"\"c\"\r\n")
            << QStringLiteral("x||#0|'a'|||b'|'c|#0");
        // "099" is read as 99, the highest accepted disc count.
        QTest::newRow("99 discs, leading zero")
            << QByteArray("碟数\r\n099\r\n") << QStringLiteral("||#99||||||#0");
    }
    void goodRows()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, record);
        auto s = State::create();
        ImportError error;
        // Replace is used on an empty State, so the imported row lands in slot 1.
        QVERIFY2(ImportCsvRows(*s, rowsOf(csv), ImportMode::Replace, &error),
                 qPrintable(error.text()));
        QVERIFY(s->RecCount >= 1);
        QCOMPARE(recordRepr(*s, 1), record);
        // The id comes from the import, not from the CSV: the first record gets 1.
        QCOMPARE(s->at(Field::Id, 1).number(), 1.0);
    }

    void badRows_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reasonPart");

        const QByteArray good = "甲,DVD-5,1,,★,A-1,,,0\r\n";
        auto row3 = [&](const char* row) { return Header + good + good + QByteArray(row); };

        // The column is the character position where the faulty field starts: here the title at
        // column 1.
        QTest::newRow("double quote in title")
            << row3("\"say \"\"hi\"\"\",,,,,,,,\r\n") << 4 << 1 << QStringLiteral("双引号");
        QTest::newRow("line break in title")
            << row3("\"a\nb\",,,,,,,,\r\n") << 4 << 1 << QStringLiteral("片名不能换行");
        // Genre is the fourth field: after "a" and three commas its opening quote is at column 5.
        QTest::newRow("line break in genre")
            << row3("a,,,\"x\r\ny\",,,,,\r\n") << 4 << 5 << QStringLiteral("类型不能换行");
        QTest::newRow("media not in the list")
            << row3("a,DVD,,,,,,,\r\n") << 4 << 3 << QStringLiteral("载体“DVD”");
        QTest::newRow("media in lower case")
            << row3("a,dvd-5,,,,,,,\r\n") << 4 << 3 << QStringLiteral("“DVD-5”");
        QTest::newRow("rating of five stars")
            << row3("a,,,,★★★★★,,,,\r\n") << 4 << 6 << QStringLiteral("等级");
        QTest::newRow("location E")
            << row3("a,,,,,E,,,\r\n") << 4 << 7 << QStringLiteral("位置“E”");
        QTest::newRow("location with a space")
            << row3("a,,,,, A-1,,,\r\n") << 4 << 7 << QStringLiteral("位置");
        // Disc counts outside 0 to 99 start at column 4, after "a" and two commas.
        QTest::newRow("100 discs")
            << row3("a,,100,,,,,,\r\n") << 4 << 4 << QStringLiteral("0 到 99");
        QTest::newRow("negative discs")
            << row3("a,,-1,,,,,,\r\n") << 4 << 4 << QStringLiteral("0 到 99");
        QTest::newRow("fractional discs")
            << row3("a,,2.5,,,,,,\r\n") << 4 << 4 << QStringLiteral("0 到 99");
        // The reason must show the value as written, so text that looks like a format placeholder
        // does not change the message.
        QTest::newRow("discs holding a placeholder")
            << row3("a,,%2%1,,,,,,\r\n") << 4 << 4 << QStringLiteral("碟数“%2%1”应为 0 到 99");
        QTest::newRow("discs as words")
            << row3("a,,三,,,,,,\r\n") << 4 << 4 << QStringLiteral("0 到 99");
        // The waiting field is ninth: after "a" and eight commas it starts at column 10.
        QTest::newRow("waiting 2")
            << row3("a,,,,,,,,2\r\n") << 4 << 10 << QStringLiteral("等待“2”");
        QTest::newRow("waiting yes")
            << row3("a,,,,,,,,yes\r\n") << 4 << 10 << QStringLiteral("等待");
        // The extra field starts at column 12, after "0" at column 10 and a comma at 11.
        QTest::newRow("more fields than columns")
            << row3("a,,,,,,,,0,extra\r\n") << 4 << 12 << QStringLiteral("多");
        QTest::newRow("bad value after a multi-line synopsis")
            << Header + "a,,,,,,\"1\r\n2\r\n3\",,0\r\nb,,,,,,,,x\r\n"
            << 5 << 10 << QStringLiteral("等待");
        QTest::newRow("first bad row wins")
            << row3("a,,x,,,,,,\r\nb,bad,,,,,,,\r\n") << 4 << 4 << QStringLiteral("碟数");
        // 片名 and title name the same field; the second one, at column 4 after two characters and a
        // comma, is the one reported.
        QTest::newRow("column twice")
            << QByteArray("片名,title\r\na,b\r\n") << 1 << 4 << QStringLiteral("两次");
        QTest::newRow("no known column") << QByteArray("name,count\r\na,1\r\n") << 1 << 1
                                         << QStringLiteral("首行没有认得的列名");
        // An empty file has no position, so line and column are both 0.
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << QStringLiteral("空");
    }
    void badRows()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reasonPart);
        // A table with one record, which must come out untouched.
        auto s = State::create();
        ImportError error;
        QVERIFY(
            ImportCsvRows(*s, rowsOf(Header + "原有,,5,,,,,,1\r\n"), ImportMode::Replace, &error));
        const QString before = recordRepr(*s, 1);

        // Both modes must refuse the same input at the same place.
        for (ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
            QVERIFY(!ImportCsvRows(*s, rowsOf(csv), mode, &error));
            QCOMPARE(error.line, line);
            QCOMPARE(error.column, column);
            QVERIFY2(error.reason.contains(reasonPart), qPrintable(error.reason));
            // The refusal leaves no partial work: the count, the old record and the empty slot 2
            // are all unchanged.
            QCOMPARE(s->RecCount, 1);
            QCOMPARE(recordRepr(*s, 1), before);
            QVERIFY(!s->holdsRecord(2));
        }
    }

    void recordLimit_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("rows");
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<bool>("accepted");

        // The cap is 5000 records; Replace counts only the new rows, and Append counts the
        // existing records plus the new ones.
        QTest::newRow("5000 rows") << 0 << 5000 << ImportMode::Replace << true;
        QTest::newRow("5001 rows") << 0 << 5001 << ImportMode::Replace << false;
        QTest::newRow("5001 rows replacing 3") << 3 << 5001 << ImportMode::Replace << false;
        QTest::newRow("4998 + 2") << 4998 << 2 << ImportMode::Append << true;
        QTest::newRow("4999 + 2") << 4999 << 2 << ImportMode::Append << false;
        QTest::newRow("4999 replaced by 2") << 4999 << 2 << ImportMode::Replace << true;
    }
    void recordLimit()
    {
        QFETCH(int, existing);
        QFETCH(int, rows);
        QFETCH(ImportMode, mode);
        QFETCH(bool, accepted);
        auto s = State::create();
        // Existing records are set directly in the State, each with an id and a title.
        for (int slot = 1; slot <= existing; ++slot) {
            s->at(Field::Id, slot) = Cell(slot);
            s->at(Field::Title, slot) = Cell(QStringLiteral("old"));
        }
        s->RecCount = existing;
        QByteArray csv = "片名\r\n";
        for (int i = 0; i < rows; ++i)
            csv += "new\r\n";
        ImportError error;
        QCOMPARE(ImportCsvRows(*s, rowsOf(csv), mode, &error), accepted);
        if (accepted) {
            QCOMPARE(s->RecCount, (mode == ImportMode::Append ? existing : 0) + rows);
            QCOMPARE(s->at(Field::Title, s->RecCount).text(), QStringLiteral("new"));
        } else {
            QCOMPARE(s->RecCount, existing);
            QVERIFY(!s->holdsRecord(existing + 1));
            QVERIFY2(error.reason.contains(QStringLiteral("5000")), qPrintable(error.reason));
            // Points at the first row past the limit.
            QCOMPARE(error.line,
                     1 + (State::MaxRecords - (mode == ImportMode::Append ? existing : 0)) + 1);
        }
    }

    void appendKeepsExistingRecordsFirst()
    {
        QTemporaryDir dir;
        // The catalogue file is GBK: a quoted date line, then one record located at B.
        WriteFileBytes(dir.filePath("Anime.ini"),
                       QStringEncoder("GBK").encode(QStringLiteral(
                           "\"2003-12-24\"\r\n1,\"旧\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n")));
        WriteFileBytes(dir.filePath("in.csv"), "片名,位置\r\n新,A-1\r\n");
        CatalogueWriter writer;
        ImportError error;
        int imported = 0, total = 0;
        QVERIFY2(ImportCsvFile({dir.filePath("in.csv"), Csv::Encoding::Utf8, ImportMode::Append,
                                dir.path(), Today},
                               writer, &error, &imported, &total),
                 qPrintable(error.text()));
        // imported counts the CSV rows, while total also counts the record already there.
        QCOMPARE(imported, 1);
        QCOMPARE(total, 2);
        // Saved grouped by location, as the program saves.
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")),
                 QStringEncoder("GBK").encode(QStringLiteral(
                     "\"2026-12-13\"\r\n1,\"新\",\"\",0,\"\",\"\",\"A-1\",\"\",\"\",0\r\n"
                     "2,\"旧\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n")));
        // The backup holds the previous catalogue, found here by its old date line.
        QVERIFY(ReadFileBytes(dir.filePath("Backup.txt")).contains("2003-12-24"));
    }

    // Each refusal leaves both files as they were and writes no backup.
    void refusedImportWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("textPart");

        // A valid catalogue with one record, read when appending and backed up when replaced.
        const QByteArray good = "\"2003-12-24\"\r\n1,\"a\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
        // A held Anime.ini.lock makes the import refuse, and the error names the catalogue file
        // rather than the CSV.
        QTest::newRow("held by a running program")
            << good << QByteArray("片名\r\nx\r\n") << true << ImportMode::Replace
            << QStringLiteral("Anime.ini") << QStringLiteral("正由运行中的 Mirelda 打开");
        QTest::newRow("bad value")
            << good << QByteArray("片名,碟数\r\nx,1\r\ny,100\r\n") << false << ImportMode::Replace
            << QStringLiteral("in.csv") << QStringLiteral("in.csv：第 3 行第 3 列：碟数");
        QTest::newRow("quote never closed")
            << good << QByteArray("片名\r\n\"x\r\n") << false << ImportMode::Append
            << QStringLiteral("in.csv") << QStringLiteral("in.csv：第 2 行第 1 列：");
        QTest::newRow("GBK read as UTF-8")
            << good << QByteArray(QStringEncoder("GBK").encode(QStringLiteral("片名\r\n甲\r\n")))
            << false << ImportMode::Replace << QStringLiteral("in.csv") << QStringLiteral("UTF-8");
        QTest::newRow("a hundred thousand rows")
            << good << "片名\r\n" + QByteArray(100000, 'x').replace("x", "x\r\n") << false
            << ImportMode::Replace << QStringLiteral("in.csv")
            << QStringLiteral("in.csv：第 5002 行：记录太多");
        QTest::newRow("appending to a damaged catalogue")
            << QByteArray("\"2003-12-24\"\r\n1,\"a") << QByteArray("片名\r\nx\r\n") << false
            << ImportMode::Append << QStringLiteral("Anime.ini")
            << QStringLiteral("第 2 行第 3 列（字节偏移 16）");
    }
    void refusedImportWritesNothing()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(QByteArray, csv);
        QFETCH(bool, locked);
        QFETCH(ImportMode, mode);
        QFETCH(QString, file);
        QFETCH(QString, textPart);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("Anime.ini"), catalogue);
        WriteFileBytes(dir.filePath("in.csv"), csv);
        QLockFile lock(dir.filePath("Anime.ini.lock"));
        if (locked)
            QVERIFY(lock.tryLock(0));

        CatalogueWriter writer;
        ImportError error;
        QVERIFY(
            !ImportCsvFile({dir.filePath("in.csv"), Csv::Encoding::Utf8, mode, dir.path(), Today},
                           writer, &error));
        // error.file is the full path of whichever file is at fault.
        QCOMPARE(error.file, dir.filePath(file));
        QVERIFY2(error.text().contains(textPart), qPrintable(error.text()));
        // Refusal must leave the catalogue byte for byte as it was and create no backup.
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")), catalogue);
        QVERIFY(!QFile::exists(dir.filePath("Backup.txt")));
        if (locked) {
            // Once the program lets go, the same import goes through.
            lock.unlock();
            QVERIFY2(ImportCsvFile(
                         {dir.filePath("in.csv"), Csv::Encoding::Utf8, mode, dir.path(), Today},
                         writer, &error),
                     qPrintable(error.text()));
            // After the lock is released the import succeeds, and the backup is the previous
            // catalogue byte for byte.
            QCOMPARE(ReadFileBytes(dir.filePath("Backup.txt")), catalogue);
        }
    }

    // Export to CSV, then import replacing into an empty folder: the file that
    // saving the original gives, byte for byte.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<Csv::Encoding>("encoding");
        // The bench catalogue of 5000 records is exported in both encodings.
        QTest::newRow("5000 records, UTF-8")
            << BenchData::fullCatalogueBytes() << Csv::Encoding::Utf8;
        QTest::newRow("5000 records, GB18030")
            << BenchData::fullCatalogueBytes() << Csv::Encoding::Gb18030;
        // Every .ini sample in the test data folder is round-tripped as UTF-8.
        const QStringList samples =
            QDir(QStringLiteral(MIRELDA_TESTDATA)).entryList({QStringLiteral("*.ini")});
        // A QVERIFY in a data function ends the test if the sample folder holds no files.
        QVERIFY(!samples.isEmpty());
        for (const QString& name : samples)
            QTest::newRow(qPrintable(name))
                << ReadFileBytes(QStringLiteral(MIRELDA_TESTDATA "/") + name)
                << Csv::Encoding::Utf8;
        // A catalogue with no records, whose export holds no data rows.
        QTest::newRow("empty catalogue") << QByteArray("0\r\n") << Csv::Encoding::Utf8;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(Csv::Encoding, encoding);
        auto original = State::create();
        // Any parse result but Damaged is accepted, so samples that load with lesser problems
        // still take part.
        QVERIFY(Catalogue::parseCatalogue(catalogue, *original).result !=
                Catalogue::ParseResult::Damaged);
        // The original is saved with the same day the import uses, so the date lines agree.
        const QByteArray expected = Catalogue::serialiseCatalogue(*original, Today);

        QTemporaryDir dir;
        WriteFileBytes(dir.filePath("list.csv"), Export::ToCsv(*original, encoding));
        CatalogueWriter writer;
        ImportError error;
        QVERIFY2(ImportCsvFile(
                     {dir.filePath("list.csv"), encoding, ImportMode::Replace, dir.path(), Today},
                     writer, &error),
                 qPrintable(error.text()));
        QCOMPARE(ReadFileBytes(dir.filePath("Anime.ini")), expected);
        QVERIFY(!QFile::exists(dir.filePath("Backup.txt"))); // there was no catalogue to keep
    }
};

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csv_import.moc"
