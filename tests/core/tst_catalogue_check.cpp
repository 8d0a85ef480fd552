#include "catalogue_codec.h"
#include "lifecycle.h"
#include "scripted_screen.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest/QTest>

using Catalogue::ParseDiagnosis;
using Catalogue::ParseResult;
using Problem = ParseDiagnosis::Problem;

Q_DECLARE_METATYPE(Problem)

namespace {

QByteArray gbk(const QString& text)
{
    return QStringEncoder("GBK").encode(text);
}

const QByteArray Header = QByteArrayLiteral("\"2003-12-24\"\r\n");
const QByteArray GoodRecord =
    QByteArrayLiteral("1,\"a\",\"DVD-5\",2,\"\",\"\",\"A-1\",\"\",\"\",0\r\n");

} // namespace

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

        QTest::newRow("program's own file") << Header + GoodRecord << ParseResult::Loaded
                                            << Problem::None << qint64(0) << 0 << 0 << 0 << 0;
        QTest::newRow("empty catalogue") << QByteArray("0\r\n") << ParseResult::Empty
                                         << Problem::None << qint64(0) << 0 << 0 << 0 << 0;
        QTest::newRow("zero bytes") << QByteArray() << ParseResult::Damaged << Problem::EmptyFile
                                    << qint64(0) << 1 << 1 << 0 << 1;
        QTest::newRow("header never closed")
            << QByteArray("\"2003-12-24\r\n") << ParseResult::Damaged << Problem::UnclosedText
            << qint64(0) << 1 << 1 << 0 << 1;
        QTest::newRow("header with slashes")
            << QByteArray("  \"2003/12/24\"\r\n") + GoodRecord << ParseResult::Damaged
            << Problem::BadHeader << qint64(2) << 1 << 3 << 0 << 1;
        QTest::newRow("header and nothing else")
            << Header + "\r\n"
            << ParseResult::Damaged << Problem::NoRecords << qint64(14) << 2 << 1 << 1 << 1;
        QTest::newRow("file ends inside a record")
            << Header + "1,\"a\",\"\",0,\"\",\"\",\"\",\"\"" << ParseResult::Damaged
            << Problem::RecordCut << qint64(36) << 2 << 23 << 1 << 9;
        QTest::newRow("blank line after the last record") // the reader starts a record there
            << Header + GoodRecord + "\r\n1" << ParseResult::Damaged << Problem::RecordCut
            << qint64(Header.size() + GoodRecord.size() + 3) << 4 << 2 << 2 << 3;
        QTest::newRow("text never closed, columns count characters")
            << Header + gbk(QStringLiteral("1,\"示例\",\"DVD-5\",1,\"\",\"\",\"A-1\",\"never\r\n"))
            << ParseResult::Damaged << Problem::UnclosedText << qint64(45) << 2 << 30 << 1 << 8;
        QTest::newRow("CR alone ends a line")
            << QByteArray("\"2003-12-24\"\r1,\"a\",\"\",0,\"\",\"\"\r\"\",\"\"\r\"")
            << ParseResult::Damaged << Problem::UnclosedText << qint64(36) << 4 << 1 << 1 << 9;
        QTest::newRow("discs not a number")
            << Header + GoodRecord + "2,\"b\",\"\",x3,\"\",\"\",\"\",\"\",\"\",0\r\n"
            << ParseResult::Loaded << Problem::NotANumber
            << qint64(Header.size() + GoodRecord.size() + 9) << 3 << 10 << 2 << 4;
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
        QVERIFY2(text.startsWith(QStringLiteral("第 %1 行第 %2 列（字节偏移 %3）：")
                                     .arg(d.line)
                                     .arg(d.column)
                                     .arg(d.offset)),
                 qPrintable(text));
        // Asking for the diagnosis changes nothing the reader does.
        auto plain = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *plain).result, result);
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

    // The read-error question keeps its text, title and buttons; the
    // diagnosis is its detail.
    void readErrorQuestionCarriesDiagnosis()
    {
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
        QVERIFY2(box.detail.startsWith(
                     f.fileName() +
                     QStringLiteral("：第 1 行第 1 列（字节偏移 0）：文件头“2003/12/24”")),
                 qPrintable(box.detail));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCheck)
#include "tst_catalogue_check.moc"
