/*
 * Exercises the Csv reader and writer. It covers choosing an encoding from a byte-order mark or
 * from whether the bytes are strict UTF-8, decoding to text, splitting text into rows of fields
 * each tagged with row and column, and encoding and appending rows again. Errors carry a place and
 * a reason, and both are checked, as are reading past an error, the limits on rows, fields and
 * value length, and how a value or place is shown in a message. repr flattens parsed rows into one
 * string so a whole parse is compared in one QCOMPARE.
 */
#include "code_page_reference.h"
#include "spreadsheet_csv.h"

#include <QtTest/QTest>

// Rows written compactly for comparison: fields joined by '|', rows by '/',
// each field prefixed with its row:column.
Q_DECLARE_METATYPE(Csv::Encoding)

static QString repr(const QList<Csv::Row>& rows)
{
    // For example, rows a,b and c give 1:1=a|1:2=b/2:1=c; no rows give an empty string, which the
    // empty-file rows expect.
    QStringList out;
    for (const Csv::Row& r : rows) {
        QStringList fields;
        for (const Csv::Field& f : r.fields)
            fields << QStringLiteral("%1:%2=%3").arg(f.where.row).arg(f.where.column).arg(f.text);
        out << fields.join(u'|');
    }
    return out.join(u'/');
}

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("rows");

        // An empty file and one holding only the UTF-8 byte-order mark both parse successfully to
        // no rows.
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF") << QString();
        // Only one leading mark is dropped: the next row, with two, keeps the second as a U+FEFF
        // value.
        QTest::newRow("bom dropped") << QByteArray("\xEF\xBB\xBF"
                                                   "a,b\r\n")
                                     << QStringLiteral("1:1=a|1:2=b");
        // Found by the fuzzer: the decoder dropped one and we dropped the next.
        QTest::newRow("second bom is a value")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\r\n") << QStringLiteral("1:1=\uFEFF");
        QTest::newRow("no final line end") << QByteArray("a,b") << QStringLiteral("1:1=a|1:2=b");
        // LF, CR and CRLF each end a row, and a missing final line end loses nothing.
        QTest::newRow("LF and CR line ends")
            << QByteArray("a\nb\rc\r\n") << QStringLiteral("1:1=a/2:1=b/3:1=c");
        QTest::newRow("empty lines hold no row")
            << QByteArray("a\r\n\r\n\nb\r\n") << QStringLiteral("1:1=a/4:1=b");
        // Two commas separate three empty fields.
        QTest::newRow("empty fields") << QByteArray(",,\r\n") << QStringLiteral("1:1=|1:2=|1:3=");
        QTest::newRow("quoted comma and doubled quote")
            << QByteArray("\"a,b\",\"say \"\"hi\"\"\"\r\n")
            << QStringLiteral("1:1=a,b|1:2=say \"hi\"");
        // Line ends inside quotes belong to the value and do not advance the count, so w, on the
        // third physical line, is row 2.
        QTest::newRow("CR LF kept inside quotes, in one row")
            << QByteArray("\"x\r\ny\",z\r\nw\r\n") << QStringLiteral("1:1=x\r\ny|1:2=z/2:1=w");
        QTest::newRow("LF alone kept inside quotes")
            << QByteArray("\"x\ny\"\n") << QStringLiteral("1:1=x\ny");
        // A column is a field's position in the row, whatever the value's length in bytes or
        // characters.
        QTest::newRow("columns count values, not characters")
            << QByteArray("\xE7\x89\x87\xE5\x90\x8D,b\r\n") << QStringLiteral("1:1=片名|1:2=b");
        QTest::newRow("empty quoted") << QByteArray("\"\",a") << QStringLiteral("1:1=|1:2=a");
        // As spreadsheets read it: only a value that starts with one is quoted.
        QTest::newRow("quote inside unquoted value is a character")
            << QStringLiteral("ab\"c\",37°36'37.8\"N\r\n").toUtf8()
            << QStringLiteral("1:1=ab\"c\"|1:2=37°36'37.8\"N");
        // A leading space already starts the value, so the quote after it is a plain character
        // too.
        QTest::newRow("space then quote is not quoted")
            << QByteArray(" \"a\",b") << QStringLiteral("1:1= \"a\"|1:2=b");
    }
    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, rows);
        QList<Csv::Row> got;
        Csv::ParseError error;
        // The encoding is given, so only splitting is exercised; the reason is printed if parsing
        // fails.
        QVERIFY2(Csv::parse(bytes, Csv::Encoding::Utf8, &got, &error), qPrintable(error.reason));
        QCOMPARE(repr(got), rows);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reasonPart");

        // An unclosed quote is placed where its field begins, row 2, column 2, although it runs to
        // the end of the file.
        QTest::newRow("quote never closed")
            << QByteArray("a,b\r\nc,\"open\r\nmore") << 2 << 2 << QStringLiteral("没有结束");
        // Text after a closing quote is placed at the field that holds it.
        QTest::newRow("text after closing quote")
            << QByteArray("\"a\"b,c") << 1 << 1 << QStringLiteral("结束引号之后");
        // Bytes that are not UTF-8 are placed at the field they sit in, here row 2, column 2.
        QTest::newRow("not UTF-8 (GBK bytes)")
            << QByteArray("a\r\nb,\xBC\xD7") << 2 << 2 << QStringLiteral("UTF-8");
        QTest::newRow("not UTF-8 after a multi-byte character")
            << QByteArray("\xE7\x89\x87\"\r\n\"x\r\n\xE5\x90\x8D\xC0\xAF") << 2 << 1
            << QStringLiteral("UTF-8");
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, reasonPart);
        QList<Csv::Row> got;
        Csv::ParseError error;
        QVERIFY(!Csv::parse(bytes, Csv::Encoding::Utf8, &got, &error));
        QCOMPARE(error.where.row, line);
        QCOMPARE(error.where.column, column);
        QVERIFY2(error.reason.contains(reasonPart), qPrintable(error.reason));
    }

    void detectEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Csv::Encoding>("encoding");
        const QByteArray gbk = ReferenceGbk(QStringLiteral("片名,等级\r\n甲,★\r\n"));
        // A mark decides first, the UTF-8 mark even over GBK bytes after it. Without one, strict
        // UTF-8, plain ASCII included, is UTF-8 and anything else is taken as GB18030.
        QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + gbk << Csv::Encoding::Utf8;
        QTest::newRow("UTF-16 LE mark") << QByteArray("\xFF\xFEx\0") << Csv::Encoding::Utf16Le;
        QTest::newRow("UTF-16 BE mark") << QByteArray("\xFE\xFF\0x") << Csv::Encoding::Utf16Be;
        QTest::newRow("GB18030 mark") << "\x84\x31\x95\x33" + gbk << Csv::Encoding::Gb18030;
        QTest::newRow("valid UTF-8")
            << QStringLiteral("片名\r\n甲\r\n").toUtf8() << Csv::Encoding::Utf8;
        QTest::newRow("ASCII") << QByteArray("title\r\nx\r\n") << Csv::Encoding::Utf8;
        QTest::newRow("GBK") << gbk << Csv::Encoding::Gb18030;
        // C1 AA CD A8: UTF-8's shape, but C1 starts only overlong forms.
        QTest::newRow("GBK 联通") << QByteArray(ReferenceGbk(QStringLiteral("联通")))
                                  << Csv::Encoding::Gb18030;
        // Malformed UTF-8 of any kind, a sequence cut short, an encoded surrogate or a value past
        // U+10FFFF, sends the file to GB18030; a correct four-byte sequence stays UTF-8.
        QTest::newRow("UTF-8 cut at the end") << QByteArray("a\xE7\x89") << Csv::Encoding::Gb18030;
        QTest::newRow("UTF-8 surrogate") << QByteArray("\xED\xA0\x80") << Csv::Encoding::Gb18030;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << Csv::Encoding::Gb18030;
        QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9D\x84\x87") << Csv::Encoding::Utf8;
        // Past the first look at the start, the decoder is just as strict.
        const QByteArray far = QByteArray(70000, 'a') + "\xE7\x89\x87";
        // A long run of ASCII puts the deciding bytes past the start, and each verdict must match
        // the one reached on short input.
        QTest::newRow("far: valid") << far << Csv::Encoding::Utf8;
        QTest::newRow("far: overlong") << far + "\xC1\xAA" << Csv::Encoding::Gb18030;
        QTest::newRow("far: surrogate") << far + "\xED\xA0\x80" << Csv::Encoding::Gb18030;
        QTest::newRow("far: past U+10FFFF") << far + "\xF4\x90\x80\x80" << Csv::Encoding::Gb18030;
        QTest::newRow("far: cut at the end") << far + "\xE7\x89" << Csv::Encoding::Gb18030;
        QTest::newRow("far: GBK") << far + ReferenceGbk(QStringLiteral("片名"))
                                  << Csv::Encoding::Gb18030;
    }
    void detectEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Csv::Encoding, encoding);
        QCOMPARE(Csv::detectEncoding(bytes), encoding);
        QString text, given;
        // found starts at a value that decodeFound overwrites with the encoding it detects.
        Csv::Encoding found = Csv::Encoding::Utf16Be;
        Csv::ParseError error, givenError;
        // decodeFound must agree with detectEncoding, and its success and text must match decoding
        // with the found encoding through decode.
        const bool decoded = Csv::decodeFound(bytes, &found, &text, &error);
        QCOMPARE(found, encoding);
        QCOMPARE(decoded, Csv::decode(bytes, encoding, &given, &givenError));
        QCOMPARE(text, given);
    }

    // Bytes that decode to no text are refused where they stand: half a
    // UTF-16 pair, and the reading that gets further decides which encoding
    // a file was meant to be in. -1 for an encoding found from the bytes.
    void decodingRefusesWhatIsNoText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("reason");
        const int le = int(Csv::Encoding::Utf16Le), be = int(Csv::Encoding::Utf16Be),
                  utf8 = int(Csv::Encoding::Utf8);
        // A lone high or low half of a surrogate pair as one little-endian unit; the BE row writes
        // its half big-endian by hand.
        const QByteArray high("\x00\xD8", 2), low("\x00\xDC", 2);
        QTest::newRow("UTF-16 LE, a high half alone")
            << "\xFF\xFE" + QByteArray("a\0", 2) + high + QByteArray("b\0", 2) << le << 1 << 1
            << QStringLiteral("不是 UTF-16 LE 编码的文字（半个 UTF-16 代理对）");
        QTest::newRow("UTF-16 LE found, a low half alone at the end")
            << "\xFF\xFE" + QByteArray("a\0\r\0\n\0", 6) + low << -1 << 2 << 1
            << QStringLiteral("不是 UTF-16 LE 编码的文字（半个 UTF-16 代理对）");
        // Two high halves in a row: the first has no low half after it, so the error stands at 1:1
        // although a low half follows the second.
        QTest::newRow("UTF-16 LE, two high halves")
            << "\xFF\xFE" + high + high + low << le << 1 << 1
            << QStringLiteral("不是 UTF-16 LE 编码的文字（半个 UTF-16 代理对）");
        QTest::newRow("UTF-16 BE, a low half alone")
            << QByteArray("\xFE\xFF\x00"
                          "a\xDC\x00",
                          6)
            << be << 1 << 1 << QStringLiteral("不是 UTF-16 BE 编码的文字（半个 UTF-16 代理对）");
        QTest::newRow("UTF-8, a half encoded alone")
            << QByteArray("a\xED\xA0\x80") << utf8 << 1 << 1
            << QStringLiteral("不是 UTF-8 编码的文字");
        QTest::newRow("UTF-8 with one line of GBK")
            << QByteArray("片名\r\n甲\r\n乙\r\n\xB5\xFA\xC6\xAC\r\n") << -1 << 4 << 1
            << QStringLiteral("不是 UTF-8 编码的文字（也不是 GB18030）");
        QTest::newRow("GBK with one bad byte")
            << QByteArray("\xC6\xAC\xC3\xFB\r\n\xB5\xFA\xFF\r\n") << -1 << 2 << 1
            << QStringLiteral("不是 GB18030 编码的文字（也不是 UTF-8）");
    }
    void decodingRefusesWhatIsNoText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, given);
        // qMax turns -1 into 0, a starting value that decodeFound replaces.
        Csv::Encoding encoding = Csv::Encoding(qMax(given, 0));
        QString text;
        Csv::ParseError error;
        QVERIFY(given < 0 ? !Csv::decodeFound(bytes, &encoding, &text, &error)
                          : !Csv::decode(bytes, encoding, &text, &error));
        QTEST(error.where.row, "line");
        QTEST(error.where.column, "column");
        QTEST(error.reason, "reason");
    }

    // A whole surrogate pair decodes to one character outside the BMP, and the LE mark before it
    // is dropped.
    void decodingKeepsWholePairs()
    {
        QString text;
        Csv::ParseError error;
        QVERIFY(Csv::decode("\xFF\xFE" + QByteArray("\x3D\xD8\xBF\xDC", 4), Csv::Encoding::Utf16Le,
                            &text, &error));
        QCOMPARE(text, QStringLiteral("\U0001F4BF"));
    }

    // What a message quotes of a file never reaches a terminal as commands.
    void shownValueEscapesControls_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        // Escape, NUL, DEL and C1 controls are shown as backslash x and two hex digits; tab, CR
        // and LF take their usual backslash letters.
        QTest::newRow("escape sequence") << QStringLiteral("\x1B[2J\x1B]0;x\x07red")
                                         << QStringLiteral("\\x1B[2J\\x1B]0;x\\x07red");
        QTest::newRow("NUL and DEL")
            << QString::fromUtf16(u"a\0b\x7F", 4) << QStringLiteral("a\\x00b\\x7F");
        QTest::newRow("C1 control") << QStringLiteral("a\u009Bb") << QStringLiteral("a\\x9Bb");
        QTest::newRow("tab and line ends")
            << QStringLiteral("a\tb\r\nc") << QStringLiteral("a\\tb\\r\\nc");
        // A direction override, which could reorder the rest of a message, is shown as backslash u
        // and four hex digits, while Chinese passes through unchanged.
        QTest::newRow("text turned right to left")
            << QStringLiteral("a\u202Eb") << QStringLiteral("a\\u202Eb");
        QTest::newRow("Chinese stays") << QStringLiteral("碟片★") << QStringLiteral("碟片★");
        // A value of 41 characters is cut to 40 and ends with an ellipsis.
        QTest::newRow("cut at 40") << QString(41, u'x') << QString(40, u'x') + u'…';
    }
    void shownValueEscapesControls()
    {
        QFETCH(QString, value);
        QTEST(Csv::shownValue(value), "shown");
    }

    void detectSeparator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        // Only the first line is looked at. Tabs and no comma outside quotes give a tab; a comma
        // outside quotes, even beside a tab, or no tab at all gives a comma.
        QTest::newRow("commas") << QStringLiteral("a,b\r\n") << QStringLiteral(",");
        QTest::newRow("tabs") << QStringLiteral("a\tb\r\nc,d\r\n") << QStringLiteral("\t");
        QTest::newRow("tabs and a comma") << QStringLiteral("a,b\tc") << QStringLiteral(",");
        QTest::newRow("comma inside quotes")
            << QStringLiteral("\"a,b\"\tc") << QStringLiteral("\t");
        QTest::newRow("only the first line counts")
            << QStringLiteral("a\r\nb\tc") << QStringLiteral(",");
        QTest::newRow("one column") << QStringLiteral("a") << QStringLiteral(",");
    }
    void detectSeparator()
    {
        QFETCH(QString, text);
        QTEST(QString(Csv::detectSeparator(text)), "separator");
    }

    // Reading goes on after an error, so that every one is found in one go;
    // only a quote that never closes takes the rest of the file.
    void splitCollectsEveryError()
    {
        QList<Csv::Row> rows;
        QList<Csv::ParseError> errors;
        Csv::split(u"\"a\"b,c\r\nd,\"e\"f,g\r\nh\r\n\"i,j\r\nk", u',', &rows, &errors);
        QStringList places;
        for (const Csv::ParseError& e : errors)
            places << QStringLiteral("%1:%2").arg(e.where.row).arg(e.where.column);
        // Each error is placed at the field it concerns; the unclosed quote at 4:1 is the last,
        // since it takes the rest of the text.
        QCOMPARE(places, QStringList({"1:1", "2:2", "4:1"}));
        // Text after a closing quote is dropped, leaving the quoted part, and the unclosed field
        // keeps everything to the end, line break included.
        QCOMPARE(repr(rows), QStringLiteral("1:1=a|1:2=c/2:1=d|2:2=e|2:3=g/3:1=h/4:1=i,j\r\nk"));
        QList<bool> broken;
        for (const Csv::Row& r : rows)
            broken << r.broken;
        // A row with any error is marked broken; row 3 parsed cleanly.
        QCOMPARE(broken, QList<bool>({true, true, false, true}));

        // The tab separator: commas are characters.
        Csv::split(u"a,b\t\"c\td\"\r\n", u'\t', &rows, &errors);
        // split replaces what the lists held, so only the new row is compared.
        QCOMPARE(repr(rows), QStringLiteral("1:1=a,b|1:2=c\td"));
    }

    void utf16_reads_and_writes()
    {
        // The text holds a character outside the BMP, so each encoding must write and read a
        // surrogate pair.
        const QString text = QStringLiteral("片名\t等级\r\n𝄇\t★\r\n");
        for (Csv::Encoding e : {Csv::Encoding::Utf16Le, Csv::Encoding::Utf16Be}) {
            const QByteArray bytes = Csv::encode(text, e);
            // detectEncoding recognises what encode wrote, without being told.
            QCOMPARE(Csv::detectEncoding(bytes), e);
            QString back;
            Csv::ParseError error;
            QVERIFY(Csv::decode(bytes, e, &back, &error));
            QCOMPARE(back, text);
            // An odd byte count cuts the last unit.
            const QByteArray cut = Csv::encode(text + u'末', e).chopped(1);
            QVERIFY(!Csv::decode(cut, e, &back, &error));
            QCOMPARE(error.where.row, 3);
            QCOMPARE(error.where.column, 1);
            QVERIFY(error.reason.contains(QStringLiteral("UTF-16")));
        }
    }

    void gb18030_reads_and_writes()
    {
        // GB18030 text with a quoted comma splits as UTF-8 text does.
        const QByteArray bytes = ReferenceGbk(QStringLiteral("片名,等级\r\n\"甲,乙\",★★\r\n"));
        QList<Csv::Row> rows;
        Csv::ParseError error;
        QVERIFY(Csv::parse(bytes, Csv::Encoding::Gb18030, &rows, &error));
        QCOMPARE(repr(rows), QStringLiteral("1:1=片名|1:2=等级/2:1=甲,乙|2:2=★★"));

        // GB18030's own byte-order mark is dropped as well.
        QVERIFY(Csv::parse("\x84\x31\x95\x33" + bytes, Csv::Encoding::Gb18030, &rows, &error));
        QCOMPARE(rows.first().fields.first().text, QStringLiteral("片名"));

        QString text;
        // appendRow quotes the field that holds a comma, leaves the other bare and ends the row
        // with CRLF.
        Csv::appendRow(text, {QStringLiteral("甲,乙"), QStringLiteral("★★")});
        QCOMPARE(Csv::encode(text, Csv::Encoding::Gb18030),
                 ReferenceGbk(QStringLiteral("\"甲,乙\",★★\r\n")));
        QCOMPARE(Csv::encode(text, Csv::Encoding::Utf8),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("\"甲,乙\",★★\r\n").toUtf8());
    }

    // Whatever a field holds, writing then reading gives it back.
    void write_read_round_trip()
    {
        // Fields chosen to need quoting for every reason: separators, quotes, each kind of line
        // end and surrounding spaces. A lone quote, a pair outside the BMP and an empty value are
        // included too.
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
        // Two identical rows, so the second shows that the first's quoted line ends were not taken
        // as row ends.
        Csv::appendRow(text, fields);
        QList<Csv::Row> rows;
        Csv::ParseError error;
        QVERIFY(
            Csv::parse(Csv::encode(text, Csv::Encoding::Utf8), Csv::Encoding::Utf8, &rows, &error));
        QCOMPARE(rows.size(), 2);
        for (const Csv::Row& r : rows) {
            QStringList got;
            for (const Csv::Field& f : r.fields)
                got << f.text;
            QCOMPARE(got, fields);
        }
        // Three line breaks inside the first row's quotes move no row.
        QCOMPARE(rows.at(1).row, 2);
    }

    // Neither a file of line ends nor one of commas costs a row or a field
    // per byte.
    void limits()
    {
        QList<Csv::Row> rows;
        Csv::ParseError error;
        // Replacing every a with a and LF makes 1000 lines; parse's last argument stops it at
        // three rows, and it still succeeds.
        QVERIFY(Csv::parse(QByteArray(1000, 'a').replace("a", "a\n"), Csv::Encoding::Utf8, &rows,
                           &error, 3));
        QCOMPARE(rows.size(), 3);

        QByteArray wide = "x\r\n" + QByteArray(Csv::MaxFieldsPerRow - 1, ',') + "\r\n";
        QVERIFY(Csv::parse(wide, Csv::Encoding::Utf8, &rows, &error));
        QCOMPARE(rows.at(1).fields.size(), Csv::MaxFieldsPerRow);
        wide.insert(3, ',');
        QVERIFY(!Csv::parse(wide, Csv::Encoding::Utf8, &rows, &error));
        QCOMPARE(error.where.row, 2);
        QCOMPARE(error.where.column, Csv::MaxFieldsPerRow + 1);
    }

    // A value beyond any field's limit costs no copy of itself: its length
    // is known, its head kept, and no character is cut in half.
    void longValueKeepsItsLengthAndAHead_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("quoted");
        // The disc is one character but two UTF-16 units.
        const QString disc = QStringLiteral("\U0001F4BF");
        // wide puts the first pair right where a head of MaxValueUnits units would end, so keeping
        // that many would split it.
        const QString wide = QString(Csv::MaxValueUnits - 1, u'x') + disc.repeated(3);
        QTest::newRow("plain") << QString(3 * Csv::MaxValueUnits, u'x') << false;
        QTest::newRow("quoted, with line ends")
            << QString(Csv::MaxValueUnits, u'\n') + u'x' << true;
        QTest::newRow("a pair at the cut") << wide << false;
        QTest::newRow("a pair at the cut, quoted") << wide << true;
    }
    void longValueKeepsItsLengthAndAHead()
    {
        QFETCH(QString, value);
        QFETCH(bool, quoted);
        const QString cell = quoted ? u'"' + value + u'"' : value;
        QList<Csv::Row> rows;
        QList<Csv::ParseError> errors;
        Csv::split(QStringLiteral("a,") + cell + QStringLiteral(",b"), u',', &rows, &errors);
        QVERIFY(errors.isEmpty());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].fields.size(), 3);
        const Csv::Field& f = rows[0].fields[1];
        // length counts characters, so each pair counts once: three discs add six units but only
        // three to the length.
        QCOMPARE(f.length, value.size() - value.count(QStringLiteral("\U0001F4BF")));
        QVERIFY(f.text.size() <= Csv::MaxValueUnits);
        // The head holds MaxValueUnits units, or one fewer when the cut would split a pair, as in
        // the wide rows.
        QVERIFY(f.text.size() >= Csv::MaxValueUnits - 1);
        QVERIFY(value.startsWith(f.text));
        QVERIFY(!f.text.back().isHighSurrogate());
        // The field after the long value is still read in full.
        QCOMPARE(rows[0].fields[2].text, QStringLiteral("b"));
    }

    // How a message names a place: columns lettered as spreadsheets do.
    void placeText_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("text");
        const QString name = QStringLiteral("存放位置");
        // Columns are lettered as in a spreadsheet: 26 is Z, 27 is AA (one times 26 plus one), 52
        // AZ, 53 BA, 702 ZZ and 703 AAA. A header, when given, is added in parentheses.
        QTest::newRow("with its header")
            << 7 << 3 << name << QStringLiteral("第 7 行 C 列（存放位置）");
        QTest::newRow("no header") << 2 << 1 << QString() << QStringLiteral("第 2 行 A 列");
        QTest::newRow("Z") << 2 << 26 << QString() << QStringLiteral("第 2 行 Z 列");
        QTest::newRow("AA") << 2 << 27 << name << QStringLiteral("第 2 行 AA 列（存放位置）");
        QTest::newRow("AZ") << 2 << 52 << QString() << QStringLiteral("第 2 行 AZ 列");
        QTest::newRow("BA") << 2 << 53 << QString() << QStringLiteral("第 2 行 BA 列");
        QTest::newRow("ZZ") << 2 << 702 << QString() << QStringLiteral("第 2 行 ZZ 列");
        QTest::newRow("AAA") << 2 << 703 << QString() << QStringLiteral("第 2 行 AAA 列");
        // Column 0 names the whole row and leaves the header out; row 0 names no place at all and
        // gives empty text.
        QTest::newRow("the whole row") << 5 << 0 << name << QStringLiteral("第 5 行");
        QTest::newRow("no one place") << 0 << 3 << name << QString();
    }
    void placeText()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, header);
        QTEST(WhereText(Where{row, column, header}), "text");
    }

    // Empty lines make no row on reading, so appendRow must write a lone empty value in a form the
    // reader keeps as row 2.
    void loneEmptyValueKeepsItsRow()
    {
        QString text;
        Csv::appendRow(text, {QStringLiteral("title")});
        Csv::appendRow(text, {QString()});
        Csv::appendRow(text, {QStringLiteral("x")});
        QList<Csv::Row> rows;
        Csv::ParseError error;
        QVERIFY(Csv::parse(text.toUtf8(), Csv::Encoding::Utf8, &rows, &error));
        QCOMPARE(repr(rows), QStringLiteral("1:1=title/2:1=/3:1=x"));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_spreadsheet_csv.moc"
