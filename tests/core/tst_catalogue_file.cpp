/*
 * Tests the catalogue file in both directions: serialiseCatalogue turns a State into a header line
 * followed by ten-field comma-separated records, and parseCatalogue reads bytes back into a State
 * and reports Loaded, Empty or Damaged. SaveDatabase and LoadDatabase run the same path through
 * real files in the fixture's folder, with a ScriptedScreen that logs what the program shows. Most
 * checks write a State and read it back, so a change to either side shows up as a mismatch.
 * Data-driven slots pair a _data function with the test of the same name, and QFETCH takes one row
 * at a time. The character tests check encodeText and decodeText against GBK pairs and four-byte
 * sequences.
 */
#include "catalogue_file_fixture.h"
#include "file_support.h"
#include "lifecycle.h"

#include <cmath>

class TestCatalogueFile : public QObject, protected CatalogueFolderFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every test function, so each test starts in an
    // empty folder and no file it writes reaches the next test.
    void init() { makeFolder(); }
    void cleanup() { dropFolder(); }

    // --- the byte format, both directions ---

    void sampleCatalogueSaves()
    {
        // The reference file is what Qt's own GBK table makes of the text.
        QCOMPARE(sampleCatalogueBytes(),
                 gbk(QStringLiteral("\"2003-12-24\"\r\n"
                                    "1,\"示例片名甲\",\"DVD-9\",3,\"冒险\",\"★★★★\",\"A-1\","
                                    "\"第一行\r\n第二行\",\"A-07\",0\r\n"
                                    "2,\"示例片名乙\",\"\",0,\"\",\"\",\"\",\"\",\"\",1\r\n")));
        // The folder has no Anime.ini yet, so the save writes the reference bytes, and the log
        // holding only endProgram shows no message box was raised.
        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
        QCOMPARE(screen.log, QStringList{"endProgram"});
        // The same catalogue with both records deleted is the single line 0.
        s->at(Field::Id, 1) = Cell(0);
        s->at(Field::Id, 2) = Cell(0);
        s->RecCount = 0;
        QCOMPARE(Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)), QByteArray("0\r\n"));
    }

    // A save with no catalogue yet has nothing to back up: an old Backup.txt stays.
    void firstSaveKeepsOldBackup()
    {
        // This Backup.txt is written before any Anime.ini exists; it must still hold its own text
        // afterwards, whereas emptyCatalogue shows an existing Anime.ini being copied into
        // Backup.txt.
        writeFile("Backup.txt", "a backup from elsewhere");
        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList{"endProgram"});
        QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
        QCOMPARE(readFile("Backup.txt"), QByteArray("a backup from elsewhere"));
    }

    void headerDateIsZeroPadded_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("day and month") << QDate(2024, 3, 5) << QByteArray("\"2024-03-05\"\r\n");
        // Year 987 must come out as four digits, 0987, so the header keeps its fixed width.
        QTest::newRow("early year") << QDate(987, 11, 30) << QByteArray("\"0987-11-30\"\r\n");
    }
    void headerDateIsZeroPadded()
    {
        QFETCH(QDate, date);
        QFETCH(QByteArray, header);
        const QByteArray bytes = Catalogue::serialiseCatalogue(*sampleCatalogue(), date);
        // On failure QVERIFY2 prints the first 16 bytes, which is enough to see the whole header
        // line.
        QVERIFY2(bytes.startsWith(header), bytes.left(16).constData());
        // It still reads as a dated header.
        auto back = State::create();
        // The padded year is still accepted, since header_data shows the reader only requires '-'
        // as the fifth character.
        QCOMPARE(Catalogue::parseCatalogue(bytes, *back).result, ParseResult::Loaded);
    }

    // The panel and the searches show a number the way the file writes it.
    void numbersShowAsTheFileWritesThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("huge") << 1e20 << "100000000000000000000";
        QTest::newRow("tiny") << 1e-7 << "0.0000001";
        QTest::newRow("fraction") << -2.5 << "-2.5";
        QTest::newRow("whole") << 3.0 << "3";
        // 2^54 is 18014398509481984 and doubles above it are spaced 4 apart, so 18014398509481988
        // is exact and must be written digit for digit instead of being rounded into an exponent
        // form.
        QTest::newRow("beyond 2^53") << 18014398509481988.0 << "18014398509481988";
        // One third is written with 16 significant digits, enough for the parse below to return
        // the identical double.
        QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
    }
    void numbersShowAsTheFileWritesThem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Cell(value).text(), text);
        auto s = sampleCatalogue();
        // Slot 2 of sampleCatalogue holds the DVD-9 record; grouping by location writes it first,
        // so it is the one matched by the contains check and, after loading, it sits in slot 1.
        s->at(Field::Discs, 2) = Cell(value); // the record written first
        const QByteArray bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
        // The value is unquoted and sits between the quoted media field and the next quoted field,
        // so the text must match exactly, with no padding.
        QVERIFY(bytes.contains(",\"DVD-9\"," + text.toLatin1() + ",\""));
        // And the file gives the same number back.
        auto back = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *back).result, ParseResult::Loaded);
        QCOMPARE(back->at(Field::Discs, 1), Cell(value));
    }

    void numberGrammar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        // The accepted grammar is an optional sign, ASCII digits, and an optional point, with at
        // least one digit somewhere; the rows below reject exponents, trailing spaces, full-width
        // digits, a lone sign or point, and a value that overflows a double.
        QTest::newRow("sign and point") << "+.5" << true << 0.5;
        QTest::newRow("negative") << "-12.25" << true << -12.25;
        QTest::newRow("trailing point") << "7." << true << 7.0;
        QTest::newRow("exponent") << "1e5" << false << 0.0;
        QTest::newRow("point alone") << "." << false << 0.0;
        QTest::newRow("space after") << "12 " << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        QTest::newRow("out of range") << "1" + QString(400, u'0') << false << 0.0;
        QTest::newRow("whole, leading zeros") << "+007" << true << 7.0;
        QTest::newRow("negative whole") << "-42" << true << -42.0;
        // The sign of -0 must survive parsing, and the signbit check below verifies it.
        QTest::newRow("negative zero") << "-0" << true << -0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("digits then a letter") << "12a" << false << 0.0;
        QTest::newRow("15 digits") << "999999999999999" << true << 999999999999999.0;
        // 9007199254740993 is 2^53 + 1, which has no double; it rounds to the even neighbour 2^53.
        QTest::newRow("16 digits, rounded") << "9007199254740993" << true << 9007199254740992.0;
    }
    void numberGrammar()
    {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        double got = 0;
        QCOMPARE(Cell::parseNumber(text, &got), isNumber);
        if (isNumber) {
            QCOMPARE(got, value);
            // -0.0 compares equal to 0.0, so the sign needs its own check.
            QCOMPARE(std::signbit(got), std::signbit(value));
        }
        // The reader of the file uses the same grammar.
        const QByteArray latin = text.toUtf8();
        double fromBytes = 0;
        QCOMPARE(Cell::parseNumber(latin.constData(), latin.constData() + latin.size(), &fromBytes),
                 isNumber);
        // A cell holding text that is not a number counts as 0 when read as a number.
        QCOMPARE(Cell(text).number(), isNumber ? value : 0.0);
    }

    void wholePartOfExtremeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qlonglong>("whole");
        // whole() clamps huge magnitudes to plus or minus 9000000000000000000 instead of
        // overflowing a qlonglong.
        QTest::newRow("huge") << 1e300 << qlonglong(9000000000000000000);
        QTest::newRow("huge negative") << -1e300 << qlonglong(-9000000000000000000);
        // Rounding is downward, so -2.5 becomes -3, not -2.
        QTest::newRow("down, not to zero") << -2.5 << qlonglong(-3);
        QTest::newRow("tiny") << 1e-300 << qlonglong(0);
    }
    void wholePartOfExtremeNumbers()
    {
        QFETCH(double, value);
        QTEST(qlonglong(Cell(value).whole()), "whole");
    }

    void sampleCatalogueLoads()
    {
        writeFile("Anime.ini", sampleCatalogueBytes());
        auto s = State::create();
        ScriptedScreen screen;
        LoadDatabase(here(*s), screen);
        QCOMPARE(screen.log, HandOver);
        QCOMPARE(s->FileHeader, Cell(QStringLiteral("2003-12-24")));
        // In these strings fields are joined by '|', '#' marks a number cell and an empty string a
        // text cell; the first record's synopsis keeps its CR LF.
        QCOMPARE(records(*s),
                 QStringList({"示例片名甲|DVD-9|#3|冒险|★★★★|A-1|第一行\r\n第二行|A-07|#0",
                              "示例片名乙||#0||||||#1"}));
        // The loop runs from slot 0 through MaxRecords inclusive: only slots 1 and 2 get Ids,
        // while slot 0, every unused slot and every Spare field stay numeric 0.
        for (int slot = 0; slot <= State::MaxRecords; ++slot) {
            QCOMPARE(s->at(Field::Id, slot), Cell(slot <= 2 ? slot : 0));
            QCOMPARE(s->at(Field::Spare, slot), Cell(0));
        }
        // Saving what was loaded writes the same bytes again.
        QCOMPARE(Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)), sampleCatalogueBytes());
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("body"); // what follows the header line
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QStringList>("expected");

        const QString plain = "t|m|#1|g|r|B|s|d|#0";
        // Inside quotes a comma and a CR LF belong to the text, so the synopsis keeps both line
        // breaks.
        QTest::newRow("commas and CR LF inside quotes")
            << QByteArray("1,\"a,b\",\"\",2,\"\",\"\",\"C\",\"x\r\ny,\r\nz\",\"\",0\r\n") << true
            << QStringList{"a,b||#2|||C|x\r\ny,\r\nz||#0"};
        QTest::newRow("CR alone and LF alone end lines")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r"
                          "2,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\n"
                          "3,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n")
            << true << QStringList{plain, plain, plain};
        QTest::newRow("CR or LF alone inside quotes stays")
            << QByteArray("1,\"a\rb\",\"\",0,\"c\nd\",\"\",\"\",\"\",\"\",0\r\n") << true
            << QStringList{"a\rb||#0|c\nd|||||#0"};
        // An unquoted empty field becomes an empty cell (shown as ∅), while a quoted empty field
        // becomes empty text.
        QTest::newRow("empty fields")
            << QByteArray("1,,\"\",,,,,,,\r\n") << true << QStringList{"∅||∅|∅|∅|∅|∅|∅|∅"};
        // An unquoted field becomes a number when it fits the number grammar and text otherwise,
        // so x1 and DVD-5 stay text while +4 and .5 become numbers.
        QTest::newRow("unquoted numbers and non-numbers")
            << QByteArray("1,abc,DVD-5,3,-2.5,+4,.5,x1,A-07,1\r\n") << true
            << QStringList{"abc|DVD-5|#3|#-2.5|#4|#0.5|x1|A-07|#1"};
        QTest::newRow("spaces before fields skipped")
            << QByteArray("  1,  \"t\",\"m\",   1 ,\"g\", \"r\",\"B\",\"s\",\"d\",  0\r\n") << true
            << QStringList{plain};
        // Quotes keep digits as text: 7, 3 and 1 here are text cells, not numbers.
        QTest::newRow("quoted digits stay text")
            << QByteArray("1,\"7\",\"\",\"3\",\"\",\"\",\"\",\"\",\"\",\"1\"\r\n") << true
            << QStringList{"7||3||||||1"};
        // Ids in the file are ignored; slots are renumbered 1, 2, 3, as the Id check in reading
        // confirms.
        QTest::newRow("running numbers not trusted")
            << QByteArray("7,\"a\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n"
                          "7,\"b\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n"
                          "9,\"c\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n")
            << true
            << QStringList{"a|m|#1|g|r|B|s|d|#0", "b|m|#1|g|r|B|s|d|#0", "c|m|#1|g|r|B|s|d|#0"};
        // Records are counted by fields, ten at a time, so line breaks outside quotes in the
        // middle of a record do not split it.
        QTest::newRow("ten fields wherever lines break")
            << QByteArray("1,\"t\",\"m\"\r\n1,\"g\",\"r\"\r\n\"B\",\"s\",\"d\",0\r\n") << true
            << QStringList{plain};
        QTest::newRow("no line end after the last record")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0") << true
            << QStringList{plain};
        QTest::newRow("blank lines and spaces after the last record ignored")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n\r\n  \r\n\n\r")
            << true << QStringList{plain};
        // An unquoted double quote is stored as an apostrophe, the same substitution the writer
        // makes.
        QTest::newRow("unquoted double quote becomes apostrophe")
            << QByteArray("1,a\"b,\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n") << true
            << QStringList{"a'b|m|#1|g|r|B|s|d|#0"};
        // Anything between a closing quote and the next comma is discarded.
        QTest::newRow("bytes after a closing quote dropped")
            << QByteArray("1,\"t\"xyz,\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n") << true
            << QStringList{plain};
        QTest::newRow("GBK symbols and the euro byte")
            << (QByteArray("1,\"") + gbk("★☆") + "\x80" + gbk("价") + "\",\"\",0,\"\",\"" +
                gbk("★★") + "\",\"\",\"\",\"\",0\r\n")
            << true << QStringList{"★☆€价||#0||★★||||#0"};
        // A text is decoded while its closing quote is looked for; a byte the
        // tables do not cover just before that quote must not be taken for it.
        QTest::newRow("undecodable byte just before the closing quote")
            << QByteArray("1,\"\xB0\",\"" + gbk("价") +
                          "\x80\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n")
            << true << QStringList{icuText("\xB0") + "|价€|#1|g|r|B|s|d|#0"};

        // With nothing after the header there is no record, which counts as Damaged, unlike the
        // bare header 0.
        QTest::newRow("no record after the header") << QByteArray() << false << QStringList();
        QTest::newRow("only blank lines after the header")
            << QByteArray("\r\n\r\n  \r\n") << false << QStringList();
        QTest::newRow("file ends inside a record")
            << QByteArray("1,\"t\",\"m\",1,\"g\"\r\n") << false << QStringList();
        QTest::newRow("text never closed")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s,\r\nd,0\r\n") << false
            << QStringList();
        // A blank line after the last record is ignored, but one between records misaligns the ten
        // fields and fails the whole load.
        QTest::newRow("empty line between records shifts the fields")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n\r\n"
                          "2,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n")
            << false << QStringList();
    }

    void reading()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, loads);
        QFETCH(QStringList, expected);
        auto s = State::create();
        // Every row shares this dated header, so only the records part varies.
        const auto outcome = Catalogue::parseCatalogue("\"2003-12-24\"\r\n" + body, *s);
        QCOMPARE(outcome.result, loads ? ParseResult::Loaded : ParseResult::Damaged);
        QCOMPARE(records(*s), expected);
        QCOMPARE(s->RecCount, int(expected.size()));
        // Each loaded slot gets its position as its Id, whatever number the file carried.
        for (int slot = 1; slot <= s->RecCount; ++slot)
            QCOMPARE(s->at(Field::Id, slot), Cell(slot));
        if (!loads) {
            // inRecords shows that the failure came after the header was accepted.
            QVERIFY(outcome.inRecords);
            // Failure empties the table: no leftover of a half-read record.
            for (int f = 0; f < State::Fields; ++f)
                QCOMPARE(s->at(f, 1), Cell(0));
        }
    }

    void header_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParseResult>("result");

        const QByteArray rec = "1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n";
        QTest::newRow("yyyy-mm-dd") << "\"2003-12-24\"\r\n" + rec << ParseResult::Loaded;
        QTest::newRow("unquoted date") << "2003-12-24\r\n" + rec << ParseResult::Loaded;
        // Only the fifth character is checked for '-', so any text with a dash there counts as a
        // dated header.
        QTest::newRow("only the fifth character counts")
            << "\"abcd-\"\r\n" + rec << ParseResult::Loaded;
        QTest::newRow("2003/12/24") << "\"2003/12/24\"\r\n" + rec << ParseResult::Damaged;
        QTest::newRow("12-24-2003") << "\"12-24-2003\"\r\n" + rec << ParseResult::Damaged;
        // The first four bytes form one character, so '-' is the fifth character though the eighth
        // byte; the check counts decoded characters, not bytes.
        QTest::newRow("fifth character after a wide one") << "\"\x95\x32\x82\x36"
                                                             "abc-\"\r\n" +
                                                                 rec
                                                          << ParseResult::Loaded;
        // A header equal to zero, whether a number, the text "0" or 0.0, means an empty catalogue.
        QTest::newRow("number 0") << QByteArray("0\r\n") << ParseResult::Empty;
        QTest::newRow("text 0") << QByteArray("\"0\"\r\n") << ParseResult::Empty;
        QTest::newRow("0.0") << QByteArray("0.0\r\n") << ParseResult::Empty;
        // The next save would drop what follows.
        QTest::newRow("empty first line, more after it")
            << QByteArray("\r\n\"2003-12-24\"\r\n1,\"t\"\r\n") << ParseResult::Damaged;
        // A 0 header with records after it is Damaged, because loading it as empty would let the
        // next save drop those records; blank lines alone after it are still Empty.
        QTest::newRow("0, records after it") << "0\r\n" + rec << ParseResult::Damaged;
        QTest::newRow("0, blank lines after it")
            << QByteArray("0\r\n\r\n  \r\n") << ParseResult::Empty;
        QTest::newRow("empty quoted header") << QByteArray("\"\"\r\n") << ParseResult::Empty;
        // A file of zero bytes has no header line at all and is Damaged, unlike the written empty
        // form 0 followed by CR LF.
        QTest::newRow("zero bytes") << QByteArray() << ParseResult::Damaged;
        QTest::newRow("header never closed")
            << QByteArray("\"2003-12-24\r\n") << ParseResult::Damaged;
        QTest::newRow("other text") << QByteArray("\"abc\"\r\n") << ParseResult::Damaged;
        QTest::newRow("other number") << QByteArray("12345\r\n") << ParseResult::Damaged;
    }

    void header()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParseResult, result);
        auto s = State::create();
        const auto outcome = Catalogue::parseCatalogue(bytes, *s);
        QCOMPARE(outcome.result, result);
        // Only a Loaded result has reached the records, and each Loaded row here carries exactly
        // one record.
        QCOMPARE(outcome.inRecords, result == ParseResult::Loaded);
        QCOMPARE(s->RecCount, result == ParseResult::Loaded ? 1 : 0);
    }

    void numbersWritePlainDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("whole") << 3.0 << QByteArray("3");
        QTest::newRow("negative") << -42.0 << QByteArray("-42");
        // Negative zero is written as 0, so its sign is lost on disk even though the parser itself
        // keeps it.
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("fraction") << 0.1 << QByteArray("0.1");
        QTest::newRow("large, no exponent") << 1e20 << QByteArray("100000000000000000000");
        // Small values are written as plain decimals; the reader has no exponent syntax, so an
        // exponent form would not load back as a number.
        QTest::newRow("small, no exponent") << -1.5e-7 << QByteArray("-0.00000015");
    }

    void numbersWritePlainDecimal()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, written);
        auto s = State::create();
        // putSimple fills the title and location of a slot; the expected bytes show every other
        // text field written empty and the last field 0.
        putSimple(*s, 1, "t", Cell(QStringLiteral("B")));
        s->at(Field::Discs, 1) = Cell(value);
        const QByteArray bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
        QCOMPARE(bytes,
                 "\"2003-12-24\"\r\n1,\"t\",\"\"," + written + ",\"\",\"\",\"B\",\"\",\"\",0\r\n");
        auto back = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *back).result, ParseResult::Loaded);
        QCOMPARE(back->at(Field::Discs, 1), Cell(value));
    }

    void doubleQuoteWrittenAsApostrophe()
    {
        auto s = State::create();
        // Every double quote is written as an apostrophe, including one at the very end, since the
        // file has no way to escape a quote inside quotes.
        putSimple(*s, 1, QStringLiteral("say \"hi\" 再见\""), Cell(QStringLiteral("B")));
        const QByteArray bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
        QVERIFY(bytes.contains("1,\"say 'hi' " + gbk("再见") + "'\","));
        auto back = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *back).result, ParseResult::Loaded);
        // The substitution is kept on reading, so the loaded title has apostrophes where the
        // quotes were.
        QCOMPARE(back->at(Field::Title, 1).text(), QStringLiteral("say 'hi' 再见'"));
    }

    void groupedByLocation()
    {
        auto s = State::create();
        // Locations cover two lettered groups with repeats, blank (empty text and an empty cell),
        // and values outside the lettered groups: X, lowercase a-1 and the number 5.
        const QList<std::pair<QString, Cell>> fixture = {
            {"d1", Cell(QStringLiteral("D"))},
            {"none1", Cell(QString())},
            {"a1", Cell(QStringLiteral("A-1"))},
            {"odd1", Cell(QStringLiteral("X"))},
            {"a2", Cell(QStringLiteral("A-2"))},
            {"b", Cell(QStringLiteral("B"))},
            {"odd2", Cell(QStringLiteral("a-1"))},
            {"c", Cell(QStringLiteral("C"))},
            {"a1b", Cell(QStringLiteral("A-1"))},
            {"odd3", Cell(5)},
            {"none2", Cell()},
            {"d2", Cell(QStringLiteral("D"))},
        };
        for (int i = 0; i < fixture.size(); ++i)
            putSimple(*s, i + 1, fixture[i].first, fixture[i].second);

        const QByteArray bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
        const QList<QByteArray> lines = bytes.split('\n');
        // Splitting on '\n' yields the header, one line per record, and an empty piece after the
        // final CR LF.
        QCOMPARE(lines.size(), fixture.size() + 2); // header, records, nothing after the last
        for (int n = 1; n <= fixture.size(); ++n)
            QVERIFY2(lines[n].startsWith(QByteArray::number(n) + ','), lines[n].constData());

        auto back = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *back).result, ParseResult::Loaded);
        QStringList titles;
        for (int slot = 1; slot <= back->RecCount; ++slot)
            titles << back->at(Field::Title, slot).text();
        // Unknown locations come last, in slot order, instead of being lost.
        QCOMPARE(titles, QStringList({"a1", "a1b", "a2", "b", "c", "d1", "d2", "none1", "none2",
                                      "odd1", "odd2", "odd3"}));
        // The numeric location 5 comes back as a number, not as the text "5".
        QCOMPARE(back->at(Field::Location, 12), Cell(5));
    }

    void emptyCatalogue()
    {
        auto s = State::create();
        ScriptedScreen screen;
        writeFile("Anime.ini", sampleCatalogueBytes());
        // Saving an empty State over an existing catalogue writes the 0 form and moves the
        // previous bytes into Backup.txt.
        SaveDatabase(here(*s), screen);
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
        QCOMPARE(readFile("Backup.txt"), sampleCatalogueBytes());

        auto loaded = State::create();
        ScriptedScreen screen2;
        LoadDatabase(here(*loaded), screen2);
        QCOMPARE(screen2.log, HandOver);
        QCOMPARE(loaded->RecCount, 0);
        // Loading the 0 form hands over to the program with no records and slot 1 holding nothing.
        QVERIFY(!loaded->holdsRecord(1));
    }

    // --- characters ---

    void gbkCharactersKeepTheirBytes()
    {
        // Stars and the euro sign keep their GBK bytes, with the euro as the single byte 0x80.
        QCOMPARE(Catalogue::encodeText(QStringLiteral("★")), QByteArray("\xA1\xEF"));
        QCOMPARE(Catalogue::encodeText(QStringLiteral("☆")), QByteArray("\xA1\xEE"));
        QCOMPARE(Catalogue::encodeText(QStringLiteral("€")), QByteArray("\x80"));
        // Every character of GB2312 (symbols and hanzi) writes its GBK bytes.
        int checked = 0;
        // The loop runs over the two-byte range whose lead and trail bytes lie between 0xA1 and
        // 0xFE, with lead bytes up to 0xF7.
        for (int hi = 0xA1; hi <= 0xF7; ++hi) {
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                const char pair[2] = {char(hi), char(lo)};
                const QString ch = ReferenceFromGbk(QByteArrayView(pair, 2));
                // A pair is skipped when the reference decoder gives anything but one character, a
                // replacement character, or a code point from 0xE000 up.
                if (ch.size() != 1 || ch.at(0) == QChar::ReplacementCharacter ||
                    ch.at(0).unicode() >= 0xE000)
                    continue; // unassigned, or private use
                QCOMPARE(Catalogue::encodeText(ch), QByteArray(pair, 2));
                QCOMPARE(Catalogue::decodeText(QByteArrayView(pair, 2)), ch);
                ++checked;
            }
        }
        // The count guards against the skip condition quietly passing over most of the table.
        QVERIFY(checked > 7000);
    }

    void charactersBeyondGbkRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Characters outside GBK's two-byte table are written as four-byte sequences and must
        // decode back to the same text.
        QTest::newRow("U+20000") << QStringLiteral("𠀀") << QByteArray("\x95\x32\x82\x36");
        QTest::newRow("emoji") << QStringLiteral("😀") << QByteArray("\x94\x39\xFC\x36");
        QTest::newRow("mixed") << QStringLiteral("a𠀀★€")
                               << QByteArray("a\x95\x32\x82\x36\xA1\xEF\x80");
    }

    void charactersBeyondGbkRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Catalogue::encodeText(text), bytes);
        QCOMPARE(Catalogue::decodeText(bytes), text);

        auto s = State::create();
        putSimple(*s, 1, text, Cell(QStringLiteral("A-1")));
        // The synopsis repeats the text around a CR LF, so the four-byte sequences also pass
        // through a quoted field containing line breaks during a real save and load.
        s->at(Field::Synopsis, 1) = Cell(text + "\r\n" + text);
        ScriptedScreen saver;
        SaveDatabase(here(*s), saver);
        // The match is bounded by a quote and a comma on both sides, so it is the title field that
        // holds these exact bytes.
        QVERIFY(readFile("Anime.ini").contains(",\"" + bytes + "\","));
        auto back = State::create();
        ScriptedScreen loader;
        LoadDatabase(here(*back), loader);
        QCOMPARE(loader.log, HandOver);
        QCOMPARE(back->at(Field::Title, 1).text(), text);
        QCOMPARE(back->at(Field::Synopsis, 1).text(), text + "\r\n" + text);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueFile)
#include "tst_catalogue_file.moc"
