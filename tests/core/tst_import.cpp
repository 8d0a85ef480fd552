/*
 * Checks the two steps of a CSV import against tables held in memory. CheckCsvBytes reads raw
 * bytes into a CheckedCsv: the records, the encoding and separator it found, counts, and the
 * errors with their row and column. ApplyImport then puts those records into a State in Append or
 * Replace mode and fills an ImportSummary or an ImportError. The check always comes first, and
 * when a check fails the State must stay as it was in either mode. Records are compared as one
 * string each, with fields 1 to 9 joined by bars.
 */
#include "catalogue_codec.h"
#include "export_formats.h"
#include "field_rules.h"
#include "file_support.h"
#include "import.h"

#include <QtTest/QTest>

// Declaring these as metatypes lets the enums serve as QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(Csv::Encoding)
Q_DECLARE_METATYPE(UnknownColumns)

namespace {

// Fields 1..9 of a slot: ∅ empty, #n a number, else the text.
QString recordRepr(const State& s, int slot)
{
    QStringList parts;
    for (int f = 1; f <= 9; ++f) {
        const Cell& c = s.at(f, slot);
        // The string keeps numbers and text apart: the number 3 reads #3 and the text 3 reads 3,
        // so a value stored as the wrong kind shows up in the comparison.
        parts << (c.isEmpty() ? QStringLiteral("∅") : c.isNumber() ? u'#' + c.text() : c.text());
    }
    return parts.join(u'|');
}

QStringList recordsRepr(const State& s)
{
    QStringList out;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        out << recordRepr(s, slot);
    return out;
}

// "row:column" of every error shown.
QStringList places(const ImportErrors& errors)
{
    QStringList out;
    // Only the shown errors are listed here, not the ones that are merely counted beyond the
    // limit.
    for (const ImportError& e : errors.shown)
        out << QStringLiteral("%1:%2").arg(e.where.row).arg(e.where.column);
    return out;
}

// Both steps on a table; false with the first reason in `why`.
bool importInto(State& s, const QByteArray& csv, ImportMode mode, QString* why = nullptr,
                ImportSummary* summary = nullptr, bool keepDuplicates = false)
{
    // When the check fails, its first shown error becomes the reason and ApplyImport is never
    // called, so the table is left alone. A null summary is replaced by a local one, so
    // ApplyImport always gets a place for its results.
    const CheckedCsv checked = CheckCsvBytes(csv);
    ImportSummary ignored;
    ImportError error;
    if (!checked.ok())
        error = checked.errors.shown.first();
    else if (ApplyImport(s, checked, mode, keepDuplicates, summary ? summary : &ignored, &error))
        return true;
    if (why)
        *why = error.text();
    return false;
}

void fillTitles(State& s, int count, const QString& title)
{
    // Each slot gets an Id equal to its slot and a title made of the given title plus the slot
    // number, such as old1 for slot 1 when the title is old. RecCount is set only after the cells
    // are filled.
    for (int slot = 1; slot <= count; ++slot) {
        s.at(Field::Id, slot) = Cell(slot);
        s.at(Field::Title, slot) = Cell(title + QString::number(slot));
    }
    s.RecCount = count;
}

// The nine column names, in the field order recordRepr prints, ending with CR LF.
const QByteArray Header = "片名,载体,碟数,类型,等级,位置,简介,碟号,等待\r\n";

} // namespace

// The two steps of an import on a table in memory: reading and checking a
// file, then applying it.
class TestCsvImport : public QObject
{
    Q_OBJECT

private slots:
    void goodRows_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("record");

        // The record strings list fields 1 to 9. A column the file lacks comes out as empty text,
        // or as #0 for discs (field 3) and waiting (field 9).
        QTest::newRow("all columns")
            << Header + "甲,DVD-9,3,冒险,★★★★,A-1,\"一\r\n二\",A-07,1\r\n"
            << QStringLiteral("甲|DVD-9|#3|冒险|★★★★|A-1|一\r\n二|A-07|#1");
        // Column names also match in English, in any case and any order, and the record still
        // comes out in field order.
        QTest::newRow("english keys, any case, any order")
            << QByteArray("Waiting,DISCS,title,discNumber,location\n1,12,乙,B-2,B\n")
            << QStringLiteral("乙||#12|||B||B-2|#1");
        QTest::newRow("missing columns are what the editor leaves empty")
            << QByteArray("片名\r\n丙\r\n") << QStringLiteral("丙||#0||||||#0");
        QTest::newRow("columns with no name and no values")
            << QByteArray("片名,,\r\n丁,,\r\n") << QStringLiteral("丁||#0||||||#0");
        // A row of empty values, or of a quoted space, holds no record, so 甲 is the first record.
        QTest::newRow("a row of empty values holds no record")
            << Header + ",,,,,,,,\r\n\" \",,,,,,,,\r\n甲,,,,,,,,\r\n"
            << QStringLiteral("甲||#0||||||#0");
        QTest::newRow("short row, trailing comma")
            << QByteArray("片名,碟数\r\n戊\r\n己,2,\r\n") << QStringLiteral("戊||#0||||||#0");
        QTest::newRow("LF and CR in a synopsis become CR LF")
            << QByteArray("简介,片名\r\n\"a\nb\rc\r\nd\",x\r\n")
            << QStringLiteral("x||#0||||a\r\nb\r\nc\r\nd||#0");
        // Each doubled quote inside a quoted value becomes one quote, and that quote then becomes
        // an apostrophe: "I""s" reads I's.
        QTest::newRow("quotes become apostrophes, the title's too, as the editor does")
            << QByteArray("片名,类型,简介,碟号\r\n\"I\"\"s\",\"\"\"a\"\"\",\"b\"\"\",\"\"\"c\"\r\n")
            << QStringLiteral("I's||#0|'a'|||b'|'c|#0");
        // A quote inside an unquoted value is kept as a character, and like any other quote it
        // becomes an apostrophe.
        QTest::newRow("a bare quote is a character") << QByteArray("片名,简介\r\n12\" LP,x\"y\r\n")
                                                     << QStringLiteral("12' LP||#0||||x'y||#0");
        QTest::newRow("99 discs, leading zero")
            << QByteArray("碟数\r\n099\r\n") << QStringLiteral("||#99||||||#0");
        QTest::newRow("discs and waiting with a zero fraction")
            << QByteArray("碟数,等待\r\n3.0,1.00\r\n") << QStringLiteral("||#3||||||#1");
        QTest::newRow("media and location in any case, spacing and width")
            << QByteArray("载体,位置\r\n dvd-9 , a-1 \r\n")
            << QStringLiteral("|DVD-9|#0|||A-1|||#0");
        // As the expected record shows, CD-ROM becomes CDROM and the full-width Ａ２ becomes A-2.
        QTest::newRow("media and location without hyphens")
            << QStringLiteral("载体,位置\r\nCD-ROM,Ａ２\r\n").toUtf8()
            << QStringLiteral("|CDROM|#0|||A-2|||#0");
        // When fields are separated by tabs, a comma stays inside the value.
        QTest::newRow("tab separated")
            << QByteArray("片名\t简介\r\n甲\ta,b\r\n") << QStringLiteral("甲||#0||||a,b||#0");
        // The longest values taken; a character outside the BMP is one.
        const QString disc = QStringLiteral("\U0001F4BF");
        // MaxShortText − 1 BMP characters plus one supplementary character make MaxShortText
        // characters in MaxShortText + 1 UTF-16 units, so a limit that counted units would refuse
        // this title.
        const QString longTitle = QString(FieldRules::MaxShortText - 1, u'片') + disc;
        // Half the synopsis limit is spent on a and half on the supplementary character. With the
        // limit of 64000 reported below, that is 64000 characters in 96000 UTF-16 units.
        const QString longSynopsis = QString(FieldRules::MaxSynopsisText / 2, u'a') +
                                     disc.repeated(FieldRules::MaxSynopsisText / 2);
        QTest::newRow("title and synopsis at their longest")
            << ("片名,简介\r\n" + longTitle + u',' + longSynopsis + "\r\n").toUtf8()
            << longTitle + QStringLiteral("||#0||||") + longSynopsis + QStringLiteral("||#0");
    }
    void goodRows()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, record);
        auto s = State::create();
        QString why;
        // The file is imported with Replace into an empty State. Only slot 1 is compared, and its
        // Id must be 1.
        QVERIFY2(importInto(*s, csv, ImportMode::Replace, &why), qPrintable(why));
        QVERIFY(s->RecCount >= 1);
        QCOMPARE(recordRepr(*s, 1), record);
        QCOMPARE(s->at(Field::Id, 1).number(), 1.0);
    }

    // The first error of a file; the table is left as it was in either mode.
    void badRows_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reasonPart");

        const QByteArray good = "甲,DVD-5,1,,★,A-1,,,0\r\n";
        // Each row3 text is the header, two good rows and then the bad one, so every bad row built
        // with it is row 4.
        auto row3 = [&](const char* row) { return Header + good + good + QByteArray(row); };

        QTest::newRow("line break in title")
            << row3("\"a\nb\",,,,,,,,\r\n") << 4 << 1 << QStringLiteral("片名不能换行");
        QTest::newRow("line break in genre")
            << row3("a,,,\"x\r\ny\",,,,,\r\n") << 4 << 4 << QStringLiteral("类型不能换行");
        QTest::newRow("media not in the list")
            << row3("a,DVD,,,,,,,\r\n") << 4 << 2 << QStringLiteral("载体“DVD”");
        QTest::newRow("rating of five stars")
            << row3("a,,,,★★★★★,,,,\r\n") << 4 << 5 << QStringLiteral("等级");
        QTest::newRow("rating with spaces around it")
            << row3("a,,,, ★★★ ,,,,\r\n") << 4 << 5 << QStringLiteral("空格");
        QTest::newRow("location E")
            << row3("a,,,,,E,,,\r\n") << 4 << 6 << QStringLiteral("位置“E”");
        QTest::newRow("100 discs")
            << row3("a,,100,,,,,,\r\n") << 4 << 3 << QStringLiteral("0 到 99");
        QTest::newRow("negative discs")
            << row3("a,,-1,,,,,,\r\n") << 4 << 3 << QStringLiteral("0 到 99");
        QTest::newRow("fractional discs")
            << row3("a,,2.5,,,,,,\r\n") << 4 << 3 << QStringLiteral("0 到 99");
        QTest::newRow("a dot alone")
            << row3("a,,.,,,,,,\r\n") << 4 << 3 << QStringLiteral("0 到 99");
        // The message must show the value %2%1 exactly as written, with neither marker filled in
        // by the argument substitution that builds it.
        QTest::newRow("discs holding a placeholder")
            << row3("a,,%2%1,,,,,,\r\n") << 4 << 3 << QStringLiteral("碟数“%2%1”应为 0 到 99");
        QTest::newRow("discs as words")
            << row3("a,,三,,,,,,\r\n") << 4 << 3 << QStringLiteral("0 到 99");
        QTest::newRow("waiting 2") << row3("a,,,,,,,,2\r\n") << 4 << 9 << QStringLiteral("等待“2”");
        QTest::newRow("waiting yes")
            << row3("a,,,,,,,,yes\r\n") << 4 << 9 << QStringLiteral("等待");
        // The extra value sits in column 10, one past the nine header columns.
        QTest::newRow("more fields than columns")
            << row3("a,,,,,,,,0,extra\r\n") << 4 << 10 << QStringLiteral("多");
        QTest::newRow("text after the closing quote")
            << row3("\"a\"b,,,,,,,,\r\n") << 4 << 1 << QStringLiteral("结束引号之后");
        QTest::newRow("bad value after a multi-line synopsis")
            << Header + "a,,,,,,\"1\r\n2\r\n3\",,0\r\nb,,,,,,,,x\r\n"
            << 3 << 9 << QStringLiteral("等待");
        // 片名 and title name the same field, so the second one is refused at row 1, column 2.
        QTest::newRow("column twice")
            << QByteArray("片名,title\r\na,b\r\n") << 1 << 2 << QStringLiteral("同一项");
        QTest::newRow("synonym of a column already there")
            << QByteArray("等级,星级\r\n,\r\n") << 1 << 2 << QStringLiteral("同一项（等级）");
        QTest::newRow("no known column") << QByteArray("name,count\r\na,1\r\n") << 1 << 1
                                         << QStringLiteral("不认得的列名“name”");
        // Row 2 has an empty value under the nameless column and is accepted; the x in row 3 is
        // the error.
        QTest::newRow("values under a column with no name")
            << QByteArray("片名,\r\na,\r\nb,x\r\n") << 3 << 2 << QStringLiteral("没有列名");
        // An empty file has no place, so the error is at row 0, column 0.
        QTest::newRow("empty file") << QByteArray() << 0 << 0 << QStringLiteral("空");
        const QByteArray over(FieldRules::MaxShortText + 1, 'x');
        QTest::newRow("title too long")
            << row3(over + ",,,,,,,,\r\n") << 4 << 1 << QStringLiteral("片名有 1001 个字符");
        QTest::newRow("genre too long")
            << row3(",,,\"" + over + "\",,,,,\r\n") << 4 << 4 << QStringLiteral("类型有 1001");
        // The value is 1001 x, then CR LF, then 1001 x again. It counts as 1001 + 2 + 1001 = 2004
        // characters, so a line break counts as two.
        QTest::newRow("disc number too long")
            << row3("a,,,,,,,\"" + over + "\r\n" + over + "\",\r\n") << 4 << 8
            << QStringLiteral("碟号有 2004 个字符，最多 1000 个");
        QTest::newRow("synopsis too long")
            << row3("a,,,,,,\"" + QByteArray(FieldRules::MaxSynopsisText + 1, 'y') + "\",,\r\n")
            << 4 << 7 << QStringLiteral("简介有 64001 个字符，最多 64000 个");
        // 3 << 20 puts 3145728 z bytes in one field, and the message states that full count.
        QTest::newRow("a value of megabytes in the media column")
            << row3("a," + QByteArray(3 << 20, 'z') + ",,,,,,,\r\n") << 4 << 2
            << QStringLiteral("载体有 3145728 个字符");
        // In the message, the control bytes of the value appear as backslash escapes such as \x1B.
        QTest::newRow("media holding an escape sequence")
            << row3("a,\x1B[2J\x1B]0;x\x07,,,,,,,\r\n") << 4 << 2
            << QStringLiteral("载体“\\x1B[2J\\x1B]0;x\\x07”不是可选的值");
        // Four GB18030 bytes are followed by FF FF, which neither GB18030 nor UTF-8 reads, so the
        // error falls at row 1, column 1.
        QTest::newRow("GB18030 that is not GB18030 either")
            << QByteArray("\x84\x31\x95\x33\xFF\xFF") << 1 << 1 << QStringLiteral("GB18030");
    }
    void badRows()
    {
        QFETCH(QByteArray, csv);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reasonPart);
        // A table with one record, which must come out untouched.
        auto s = State::create();
        QVERIFY(importInto(*s, Header + "原有,,5,,,,,,1\r\n", ImportMode::Replace));
        const QString before = recordRepr(*s, 1);
        const quint64 changes = s->Changes;

        const CheckedCsv checked = CheckCsvBytes(csv);
        QVERIFY(!checked.ok());
        // A failed check hands over no records at all, not even the good ones.
        QVERIFY(checked.records.isEmpty());
        const ImportError& first = checked.errors.shown.first();
        QCOMPARE(first.where.row, line);
        QCOMPARE(first.where.column, column);
        QVERIFY2(first.reason.contains(reasonPart), qPrintable(first.reason));
        // Applying a failed check is refused in both modes. The record, the empty slot 2 and the
        // Changes count all stay as they were.
        for (ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
            ImportSummary summary;
            ImportError error;
            QVERIFY(!ApplyImport(*s, checked, mode, false, &summary, &error));
            QCOMPARE(s->RecCount, 1);
            QCOMPARE(recordRepr(*s, 1), before);
            QVERIFY(!s->holdsRecord(2));
            QCOMPARE(s->Changes, changes);
        }
    }

    // Files as spreadsheet programs write them: the same three records
    // whoever wrote them, with the encoding and separator found.
    void realShapedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Csv::Encoding>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("records");

        QTest::newRow("Excel CSV on a Chinese Windows: GBK, CR LF, all quoted")
            << "csv_excel_gbk_all_quoted.csv" << Csv::Encoding::Gb18030 << "," << 3;
        QTest::newRow("Excel Unicode text: UTF-16 LE, tabs")
            << "csv_excel_unicode_text.txt" << Csv::Encoding::Utf16Le << "\t" << 4;
        QTest::newRow("Excel CSV UTF-8: byte-order mark")
            << "csv_utf8_bom.csv" << Csv::Encoding::Utf8 << "," << 4;
        QTest::newRow("LibreOffice: UTF-8, no byte-order mark, LF")
            << "csv_utf8_no_bom_lf.csv" << Csv::Encoding::Utf8 << "," << 4;
        QTest::newRow("GB18030 with its byte-order mark")
            << "csv_gb18030_bom.csv" << Csv::Encoding::Gb18030 << "," << 4;
    }
    void realShapedFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, records);
        // No encoding is given, so the check has to find it. The encoding, encodingFound, the
        // separator and the rows read all come from that one call.
        const CheckedCsv checked = CheckCsvBytes(TestData(file));
        QVERIFY2(checked.ok(), qPrintable(checked.errors.text()));
        QTEST(checked.encoding, "encoding");
        QVERIFY(checked.encodingFound);
        QTEST(QString(checked.separator), "separator");
        QCOMPARE(checked.rowsRead, records);
        QCOMPARE(checked.quotesChanged, 1); // I"s Pure

        auto s = State::create();
        ImportSummary summary;
        ImportError error;
        QVERIFY(ApplyImport(*s, checked, ImportMode::Replace, false, &summary, &error));
        QStringList expected = {
            QStringLiteral("新世纪福音战士|DVD-9|#3|科幻|★★★★|A-1|庵野秀明导演。\r\n全26话。|A-1-"
                           "203|#0"),
            QStringLiteral("I's Pure|DVD-5|#2|恋爱，校园|★★|B|桂正和原作, 1999.|B-017|#1"),
            QStringLiteral("凉宫春日的忧郁||#0||||||#0")};
        if (records == 4) // beyond GBK, which Excel's GBK file cannot hold
            expected << QStringLiteral("シン・エヴァンゲリオン劇場版𝄇|MPEG|#1||||||#0");
        QCOMPARE(recordsRepr(*s), expected);
        QCOMPARE(summary.added, records);
        // The summary must name the encoding it found, followed by the suffix saying it was
        // detected automatically.
        QVERIFY2(summary.text().contains(Csv::encodingName(checked.encoding) +
                                         QStringLiteral("（自动识别）")),
                 qPrintable(summary.text()));

        // Given the encoding, the same; given the wrong one, refused.
        QCOMPARE(CheckCsvBytes(TestData(file), checked.encoding).records.size(), records);
        // The wrong encoding is UTF-16 LE for the UTF-8 files and UTF-8 for all the others, and
        // the check must fail with it.
        const Csv::Encoding wrong =
            checked.encoding == Csv::Encoding::Utf8 ? Csv::Encoding::Utf16Le : Csv::Encoding::Utf8;
        QVERIFY(!CheckCsvBytes(TestData(file), wrong).ok());
    }

    void spreadsheetShapes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("quotesChanged");
        QTest::addColumn<int>("blankRows");

        QTest::newRow("bare quotes")
            << "csv_bare_quote.csv"
            << QStringList{QStringLiteral("你的名字。||#0||||约36°03'06.5'N 138°05'02.1'E||#0"),
                           QStringLiteral("千与千寻||#0||||吉卜力 12' LP 原声||#0")}
            << 2 << 0;
        QTest::newRow("synonym columns, loose values, a blank row")
            << "csv_synonym_columns.csv"
            << QStringList{QStringLiteral("新世纪福音战士|DVD-9|#3|科幻|★★★★|A-1|TV版全26话。|A-1-"
                                          "203|#0"),
                           QStringLiteral("孤独摇滚！|DVD-9|#3|音乐|★★★|B||B-205|#0"),
                           QStringLiteral("命运石之门|CDROM|#0|科幻|||||#0")}
            << 0 << 1;
    }
    void spreadsheetShapes()
    {
        QFETCH(QString, file);
        const CheckedCsv checked = CheckCsvBytes(TestData(file));
        QVERIFY2(checked.ok(), qPrintable(checked.errors.text()));
        QTEST(checked.quotesChanged, "quotesChanged");
        QTEST(checked.blankRows, "blankRows");
        auto s = State::create();
        ImportSummary summary;
        ImportError error;
        // The records are appended to an empty State, so they start at slot 1 and match the file's
        // rows.
        QVERIFY(ApplyImport(*s, checked, ImportMode::Append, false, &summary, &error));
        QTEST(recordsRepr(*s), "records");
        QCOMPARE(summary.quotesChanged, checked.quotesChanged);
    }

    // The whole file is read and every error reported with its place.
    void everyErrorAtOnce_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<QStringList>("reasonParts");

        QTest::newRow("three bad rows")
            << TestData(QStringLiteral("csv_three_bad_rows.csv"))
            << QStringList{"3:2", "5:3", "6:4", "6:5"}
            << QStringList{"载体“DVD-10”", "碟数“100”", "等级“★★★★★”", "位置“E”"};
        // Each unknown column by its place, then the names there are.
        QTest::newRow("unknown columns")
            << TestData(QStringLiteral("csv_unknown_columns.csv"))
            << QStringList{"1:3", "1:4", "1:0"}
            << QStringList{"“备注”", "“Price”", "可用的列名：片名（title、标题、名称）"};
        // Once the header is broken, the rows below it are not checked against it, yet the
        // reader's own error in row 3 is still reported.
        QTest::newRow("a broken header, and nothing said of the values under it")
            << QByteArray("\"片名\"x,碟数\r\na,1\r\n\"b\"y,2\r\n") << QStringList{"1:1", "3:1"}
            << QStringList{"结束引号之后", "结束引号之后"};
        QTest::newRow("reader's errors and values' in file order")
            << QByteArray("片名,碟数\r\n\"a\"x,1\r\nb,200\r\n\"c\",\"1\"y\r\n")
            << QStringList{"2:1", "3:2", "4:2"}
            << QStringList{"结束引号之后", "碟数“200”", "结束引号之后"};
    }
    void everyErrorAtOnce()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, reasonParts);
        const CheckedCsv checked = CheckCsvBytes(csv);
        QTEST(places(checked.errors), "places");
        // more is zero, so every error is shown; each reason is matched by a part of it, in order.
        QCOMPARE(checked.errors.more, 0);
        for (qsizetype i = 0; i < reasonParts.size(); ++i)
            QVERIFY2(checked.errors.shown.at(i).reason.contains(reasonParts.at(i)),
                     qPrintable(checked.errors.shown.at(i).reason));
        QVERIFY(checked.records.isEmpty());
    }

    void errorsBeyondAHundredAreCounted()
    {
        QByteArray csv = "片名,碟数\r\n";
        // 130 pairs of rows give 260 errors, one per row from row 2. Rows 2, 4 and so on hold a
        // bad discs value in column 2, and rows 3, 5 and so on hold a bad quote in column 1. So
        // the hundredth shown error is in row 101, and the other 160 are only counted.
        for (int i = 0; i < 130; ++i)
            csv += "a,x\r\n\"b\"c,1\r\n"; // a bad value, then a bad quote
        const CheckedCsv checked = CheckCsvBytes(csv);
        QCOMPARE(checked.errors.shown.size(), ImportErrors::MaxShown);
        QCOMPARE(checked.errors.more, 260 - ImportErrors::MaxShown);
        // The first hundred in the file's order, both kinds among them.
        QCOMPARE(places(checked.errors).mid(0, 3), QStringList({"2:2", "3:1", "4:2"}));
        QCOMPARE(checked.errors.shown.last().where.row, 101);
        QVERIFY(checked.errors.text().endsWith(QStringLiteral("……另有 160 处错误未列出")));
    }

    // Places as the spreadsheet shows them: a record whose cells hold line
    // breaks is one row, an empty line is a row, the column is its letter
    // and, below the header, its name.
    void placesAsTheSpreadsheetShowsThem_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("first"); // how the first error's message starts

        // Excel's CSV on a Chinese Windows: GBK, no byte-order mark, CR LF
        // between records and LF for Alt+Enter inside a cell.
        const QString excel = QStringLiteral("片名,载体,碟数,类型,等级,存放位置,简介\r\n"
                                             "甲,DVD-9,1,动画,★★★,A-1,\"第一行\n第二行\"\r\n"
                                             "乙,DVD-5,2,动画,★★,A-2,\"一\n二\n三\"\r\n"
                                             "丙,DVD-5,1,剧集,★,B,\r\n"
                                             "丁,DVD-9,3,动画,★★★★,C,\"港版\n缺第3碟\"\r\n"
                                             "戊,DVD-5,1,动画,★★,D,\"x\ny\"\r\n"
                                             "己,DVD-5,1,动画,★★,书柜顶,\r\n");
        // The header is row 1 and the records 甲 to 己 are rows 2 to 7, even though the LF inside
        // cells puts 己 on a later line of the file. The sixth column is F.
        QTest::newRow("Excel GBK, line breaks in cells above")
            << Csv::encode(excel, Csv::Encoding::Gb18030)
            << QStringLiteral("第 7 行 F 列（存放位置）：位置“书柜顶”不是可选的值");
        // The empty line is row 3, so 乙 is row 4.
        QTest::newRow("an empty line is a row")
            << QByteArray("片名,碟数\r\n甲,1\r\n\r\n乙,100\r\n")
            << QStringLiteral("第 4 行 B 列（碟数）：碟数“100”应为 0 到 99 的整数");
        // Twenty-six commas after 片名 put 碟数 in column 27, which is shown as AA.
        QTest::newRow("column 27 is AA")
            << "片名" + QByteArray(26, ',') + "碟数\r\n甲" + QByteArray(26, ',') + "100\r\n"
            << QStringLiteral("第 2 行 AA 列（碟数）：碟数“100”");
        QTest::newRow("a column without a name")
            << QByteArray("片名,,碟数\r\n甲,,1\r\n乙,港版,2\r\n")
            << QStringLiteral("第 3 行 B 列：这一列首行没有列名，却有值“港版”");
        QTest::newRow("a quote never closed, below line breaks")
            << QByteArray("片名,简介\r\n甲,\"一\n二\"\r\n乙,\"没有结束\r\n丙,x\r\n")
            << QStringLiteral("第 3 行 B 列（简介）：引号开始的值到文件结束都没有结束");
        // FF is appended after encoding, so it is the one byte that neither encoding reads. The
        // two-line quoted value above it still makes 甲 a single row.
        QTest::newRow("a byte of no encoding, below line breaks")
            << Csv::encode(QStringLiteral("片名,载体\r\n甲,\"一\r\n二\"\r\n乙,"),
                           Csv::Encoding::Gb18030) +
                   "\xFF\r\n"
            << QStringLiteral("第 3 行 B 列（载体）：不是 GB18030 编码的文字（也不是 UTF-8）");
        // The header's own cell is the name: not said twice.
        QTest::newRow("in the header row") << QByteArray("片名,序号\r\n甲,1\r\n")
                                           << QStringLiteral("第 1 行 B 列：不认得的列名“序号”");
    }
    void placesAsTheSpreadsheetShowsThem()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, first);
        const CheckedCsv checked = CheckCsvBytes(csv);
        QVERIFY(!checked.ok());
        const QString text = checked.errors.shown.first().text();
        QVERIFY2(text.startsWith(first), qPrintable(text));
    }

    // What becomes of the columns a list keeps beside the catalogue's.
    void unknownColumns_data()
    {
        QTest::addColumn<UnknownColumns>("rule");
        QTest::addColumn<QStringList>("synopses"); // of the records, in order
        QTest::addColumn<QStringList>("errors");   // how each error's message starts

        // When unknown columns are refused, each one is an error at its own place in row 1,
        // followed by one error for the whole row that lists the names; no records come out.
        QTest::newRow("refused") << UnknownColumns::Refuse << QStringList()
                                 << QStringList{"第 1 行 A 列：不认得的列名“序号”",
                                                "第 1 行 D 列：不认得的列名“备注”",
                                                "第 1 行：可用的列名"};
        QTest::newRow("ignored") << UnknownColumns::Ignore
                                 << QStringList{"原有的简介", "", "两\r\n行"} << QStringList();
        // After the synopsis's own text, a line each; empty cells add
        // nothing, and a double quote becomes an apostrophe as in the editor.
        QTest::newRow("appended to the synopsis")
            << UnknownColumns::Synopsis
            << QStringList{"原有的简介\r\n序号：1\r\n备注：港版", "序号：2\r\n备注：借给'小王'",
                           "两\r\n行\r\n序号：3"}
            << QStringList();
    }
    void unknownColumns()
    {
        QFETCH(UnknownColumns, rule);
        QFETCH(QStringList, synopses);
        QFETCH(QStringList, errors);
        const QByteArray csv = "序号,片名,简介,备注,碟数\r\n"
                               "1,甲,原有的简介,港版,1\r\n"
                               "2,乙,,\"借给\"\"小王\"\"\",1\r\n"
                               "3,丙,\"两\r\n行\",  ,2\r\n";
        CheckRules rules;
        rules.unknownColumns = rule;
        // The records are taken from checked under every rule; under Refuse there are none.
        const CheckedCsv checked = CheckCsvBytes(csv, rules);
        QStringList got;
        for (const ImportRecord& r : checked.records)
            got << r.fields[Field::Synopsis].text();
        QCOMPARE(got, synopses);
        QCOMPARE(checked.errors.shown.size(), errors.size());
        for (qsizetype i = 0; i < errors.size(); ++i)
            QVERIFY2(checked.errors.shown.at(i).text().startsWith(errors.at(i)),
                     qPrintable(checked.errors.shown.at(i).text()));
        // unknownColumns lists the names only when they are refused.
        QCOMPARE(checked.errors.unknownColumns,
                 rule == UnknownColumns::Refuse ? QStringList({"序号", "备注"}) : QStringList());
    }

    // What is appended counts toward the synopsis's limit.
    void appendedSynopsisKeepsToTheLimit()
    {
        const int max = FieldRules::MaxTextOf(Field::Synopsis);
        const QString tail = QStringLiteral("\r\n备注：港版");
        CheckRules rules;
        rules.unknownColumns = UnknownColumns::Synopsis;
        const auto csv = [](qsizetype length) {
            return "片名,简介,备注\r\n甲," + QByteArray(length, 'x') + ",港版\r\n";
        };
        // tail is CR LF plus the five characters 备注：港版, 7 in all. So max − 7 x plus tail is
        // exactly max, and one more x makes max + 1.
        CheckedCsv checked = CheckCsvBytes(csv(max - tail.size()), rules);
        QVERIFY2(checked.ok(), qPrintable(checked.errors.text()));
        QCOMPARE(checked.records.first().fields[Field::Synopsis].text().size(), max);
        checked = CheckCsvBytes(csv(max - tail.size() + 1), rules);
        QCOMPARE(checked.errors.text(),
                 QStringLiteral("第 2 行：简介加上附加到简介的列有 %1 个字符，最多 %2 个")
                     .arg(max + 1)
                     .arg(max));
    }

    void errorLimit_data()
    {
        QTest::addColumn<int>("maxErrors");
        QTest::addColumn<int>("shown");
        // maxErrors 0 shows every error, and a limit above the count shows the 260 errors there
        // are.
        QTest::newRow("every one") << 0 << 260;
        QTest::newRow("five") << 5 << 5;
        QTest::newRow("the usual hundred") << ImportErrors::MaxShown << 100;
        QTest::newRow("more than there are") << 1000 << 260;
    }
    void errorLimit()
    {
        QFETCH(int, maxErrors);
        QFETCH(int, shown);
        QByteArray csv = "片名,碟数\r\n";
        for (int i = 0; i < 130; ++i)
            csv += "a,x\r\n\"b\"c,1\r\n"; // a bad value, then a bad quote
        CheckRules rules;
        rules.maxErrors = maxErrors;
        const CheckedCsv checked = CheckCsvBytes(csv, rules);
        QCOMPARE(checked.errors.shown.size(), shown);
        QCOMPARE(checked.errors.count(), 260);
        // In the file's order, the reader's and the values' together.
        QCOMPARE(checked.errors.shown.last().where.row, shown + 1);
        // The closing line that counts the hidden errors appears only when some errors are hidden.
        QCOMPARE(checked.errors.text().endsWith(
                     QStringLiteral("……另有 %1 处错误未列出").arg(260 - shown)),
                 shown < 260);
    }

    // anime_two_records.ini holds 示例片名甲 on DVD-9 with disc number A-07.
    void duplicates_data()
    {
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("skipped");

        // The file adds four rows, since added is 4 − skipped. The title lists show that, without
        // keep, one 甲 row and one of the two 新片 rows are skipped, while another 甲 row is still
        // added after the loaded two.
        QTest::newRow("append skips the catalogue's and the file's own")
            << ImportMode::Append << false
            << QStringList{"示例片名甲", "示例片名乙", "示例片名甲", "新片"} << 2;
        QTest::newRow("append keeping duplicates")
            << ImportMode::Append << true
            << QStringList{"示例片名甲", "示例片名乙", "示例片名甲", "示例片名甲", "新片", "新片"}
            << 0;
        QTest::newRow("replace skips nothing")
            << ImportMode::Replace << false
            << QStringList{"示例片名甲", "示例片名甲", "新片", "新片"} << 0;
    }
    void duplicates()
    {
        QFETCH(ImportMode, mode);
        QFETCH(bool, keep);
        QFETCH(QStringList, titles);
        QFETCH(int, skipped);
        auto s = State::create();
        // The parsed catalogue supplies the starting table of two records.
        QVERIFY(Catalogue::parseCatalogue(TestData(QStringLiteral("anime_two_records.ini")), *s)
                    .result == Catalogue::ParseResult::Loaded);
        ImportSummary summary;
        QString why;
        QVERIFY2(importInto(*s, TestData(QStringLiteral("csv_duplicate_append.csv")), mode, &why,
                            &summary, keep),
                 qPrintable(why));
        QStringList got;
        for (int slot = 1; slot <= s->RecCount; ++slot) {
            got << s->at(Field::Title, slot).text();
            // Ids are renumbered to match each record's slot.
            QCOMPARE(s->at(Field::Id, slot).number(), double(slot));
        }
        QCOMPARE(got, titles);
        QCOMPARE(summary.skippedDuplicates, skipped);
        QCOMPARE(summary.added, 4 - skipped);
        QCOMPARE(summary.total, s->RecCount);
        // Replace starts at slot 1, while Append starts after the two loaded records, at slot 3.
        QCOMPARE(summary.firstSlot, mode == ImportMode::Replace ? 1 : 3);
        // One import counts as one change, however many records it adds.
        QCOMPARE(s->Changes, quint64(1));
        QCOMPARE(summary.text().contains(QStringLiteral("跳过 2 条重复记录")), skipped == 2);
    }

    void appendOfNothingNewChangesNothing()
    {
        auto s = State::create();
        // The first append into an empty table adds 甲 and counts as one change.
        QVERIFY(importInto(*s, "片名\r\n甲\r\n", ImportMode::Append));
        QCOMPARE(s->Changes, quint64(1));
        ImportSummary summary;
        QVERIFY(importInto(*s, "片名\r\n甲\r\n", ImportMode::Append, nullptr, &summary));
        QCOMPARE(s->RecCount, 1);
        QCOMPARE(summary.added, 0);
        // An append that adds nothing reports firstSlot 0 and leaves Changes at 1.
        QCOMPARE(summary.firstSlot, 0);
        QCOMPARE(s->Changes, quint64(1));
    }

    // The program's own export reads back as it was written, whatever a
    // value starts with.
    void formulaGuardRoundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("synopsis");
        // The values start with =, +, -, @, an apostrophe or a tab, and one has = inside it. Each
        // value is used as title, genre, disc number and synopsis.
        for (const char* v : {"=cmd|' /C calc'!A0", "+1", "-", "@", "'=x", "''=x", "''+y", "'",
                              "'abc", "''", "\tx", "a=b"})
            QTest::newRow(v) << QString::fromUtf8(v) << QString::fromUtf8(v);
        QTest::newRow("synopsis starting with a line break")
            << QStringLiteral("x") << QStringLiteral("\r\n=y");
        QTest::newRow("synopsis starting with CR LF after an apostrophe")
            << QStringLiteral("y") << QStringLiteral("'\r\nz");
    }
    void formulaGuardRoundTrip()
    {
        QFETCH(QString, title);
        QFETCH(QString, synopsis);
        auto s = State::create();
        s->RecCount = 1;
        s->at(Field::Id, 1) = Cell(1);
        // Title to DiscNo are set to empty text and Discs and Waiting to 0, the way an import
        // fills columns a file lacks, so the record read back can compare equal.
        for (int field = Field::Title; field <= Field::DiscNo; ++field)
            s->at(field, 1) = Cell(QString());
        s->at(Field::Discs, 1) = Cell(0);
        s->at(Field::Waiting, 1) = Cell(0);
        s->at(Field::Title, 1) = Cell(title);
        s->at(Field::Genre, 1) = Cell(title);
        s->at(Field::DiscNo, 1) = Cell(title);
        s->at(Field::Synopsis, 1) = Cell(synopsis);
        // The record is exported in each encoding and imported with Replace into a new State, and
        // it must come back unchanged.
        for (Csv::Encoding e : {Csv::Encoding::Utf8, Csv::Encoding::Gb18030}) {
            auto back = State::create();
            QString why;
            QVERIFY2(importInto(*back, Export::ToCsv(*s, e), ImportMode::Replace, &why),
                     qPrintable(why));
            QCOMPARE(recordRepr(*back, 1), recordRepr(*s, 1));
        }
    }

    // Only the apostrophe an export puts in front of a formula is taken off.
    void onlyTheGuardIsTakenOff()
    {
        auto s = State::create();
        QString why;
        QVERIFY2(importInto(*s, "片名,类型\r\n'x,=1\r\n'=y,''-z\r\n", ImportMode::Replace, &why),
                 qPrintable(why));
        // 'x keeps its apostrophe and =1 stays as it is, while '=y loses its apostrophe and ''-z
        // loses only the first one.
        QCOMPARE(recordsRepr(*s), QStringList({"'x||#0|=1|||||#0", "=y||#0|'-z|||||#0"}));
    }

    void recordLimit_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("rows");
        QTest::addColumn<ImportMode>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("errorLine");

        // The limit is 5000 records. A refused file's reason names that limit and starts with the
        // row of the first record past it.
        QTest::newRow("5000 rows") << 0 << 5000 << ImportMode::Replace << true << 0;
        // A file that no catalogue can hold is refused when it is read.
        QTest::newRow("5001 rows") << 0 << 5001 << ImportMode::Replace << false << 5002;
        QTest::newRow("5001 rows appended to none")
            << 0 << 5001 << ImportMode::Append << false << 5002;
        QTest::newRow("4998 + 2") << 4998 << 2 << ImportMode::Append << true << 0;
        // With 4999 records kept and two appended, the second new row, which is row 3 of the file,
        // would be record 5001.
        QTest::newRow("4999 + 2") << 4999 << 2 << ImportMode::Append << false << 3;
        QTest::newRow("4999 replaced by 2") << 4999 << 2 << ImportMode::Replace << true << 0;
        // Its first row is the catalogue's first record again.
        QTest::newRow("4999 + 2 of which one is there")
            << 4999 << -2 << ImportMode::Append << true << 0;
    }
    void recordLimit()
    {
        QFETCH(int, existing);
        QFETCH(int, rows);
        QFETCH(ImportMode, mode);
        QFETCH(bool, accepted);
        QFETCH(int, errorLine);
        auto s = State::create();
        fillTitles(*s, existing, QStringLiteral("old"));
        QByteArray csv = "片名\r\n";
        // A negative rows value puts old1 first, which repeats slot 1's title, followed by −rows −
        // 1 new rows. For −2 that is old1 then new0, and since old1 is not added the table holds
        // 5000.
        if (rows < 0) {
            csv += "old1\r\n";
            rows = -rows - 1;
        }
        for (int i = 0; i < rows; ++i)
            csv += "new" + QByteArray::number(i) + "\r\n";
        QString why;
        QCOMPARE(importInto(*s, csv, mode, &why), accepted);
        if (accepted) {
            // Replace counts only the new rows, and the last slot holds the last new row, new(rows
            // − 1).
            QCOMPARE(s->RecCount, (mode == ImportMode::Append ? existing : 0) + rows);
            QCOMPARE(s->at(Field::Title, s->RecCount).text(),
                     QStringLiteral("new%1").arg(rows - 1));
        } else {
            // When the file is refused, the table keeps its count and no slot beyond it is filled.
            QCOMPARE(s->RecCount, existing);
            QVERIFY(!s->holdsRecord(existing + 1));
            QVERIFY2(why.contains(QStringLiteral("5000")), qPrintable(why));
            QVERIFY2(why.startsWith(QStringLiteral("第 %1 行：").arg(errorLine)), qPrintable(why));
        }
    }
};

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_import.moc"
