/*
 * Checks the catalogue reader against hand-built files: where and why a parse fails, which text
 * encoding it picks, what the checker warns about, which bytes do not decode as GB18030, how many
 * records a repair keeps, and what LoadDatabase shows before it touches the file. Most tests are
 * Qt data-driven pairs. The _data slot builds rows of raw bytes from Header, GoodRecord and
 * RecordTitled, with the expected offsets, lines and columns. The slot of the same name fetches
 * each row and passes it to parseCatalogue, CheckCatalogue, findNonGb18030 or loadReadable. Lines
 * and columns are 1-based and columns count decoded characters while offsets count bytes, so the
 * rows with multi-byte text test both.
 */
#include "catalogue_check.h"
#include "catalogue_codec.h"
#include "catalogue_scan.h"
#include "code_page_reference.h"
#include "file_support.h"
#include "lifecycle.h"
#include "scripted_screen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

using Catalogue::ParseDiagnosis;
using Catalogue::ParseResult;
using Problem = ParseDiagnosis::Problem;

// Registering these types lets QTest::addColumn and QFETCH carry them as row values in the data
// slots below.
Q_DECLARE_METATYPE(Problem)
Q_DECLARE_METATYPE(Catalogue::TextEncoding)
Q_DECLARE_METATYPE(MsgIcon)

namespace {

// Short alias used throughout the rows to turn Chinese text into code-page bytes.
QByteArray gbk(const QString& text)
{
    return ReferenceGbk(text);
}

const QByteArray Header = QByteArrayLiteral("\"2003-12-24\"\r\n");
// 37 bytes that load cleanly, so a line after one copy starts at offset 51 (14 + 37); repeated to
// build long files.
const QByteArray GoodRecord =
    QByteArrayLiteral("1,\"a\",\"DVD-5\",2,\"\",\"\",\"A-1\",\"\",\"\",0\r\n");

// The title's first byte is three bytes into the record, so after Header it sits at offset 17,
// column 4; the location is always "B", which readableRecords uses to tell whole records from
// shifted ones.
QByteArray RecordTitled(const QByteArray& title)
{
    return "1,\"" + title + "\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
}

// Bad byte runs as "line:column@offset=HEX".
QStringList Runs(const QList<Catalogue::BadBytes>& found)
{
    QStringList out;
    for (const Catalogue::BadBytes& b : found)
        out << QStringLiteral("%1:%2@%3=%4")
                   .arg(b.line)
                   .arg(b.column)
                   .arg(b.offset)
                   .arg(QString::fromLatin1(b.bytes.toHex().toUpper()));
    return out;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name without the suffix.
class TestCatalogueCheck : public QObject
{
    Q_OBJECT

private slots:
    // Where and why, for each kind of damage the reader meets.
    void diagnosis_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParseResult>("result");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("field");

        // Rows that load cleanly expect Problem::None and zeros; their place columns are never
        // compared.
        QTest::newRow("program's own file") << Header + GoodRecord << ParseResult::Loaded
                                            << Problem::None << qint64(0) << 0 << 0 << 0 << 0;
        QTest::newRow("empty catalogue") << QByteArray("0\r\n") << ParseResult::Empty
                                         << Problem::None << qint64(0) << 0 << 0 << 0 << 0;
        QTest::newRow("zero bytes") << QByteArray() << ParseResult::Damaged << Problem::EmptyFile
                                    << qint64(0) << 1 << 1 << 0 << 1;
        QTest::newRow("header never closed")
            << QByteArray("\"2003-12-24\r\n") << ParseResult::Damaged << Problem::UnclosedText
            << qint64(0) << 1 << 1 << 0 << 1;
        // Two leading spaces put the opening quote at offset 2, column 3.
        QTest::newRow("header with slashes")
            << QByteArray("  \"2003/12/24\"\r\n") + GoodRecord << ParseResult::Damaged
            << Problem::BadHeader << qint64(2) << 1 << 3 << 0 << 1;
        QTest::newRow("header and nothing else")
            << Header + "\r\n"
            << ParseResult::Damaged << Problem::NoRecords << qint64(14) << 2 << 1 << 1 << 1;
        // The cut record is 22 bytes, so the file ends at offset 36 (14 + 22), column 23; eight
        // fields were complete and the ninth is the one cut.
        QTest::newRow("file ends inside a record")
            << Header + "1,\"a\",\"\",0,\"\",\"\",\"\",\"\"" << ParseResult::Damaged
            << Problem::RecordCut << qint64(36) << 2 << 23 << 1 << 9;
        QTest::newRow("blank line after the last record") // the reader starts a record there
            << Header + GoodRecord + "\r\n1" << ParseResult::Damaged << Problem::RecordCut
            << qint64(Header.size() + GoodRecord.size() + 3) << 4 << 2 << 2 << 3;
        // The unclosed quote is 31 bytes into the record, giving offset 45 (14 + 31), but the two
        // hanzi take four bytes and only two columns, so it is column 30; the UTF-8 row adds 3
        // bytes of mark and 2 more for the hanzi, giving 50, yet keeps column 30 since the mark
        // takes no column.
        QTest::newRow("text never closed, columns count characters")
            << Header + gbk(QStringLiteral("1,\"示例\",\"DVD-5\",1,\"\",\"\",\"A-1\",\"never\r\n"))
            << ParseResult::Damaged << Problem::UnclosedText << qint64(45) << 2 << 30 << 1 << 8;
        // The same place in a file re-saved as UTF-8: 示例 takes six bytes.
        QTest::newRow("text never closed, UTF-8 with its mark")
            << "\xEF\xBB\xBF" + Header +
                   QStringLiteral("1,\"示例\",\"DVD-5\",1,\"\",\"\",\"A-1\",\"never\r\n").toUtf8()
            << ParseResult::Damaged << Problem::UnclosedText << qint64(50) << 2 << 30 << 1 << 8;
        QTest::newRow("CR alone ends a line")
            << QByteArray("\"2003-12-24\"\r1,\"a\",\"\",0,\"\",\"\"\r\"\",\"\"\r\"")
            << ParseResult::Damaged << Problem::UnclosedText << qint64(36) << 4 << 1 << 1 << 9;
        // A bad number still lets the file load but is diagnosed: "x3" starts 9 bytes into record
        // 2, so column 10, field 4.
        QTest::newRow("discs not a number")
            << Header + GoodRecord + "2,\"b\",\"\",x3,\"\",\"\",\"\",\"\",\"\",0\r\n"
            << ParseResult::Loaded << Problem::NotANumber
            << qint64(Header.size() + GoodRecord.size() + 9) << 3 << 10 << 2 << 4;
        // A quoted value in the numeric tenth field is the same problem: the quote opens 26 bytes
        // into the record, offset 40, column 27.
        QTest::newRow("waiting flag quoted")
            << Header + "1,\"a\",\"\",0,\"\",\"\",\"\",\"\",\"\",\"yes\"\r\n"
            << ParseResult::Loaded << Problem::NotANumber << qint64(40) << 2 << 27 << 1 << 10;
        // Record 1 lost its waiting flag: record 2's number fills it and record
        // 2 starts at its title. Reading fails only at the end, but the
        // diagnosis keeps the place where it went wrong.
        QTest::newRow("record lost a field")
            << Header + "1,\"a\",\"\",0,\"\",\"\",\"\",\"\",\"B-1\"\r\n2,\"b\",\"\",0,\"\",\"\","
                        "\"\",\"\",\"\",0\r\n"
            << ParseResult::Damaged << Problem::RecordCut << qint64(73) << 4 << 1 << 2 << 10;
    }
    // Parses each row with a diagnosis attached and compares result and problem; the place fields
    // are only checked when there is a problem, since a clean load must give an empty diagnosis
    // text.
    void diagnosis()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParseResult, result);
        QFETCH(Problem, problem);
        auto s = State::create();
        ParseDiagnosis d;
        QCOMPARE(Catalogue::parseCatalogue(bytes, *s, &d).result, result);
        QCOMPARE(d.problem, problem);
        if (problem == Problem::None) {
            QVERIFY(Catalogue::diagnosisText(d).isEmpty());
            return;
        }
        QTEST(d.offset, "offset");
        QTEST(d.line, "line");
        QTEST(d.column, "column");
        QTEST(d.record, "record");
        QTEST(d.field, "field");
        const QString text = Catalogue::diagnosisText(d);
        // The text must open with the same line, column and byte offset, in the program's wording,
        // as the structured fields hold.
        QVERIFY2(text.startsWith(QStringLiteral("第 %1 行第 %2 列（字节偏移 %3）：")
                                     .arg(d.line)
                                     .arg(d.column)
                                     .arg(d.offset)),
                 qPrintable(text));
        // Asking for the diagnosis changes nothing the reader does.
        auto plain = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *plain).result, result);
        // The record count is compared as well as the result, since two loads with the same result
        // could still keep different numbers of records.
        QCOMPARE(plain->RecCount, s->RecCount);
    }

    void earlierSuspectKept()
    {
        const QByteArray bytes =
            Header + "1,\"a\",\"\",0,\"\",\"\",\"\",\"\",\"B-1\"\r\n2,\"b\",\"\",0,\"\",\"\","
                     "\"\",\"\",\"\",0\r\n";
        auto s = State::create();
        ParseDiagnosis d;
        Catalogue::parseCatalogue(bytes, *s, &d);
        // "b", record 2's title, read as record 2's running number.
        QVERIFY2(d.earlier.startsWith(QStringLiteral(
                     "第 3 行第 3 列（字节偏移 46）：第 2 条记录的第 1 个字段（序号）")),
                 qPrintable(d.earlier));
        QVERIFY(Catalogue::diagnosisText(d).contains(d.earlier));
    }

    void moreThan5000Records()
    {
        QByteArray bytes = Header;
        for (int i = 1; i <= 5001; ++i)
            bytes += GoodRecord;
        auto s = State::create();
        ParseDiagnosis d;
        const auto outcome = Catalogue::parseCatalogue(bytes, *s, &d);
        QCOMPARE(outcome.result, ParseResult::Loaded);
        QVERIFY(outcome.truncated);
        QCOMPARE(d.problem, Problem::TooManyRecords);
        QCOMPARE(d.record, 5001);
        QCOMPARE(d.line, 5002);
        QCOMPARE(d.offset, qint64(Header.size() + 5000 * GoodRecord.size()));
    }

    // An escape byte sits in the discs field; the diagnosis quotes the bad value but must leave
    // out the 0x1b byte while keeping the printable characters after it.
    void unprintableValueShownSafely()
    {
        auto s = State::create();
        ParseDiagnosis d;
        Catalogue::parseCatalogue(Header + "1,\"a\",\"\",\x1b[2Jx,\"\",\"\",\"\",\"\",\"\",0\r\n",
                                  *s, &d);
        QCOMPARE(d.problem, Problem::NotANumber);
        const QString text = Catalogue::diagnosisText(d);
        QVERIFY(!text.contains(QChar(0x1b)));
        QVERIFY2(text.contains(QStringLiteral("[2Jx")), qPrintable(text));
    }

    void textEncoding_data()
    {
        // Each row names a test data file and the encoding textEncodingOf must report for it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<Catalogue::TextEncoding>("encoding");
        QTest::newRow("the program's own")
            << "anime_two_records.ini" << Catalogue::TextEncoding::CodePage;
        QTest::newRow("UTF-8 with its mark")
            << "anime_two_records_utf8_bom.ini" << Catalogue::TextEncoding::Utf8WithBom;
        QTest::newRow("UTF-8") << "anime_two_records_utf8.ini" << Catalogue::TextEncoding::Utf8;
        QTest::newRow("GBK that looks like UTF-8")
            << "anime_gbk_looks_like_utf8.ini" << Catalogue::TextEncoding::CodePage;
    }
    // A catalogue re-saved as UTF-8 loads as the one it was made from.
    void textEncoding()
    {
        QFETCH(QString, file);
        QFETCH(Catalogue::TextEncoding, encoding);
        const QByteArray bytes = TestData(file);
        QCOMPARE(Catalogue::textEncodingOf(bytes), encoding);
        auto s = State::create();
        const auto outcome = Catalogue::parseCatalogue(bytes, *s);
        QCOMPARE(outcome.result, ParseResult::Loaded);
        QCOMPARE(outcome.encoding, encoding);
        // The two-record files must serialise back to the program's own file exactly, whatever
        // encoding they were read in; the other file must decode its first title as 联通 in the code
        // page.
        if (file.startsWith(QStringLiteral("anime_two_records"))) {
            QCOMPARE(Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)),
                     TestData(QStringLiteral("anime_two_records.ini")));
        } else {
            QCOMPARE(s->at(Field::Title, 1).text(), QStringLiteral("联通"));
        }
        // Plain ASCII is read as it always was.
        QCOMPARE(Catalogue::textEncodingOf(Header + GoodRecord), Catalogue::TextEncoding::CodePage);
    }

    // The code page unless the bytes prove otherwise: short GBK texts are
    // often valid UTF-8 too, and were read as UTF-8 and saved garbled.
    void encodingChosen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Catalogue::TextEncoding>("encoding");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("damaged");
        using E = Catalogue::TextEncoding;
        const QString witch = QStringLiteral("魔女"), kitten = QStringLiteral("小猫");
        // Builds a header and two or three records; sliced(1) drops RecordTitled's leading "1" so
        // the later records are numbered 2 and 3.
        const auto file = [](const QByteArray& a, const QByteArray& b,
                             const QByteArray& c = QByteArray()) {
            QByteArray out = Header + RecordTitled(a) + "2" + RecordTitled(b).sliced(1);
            return c.isEmpty() ? out : out + "3" + RecordTitled(c).sliced(1);
        };
        const QByteArray utf8Bom = "\xEF\xBB\xBF";
        // Each row gives the encoding expected, the titles as loaded and how many bytes the load
        // counts as damaged.
        QTest::newRow("GBK, valid UTF-8 as well")
            << file(gbk(witch), gbk(kitten)) << E::CodePage << QStringList{witch, kitten} << 0;
        QTest::newRow("GBK with a grade") << file(gbk(witch + u'★'), gbk(kitten)) << E::CodePage
                                          << QStringList{witch + u'★', kitten} << 0;
        QTest::newRow("UTF-8 with its mark") << utf8Bom + file(witch.toUtf8(), kitten.toUtf8())
                                             << E::Utf8WithBom << QStringList{witch, kitten} << 0;
        // Enough multi-byte UTF-8 text with no invalid sequence makes UTF-8 win; ASCII alone
        // proves nothing, so the next row stays with the code page.
        QTest::newRow("UTF-8, Chinese text")
            << file(QStringLiteral("示例片名甲").toUtf8(), QStringLiteral("千与千寻").toUtf8())
            << E::Utf8 << QStringList{QStringLiteral("示例片名甲"), QStringLiteral("千与千寻")}
            << 0;
        QTest::newRow("UTF-8, ASCII only")
            << file("Akira", "Ghost") << E::CodePage << QStringList{"Akira", "Ghost"} << 0;
        // Read in the code page, most titles of three or five characters
        // would fail: UTF-8 fails once.
        QTest::newRow("UTF-8 with one damaged byte")
            << file(QStringLiteral("示例片名甲").toUtf8().chopped(1),
                    QStringLiteral("风之谷").toUtf8(), QStringLiteral("再见萤火虫").toUtf8())
            << E::Utf8
            << QStringList{QStringLiteral("示例片名\uFFFD\uFFFD"), QStringLiteral("风之谷"),
                           QStringLiteral("再见萤火虫")}
            << 1;
        // Both readings fail as often: the code page wins.
        const QByteArray cut = QStringLiteral("示例片名甲").toUtf8().chopped(1);
        const QByteArray three = QStringLiteral("风之谷").toUtf8();
        // The expected titles are both decoded as the code page reads them, through the reference
        // GB18030 decoder, not as UTF-8.
        QTest::newRow("UTF-8 or the code page, one failure each")
            << file(cut, three) << E::CodePage
            << QStringList{ReferenceFromGb18030(cut), ReferenceFromGb18030(three)} << 0;
        // An FF inside GBK text costs one replacement character, but the file stays in the code
        // page and the row expects a damaged count of 0.
        QTest::newRow("GBK with one damaged byte")
            << file(gbk(QStringLiteral("示例片名甲")) + "\xFF", gbk(kitten)) << E::CodePage
            << QStringList{QStringLiteral("示例片名甲\uFFFD"), kitten} << 0;
    }
    // The detector and the loader must both report the row's encoding, so they never choose
    // differently for the same bytes.
    void encodingChosen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Catalogue::TextEncoding, encoding);
        QFETCH(QStringList, titles);
        QFETCH(int, damaged);
        QCOMPARE(Catalogue::textEncodingOf(bytes), encoding);
        auto s = State::create();
        const auto outcome = Catalogue::parseCatalogue(bytes, *s);
        QCOMPARE(outcome.result, ParseResult::Loaded);
        QCOMPARE(outcome.encoding, encoding);
        QCOMPARE(int(outcome.damagedBytes), damaged);
        QStringList got;
        for (int slot = 1; slot <= s->RecCount; ++slot)
            got << s->at(Field::Title, slot).text();
        QCOMPARE(got, titles);
        // The program's own file saves back byte for byte.
        int bad = 0;
        // A limit of 0 lists no runs but still counts them into bad.
        Catalogue::findNonGb18030(bytes, 0, &bad);
        if (encoding == Catalogue::TextEncoding::CodePage && bad == 0)
            QCOMPARE(Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24)), bytes);
    }

    // What check lists after the record count, in file order.
    void findings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("findings");

        QTest::newRow("the program's own file") << Header + GoodRecord << QStringList();
        // The grade is ★★ in UTF-8 read as GBK and saved; 乙 keeps the file
        // from reading as UTF-8 as a whole.
        QTest::newRow("values outside the fixed sets")
            << Header + GoodRecord +
                   gbk(QStringLiteral("2,\"乙\",\"dvd-9\",120,\"\",\"鈽呪槄\","
                                      "\"E\",\"\",\"\",2\r\n"))
            << QStringList{"警告：第 3 行第 7 列：载体“dvd-9”", "警告：第 3 行第 15 列：碟数“120”",
                           "警告：第 3 行第 22 列：等级“鈽呪槄”", "警告：第 3 行第 28 列：位置“E”",
                           "警告：第 3 行第 38 列：等待“2”"};
        // The unquoted 5 and 2.5 at columns 7 and 9 both parse as numbers but fall outside the
        // sets for media and discs, so they are warnings, not the error an unparsable number gets.
        QTest::newRow("half a disc, a number for a media")
            << Header + "1,\"a\",5,2.5,\"\",\"\",\"\",\"\",\"\",0\r\n"
            << QStringList{"警告：第 2 行第 7 列：载体“5”", "警告：第 2 行第 9 列：碟数“2.5”"};
        QTest::newRow("a title three times")
            << Header + GoodRecord + "2,\"b\",,0,,,,,,0\r\n" + GoodRecord + GoodRecord
            << QStringList{"警告：第 2 行第 3 列：片名“a”出现了 3 次（第 2、4、5 行）"};
        // The only row with an error: hasErrors must be true exactly when an expected finding is
        // marked 错误.
        QTest::newRow("a field that should be a number")
            << Header + GoodRecord + "2,\"b\",\"\",x3,\"\",\"\",\"\",\"\",\"\",0\r\n"
            << QStringList{"错误：第 3 行第 10 列：第 2 条记录的第 4 个字段（碟数）应是数字"};
    }
    void findings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, findings);
        // None of these files is damaged; findings are warnings or errors about a file that still
        // reads.
        const CatalogueCheck check = CheckCatalogue(bytes);
        QVERIFY(!check.damaged());
        QStringList got;
        for (const CheckFinding& f : check.findings)
            got << f.text();
        QVERIFY2(check.findings.size() == findings.size(), qPrintable(got.join(u'\n')));
        // Findings are compared by prefix, so each expected string fixes the severity, line,
        // column and value while the wording after them may vary.
        for (qsizetype i = 0; i < findings.size(); ++i)
            QVERIFY2(check.findings.at(i).text().startsWith(findings.at(i)),
                     qPrintable(check.findings.at(i).text()));
        QCOMPARE(check.hasErrors(), findings.join(u' ').contains(QStringLiteral("错误")));
    }

    // Many findings in a full catalogue cost one pass each, not one per finding.
    void findingsInAFullCatalogue()
    {
        // Every record repeats the title and has media "x", whose quote opens at column 10 after
        // the 9 bytes of the number and title: one duplicate finding for the whole file plus one
        // media finding per record gives MaxRecords + 1, the last on the last line.
        QByteArray bytes = Header;
        for (int i = 1; i <= State::MaxRecords; ++i)
            bytes += "1,\"same\",\"x\",0,\"\",\"\",\"\",\"\",\"\",0\r\n";
        const CatalogueCheck check = CheckCatalogue(bytes);
        QCOMPARE(check.records, State::MaxRecords);
        QCOMPARE(check.findings.size(), State::MaxRecords + 1);
        QVERIFY2(check.findings.first().text().contains(QStringLiteral("出现了 5000 次")),
                 qPrintable(check.findings.first().text()));
        QCOMPARE(check.findings.last().line, State::MaxRecords + 1);
        QCOMPARE(check.findings.last().column, 10);
    }

    // Bytes the load turns into "\uFFFD", where a user can find them.
    void nonGb18030Bytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("runs");

        // The row expects no runs at all for GBK text, four-byte codes and a lone 0x80.
        QTest::newRow("GBK, four-byte codes and the euro byte")
            << Header + RecordTitled(gbk(QStringLiteral("示例★")) + "\x81\x30\x81\x30\x80" +
                                     "\x90\x30\x81\x30")
            << QStringList();
        QTest::newRow("FF in a title, after two hanzi")
            << Header + RecordTitled(gbk(QStringLiteral("示例")) + "\xFF")
            << QStringList{"2:6@21=FF"};
        // Three FFs after "a" begin at offset 18, column 5, and are reported as one run where it
        // starts.
        QTest::newRow("a run of bad bytes is one finding") << Header + RecordTitled("a\xFF\xFF\xFF"
                                                                                    "b")
                                                           << QStringList{"2:5@18=FFFFFF"};
        // A lead byte followed by the closing quote is reported alone; the quote is not taken into
        // the run.
        QTest::newRow("lead byte cut off by the closing quote")
            << Header + RecordTitled("\xD6") << QStringList{"2:4@17=D6"};
        // Four bytes shaped like a four-byte code but decoding to no character form one run; the
        // "x" after them is not included.
        QTest::newRow("four-byte form no character has")
            << Header + RecordTitled("\x84\x31\xA5\x30x") << QStringList{"2:4@17=8431A530"};
        QTest::newRow("lead byte at the end of the file")
            << Header + GoodRecord + "\x81" << QStringList{"3:1@51=81"};
        // The load reads a lead byte and the FF after it as one "\uFFFD".
        QTest::newRow("a lead byte and FF take one column")
            << Header + RecordTitled("\x81\xFF"
                                     "a\xFF")
            << QStringList{"2:4@17=81FF", "2:6@20=FF"};
        QTest::newRow("CR alone and LF alone end lines")
            << QByteArray("\"2003-12-24\"\r1,\"\xFF\"\n\xFE")
            << QStringList{"2:4@16=FF", "3:1@19=FE"};
    }

    // Lists runs with a limit of 100, then checks that total still gives the full count when a
    // limit of 0 lists nothing.
    void nonGb18030Bytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, runs);
        int total = -1;
        QCOMPARE(Runs(Catalogue::findNonGb18030(bytes, 100, &total)), runs);
        QCOMPARE(total, runs.size());
        if (runs.size() > 0) {
            QCOMPARE(Catalogue::findNonGb18030(bytes, 0, &total).size(), 0);
            QCOMPARE(total, runs.size());
        }
    }

    // Exactly the characters the load cannot decode are reported: every
    // two-byte code, every four-byte code of the BMP, and the edges of the
    // other planes and of the unassigned codes.
    void nonGb18030AgreesWithTheLoad()
    {
        // Every pair with a lead byte from 0x81 to 0xFE and a second byte from 0x40 to 0xFE,
        // whether valid or not.
        QList<QByteArray> codes;
        for (int a = 0x81; a <= 0xFE; ++a)
            for (int b = 0x40; b <= 0xFE; ++b)
                codes << QByteArray{char(a), char(b)};
        // Turns a linear index into four bytes by mixed radix, digits in bases 10, 126 and 10 from
        // the last byte up, offset from 0x30 and 0x81: index 0 gives 81 30 81 30 and index 10
        // gives 81 30 82 30.
        const auto fourByte = [](long linear) {
            QByteArray out(4, 0);
            out[3] = char(0x30 + linear % 10);
            linear /= 10;
            out[2] = char(0x81 + linear % 126);
            linear /= 126;
            out[1] = char(0x30 + linear % 10);
            out[0] = char(0x81 + linear / 10);
            return out;
        };
        // Every index below 39420 + 200, then the indices on each side of two boundaries based at
        // 189000.
        for (long linear = 0; linear < 39420 + 200; ++linear)
            codes << fourByte(linear);
        for (long linear : {189000L - 1, 189000L, 189000L + 0xFFFFF, 189000L + 0x100000})
            codes << fourByte(linear);
        int bad = 0;
        for (const QByteArray& code : codes) {
            // A code is bad for the load when decoding yields U+FFFD; the one code named here
            // always counts as loading fine, so findNonGb18030 must not report it.
            const bool loadsBad = Catalogue::decodeText(code).contains(QChar(0xFFFD)) &&
                                  code != QByteArray("\x84\x31\xA4\x37");
            // A limit of 1 is enough, since only whether anything is found matters.
            const bool found = !Catalogue::findNonGb18030(code, 1).isEmpty();
            QVERIFY2(found == loadsBad, code.toHex().constData());
            bad += found;
        }
        // Without this, a checker and a load that both never report anything would pass.
        QVERIFY(bad > 0);
    }

    // What a repair keeps: the records before the damage, read as the load
    // reads them, and no record after a suspicious field that comes first.
    void readableRecords_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParseResult>("result");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("leftOut");

        const QByteArray three = Header + RecordTitled("a") + RecordTitled("b") + RecordTitled("c");
        const QByteArray records = RecordTitled("a") + RecordTitled("b");
        // Chopping 12 bytes from record d's line ends the file inside it; the three whole records
        // before it are kept and none is counted as left out.
        QTest::newRow("cut short in the last record")
            << three + RecordTitled("d").chopped(12) << ParseResult::Damaged
            << QStringList{"a", "b", "c"} << 0;
        QTest::newRow("text never closed in record 2")
            << Header + RecordTitled("a") + "2,\"b" << ParseResult::Damaged << QStringList{"a"}
            << 0;
        QTest::newRow("damaged in the first record")
            << Header + "1,\"a\"" << ParseResult::Damaged << QStringList() << 0;
        QTest::newRow("a file that loads")
            << three << ParseResult::Loaded << QStringList{"a", "b", "c"} << 0;
        // A record that lost its discs: the ones after it read shifted until
        // the file runs out inside one.
        QTest::newRow("shifted after a lost field")
            << Header + RecordTitled("a") + "2,\"b\",\"\",\"\",\"\",\"B\",\"\",\"\",0\r\n" +
                   RecordTitled("c") + RecordTitled("d") + "5,\"e\""
            << ParseResult::Damaged << QStringList{"a"} << 3;
        // Header trouble alone still lets the records after it be read: these rows keep both
        // records while the result stays Damaged.
        QTest::newRow("first line not a date, taken as the header")
            << "\"2003/12/24\"\r\n" + records << ParseResult::Damaged << QStringList{"a", "b"} << 0;
        QTest::newRow("no header line")
            << records << ParseResult::Damaged << QStringList{"a", "b"} << 0;
        QTest::newRow("0, then records")
            << "0\r\n" + records << ParseResult::Damaged << QStringList{"a", "b"} << 0;
        QTest::newRow("empty first line, then records")
            << "\r\n" + Header + records << ParseResult::Damaged << QStringList{"a", "b"} << 0;
        // Every CRLF becomes CR CR LF; all three records must still be recovered.
        QByteArray doubled = three;
        doubled.replace("\r\n", "\r\r\n");
        QTest::newRow("line ends converted twice")
            << doubled << ParseResult::Damaged << QStringList{"a", "b", "c"} << 0;
        // A thousand CRs before one LF end record a; record b must still be found after them.
        QTest::newRow("CR after CR, a thousand times")
            << Header + RecordTitled("a").chopped(2) + QByteArray(1000, '\r') + "\n" +
                   RecordTitled("b")
            << ParseResult::Damaged << QStringList{"a", "b"} << 0;
    }

    void readableRecords()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParseResult, result);
        QFETCH(QStringList, titles);
        QFETCH(int, leftOut);
        auto s = State::create();
        ParseDiagnosis d;
        // loadReadable fills the table with what it can keep and reports kept and leftOut; kept
        // must equal the number of expected titles.
        const Catalogue::Readable r = Catalogue::loadReadable(bytes, *s, &d);
        QCOMPARE(r.outcome.result, result);
        QCOMPARE(r.kept, int(titles.size()));
        QCOMPARE(r.leftOut, leftOut);
        QStringList got;
        for (int slot = 1; slot <= s->RecCount; ++slot) {
            got << s->at(Field::Title, slot).text();
            // Whole records, not shifted ones.
            QCOMPARE(s->at(Field::Location, slot).text(), QStringLiteral("B"));
        }
        QCOMPARE(got, titles);
        // Slots past the records are free, as after any load.
        QVERIFY(!s->holdsRecord(s->RecCount + 1));
    }

    // The read-error question keeps its text, title and buttons; the
    // diagnosis is its detail.
    void readErrorQuestionCarriesDiagnosis()
    {
        // Writes a file whose header uses slashes, then answers No to the single question
        // LoadDatabase asks.
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("Anime.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\"2003/12/24\"\r\n") + GoodRecord);
        f.close();

        auto s = State::create();
        s->DataDir = dir.path();
        ScriptedScreen screen;
        screen.answers << Answer::No;
        LoadDatabase(*s, screen);
        QCOMPARE(screen.boxes.size(), 1);
        const ScriptedScreen::Box& box = screen.boxes[0];
        QCOMPARE(box.text, Text::ReadErrorText);
        QCOMPARE(box.title, Text::ReadErrorTitle);
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        // The detail starts with the file path, then the place and the rejected header value.
        QVERIFY2(box.detail.startsWith(
                     f.fileName() +
                     QStringLiteral("：第 1 行第 1 列（字节偏移 0）：文件头“2003/12/24”")),
                 qPrintable(box.detail));
    }

    // What the start says of a file that needs a word before anything is
    // saved: a UTF-8 file with damaged bytes opens after one note; a "0" with
    // records after it is damage, and says how many a repair gets back.
    void loadSaysSo_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<QString>("says");
        QTest::addColumn<int>("records");
        const QByteArray titles =
            "1,\"" + QStringLiteral("示例片名甲").toUtf8().chopped(1) +
            "\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n2,\"" + QStringLiteral("风之谷").toUtf8() +
            "\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n3,\"" +
            QStringLiteral("再见萤火虫").toUtf8() + "\",\"\",1,\"\",\"\",\"B\",\"\",\"\",0\r\n";
        // Three UTF-8 titles with one byte cut: the start shows one information note with the
        // damaged-byte count and loads all three records.
        QTest::newRow("UTF-8, one damaged byte")
            << Header + titles << MsgIcon::Information << Text::DamagedBytesText.arg(1) << 3;
        // A "0" count line followed by records is damage: an error question whose text or detail
        // reports three recoverable records, and with No answered nothing is loaded.
        QTest::newRow("0, then records")
            << "0\r\n" + titles << MsgIcon::Error << QStringLiteral("其中能读出 3 条记录") << 0;
    }
    void loadSaysSo()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(MsgIcon, icon);
        QFETCH(QString, says);
        QFETCH(int, records);
        QTemporaryDir dir;
        WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), bytes);
        auto s = State::create();
        s->DataDir = dir.path();
        ScriptedScreen screen;
        // Only the error case asks a question; the information note takes no answer.
        if (icon == MsgIcon::Error)
            screen.answers << Answer::No;
        LoadDatabase(*s, screen);
        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, icon);
        const QString said = screen.boxes[0].text + screen.boxes[0].detail;
        QVERIFY2(said.contains(says), qPrintable(said));
        QCOMPARE(s->RecCount, records);
        // Nothing is written before the user has been told.
        QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("Anime.ini"))), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCheck)
#include "tst_catalogue_check.moc"
