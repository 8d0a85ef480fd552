/*
 * Checks the CSV reader and writer through Csv::parse, Csv::appendRow and Csv::encode. Data-driven
 * rows feed raw bytes to parse and either compare the rows, rendered by repr as line:column=text,
 * or check the refusal's line, column and part of its reason. Other tests build text with
 * appendRow, encode it and parse it back, cover GB18030 input with its byte-order mark, and check
 * the row cap argument and the MaxFieldsPerRow limit. Columns count characters from the start of a
 * line, and a quoted field sits at its opening quote.
 */
#include "csv.h"

#include <QStringEncoder>
#include <QtTest/QTest>

// Rows written compactly for comparison: fields joined by '|', rows by '/',
// each field prefixed with its line:column.
static QString repr(const QList<Csv::Row>& rows)
{
    QStringList out;
    for (const Csv::Row& r : rows) {
        QStringList fields;
        for (const Csv::Field& f : r.fields)
            fields << QStringLiteral("%1:%2=%3").arg(f.line).arg(f.column).arg(f.text);
        out << fields.join(u'|');
    }
    // An empty list joins to the empty string, which is what the empty-file and BOM-only rows
    // expect.
    return out.join(u'/');
}

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        // Each row pairs the raw input with the expected repr of the parsed rows.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rows");

        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << QString();
        // The mark takes no column: a starts at column 1 and b, after the comma, at column 3.
        QTest::newRow("bom dropped") << QByteArray("\xEF\xBB\xBF"
                                                   "a,b\r\n")
                                     << QStringLiteral("1:1=a|1:3=b");
        // Found by the fuzzer: the decoder dropped one and we dropped the next.
        QTest::newRow("second bom is a value")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\r\n") << QStringLiteral("1:1=\uFEFF");
        // The last row is emitted even when the input ends without CR or LF.
        QTest::newRow("no final line end") << QByteArray("a,b") << QStringLiteral("1:1=a|1:3=b");
        QTest::newRow("LF and CR line ends")
            << QByteArray("a\nb\rc\r\n") << QStringLiteral("1:1=a/2:1=b/3:1=c");
        QTest::newRow("empty lines hold no row")
            << QByteArray("a\r\n\r\n\nb\r\n") << QStringLiteral("1:1=a/4:1=b");
        // Two commas make three empty fields, each placed where it would begin: columns 1, 2 and
        // 3.
        QTest::newRow("empty fields") << QByteArray(",,\r\n") << QStringLiteral("1:1=|1:2=|1:3=");
        // The quoted "a,b" takes columns 1 to 5 and the comma column 6, so the second field starts
        // at column 7. Its doubled quotes come out as single ones.
        QTest::newRow("quoted comma and doubled quote")
            << QByteArray("\"a,b\",\"say \"\"hi\"\"\"\r\n")
            << QStringLiteral("1:1=a,b|1:7=say \"hi\"");
        QTest::newRow("CR LF kept inside quotes, lines counted")
            << QByteArray("\"x\r\ny\",z\r\nw\r\n") << QStringLiteral("1:1=x\r\ny|2:4=z/3:1=w");
        QTest::newRow("LF alone kept inside quotes")
            << QByteArray("\"x\ny\"\n") << QStringLiteral("1:1=x\ny");
        // Six UTF-8 bytes make two characters, so the comma is column 3 and b column 4.
        QTest::newRow("columns count characters")
            << QByteArray("\xE7\x89\x87\xE5\x90\x8D,b\r\n") << QStringLiteral("1:1=片名|1:4=b");
        // The two quotes fill columns 1 and 2 and the comma column 3, so a is at column 4.
        QTest::newRow("empty quoted") << QByteArray("\"\",a") << QStringLiteral("1:1=|1:4=a");
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rows);
        QList<Csv::Row> got;
        Csv::ParseError error;
        // On failure the parser's reason is printed with the test.
        QVERIFY2(Csv::parse(bytes, Csv::Encoding::Utf8, &got, &error), qPrintable(error.reason));
        QCOMPARE(repr(got), rows);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reasonPart");

        QTest::newRow("quote never closed")
            << QByteArray("a,b\r\nc,\"open\r\nmore") << 2 << 3 << QStringLiteral("没有结束");
        // The error is at b, the first character after the closing quote, column 4.
        QTest::newRow("text after closing quote")
            << QByteArray("\"a\"b,c") << 1 << 4 << QStringLiteral("结束引号之后");
        // The error is at the stray quote in column 3, after "ab".
        QTest::newRow("quote inside unquoted value")
            << QByteArray("ab\"c\",d") << 1 << 3 << QStringLiteral("没有引号的值");
        QTest::newRow("not UTF-8 (GBK bytes)")
            << QByteArray("a\r\nb,\xBC\xD7") << 2 << 3 << QStringLiteral("UTF-8");
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reasonPart);
        QList<Csv::Row> got;
        Csv::ParseError error;
        // A refused parse must return false; got is not inspected.
        QVERIFY(!Csv::parse(bytes, Csv::Encoding::Utf8, &got, &error));
        QCOMPARE(error.line, line);
        QCOMPARE(error.column, column);
        QVERIFY2(error.reason.contains(reasonPart), qPrintable(error.reason));
    }

    void gb18030_reads_and_writes()
    {
        // GBK output is read with Encoding::Gb18030, since GB18030 decodes GBK byte sequences.
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(QStringLiteral("片名,等级\r\n\"甲,乙\",★★\r\n"));
        QList<Csv::Row> rows;
        Csv::ParseError error;
        QVERIFY(Csv::parse(bytes, Csv::Encoding::Gb18030, &rows, &error));
        QCOMPARE(repr(rows), QStringLiteral("1:1=片名|1:4=等级/2:1=甲,乙|2:7=★★"));

        // GB18030's own byte-order mark is dropped as well.
        QVERIFY(Csv::parse("\x84\x31\x95\x33" + bytes, Csv::Encoding::Gb18030, &rows, &error));
        // The mark must not be left at the front of the first field.
        QCOMPARE(rows.first().fields.first().text, QStringLiteral("片名"));

        QString text;
        // appendRow quotes the field holding a comma and ends the row with CR LF.
        Csv::appendRow(text, {QStringLiteral("甲,乙"), QStringLiteral("★★")});
        // GB18030 output carries no byte-order mark, while UTF-8 output below starts with one.
        QCOMPARE(Csv::encode(text, Csv::Encoding::Gb18030),
                 gbk.encode(QStringLiteral("\"甲,乙\",★★\r\n")));
        QCOMPARE(Csv::encode(text, Csv::Encoding::Utf8),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("\"甲,乙\",★★\r\n").toUtf8());
    }

    // Whatever a field holds, writing then reading gives it back.
    void write_read_round_trip()
    {
        // The values cover empty text, commas, quotes, each kind of line break, edge spaces that
        // must not be trimmed, a lone quote and a character outside the BMP.
        const QStringList fields = {QString(),
                                    QStringLiteral("plain"),
                                    QStringLiteral("a,b"),
                                    QStringLiteral("\"quoted\""),
                                    QStringLiteral("line\r\nbreak"),
                                    QStringLiteral("lf\nonly"),
                                    QStringLiteral("cr\ronly"),
                                    QStringLiteral(" spaces "),
                                    QStringLiteral("\""),
                                    QStringLiteral("😀 outside BMP")};
        QString text;
        Csv::appendRow(text, fields);
        Csv::appendRow(text, fields);
        QList<Csv::Row> rows;
        Csv::ParseError error;
        QVERIFY(
            Csv::parse(Csv::encode(text, Csv::Encoding::Utf8), Csv::Encoding::Utf8, &rows, &error));
        // The second row proves parsing resumes correctly after the first row's quoted line
        // breaks.
        QCOMPARE(rows.size(), 2);
        for (const Csv::Row& r : rows) {
            QStringList got;
            for (const Csv::Field& f : r.fields)
                got << f.text;
            QCOMPARE(got, fields);
        }
        // Three line breaks inside the first row's quotes.
        QCOMPARE(rows.at(1).line, 5);
    }

    // Neither a file of line ends nor one of commas costs a row or a field
    // per byte.
    void limits()
    {
        QList<Csv::Row> rows;
        Csv::ParseError error;
        // The input holds 1000 one-letter lines. With the last argument set to 3, parse stops
        // after three rows and still succeeds.
        QVERIFY(Csv::parse(QByteArray(1000, 'a').replace("a", "a\n"), Csv::Encoding::Utf8, &rows,
                           &error, 3));
        QCOMPARE(rows.size(), 3);

        QByteArray wide = "x\r\n" + QByteArray(Csv::MaxFieldsPerRow - 1, ',') + "\r\n";
        QVERIFY(Csv::parse(wide, Csv::Encoding::Utf8, &rows, &error));
        QCOMPARE(rows.at(1).fields.size(), Csv::MaxFieldsPerRow);
        wide.insert(3, ',');
        QVERIFY(!Csv::parse(wide, Csv::Encoding::Utf8, &rows, &error));
        QCOMPARE(error.line, 2);
        // An empty field k starts at column k, so the refusal is placed at the first field past
        // the limit, column MaxFieldsPerRow + 1.
        QCOMPARE(error.column, Csv::MaxFieldsPerRow + 1);
    }

    void loneEmptyValueKeepsItsRow()
    {
        QString text;
        Csv::appendRow(text, {QStringLiteral("title")});
        Csv::appendRow(text, {QString()});
        Csv::appendRow(text, {QStringLiteral("x")});
        QList<Csv::Row> rows;
        Csv::ParseError error;
        // The text is parsed without a byte-order mark, as plain UTF-8.
        QVERIFY(Csv::parse(text.toUtf8(), Csv::Encoding::Utf8, &rows, &error));
        // The second row must survive as one empty field, unlike an empty line, so appendRow must
        // not write it as a bare line end.
        QCOMPARE(repr(rows), QStringLiteral("1:1=title/2:1=/3:1=x"));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
