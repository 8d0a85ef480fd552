#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery_file.h"
#include "scripted_screen.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using Catalogue::ParseResult;

namespace {

// Cells written compactly for comparisons: ∅ empty, #n a number, else the text.
QString repr(const Cell& c)
{
    if (c.isEmpty())
        return QStringLiteral("∅");
    if (c.isNumber())
        return QLatin1Char('#') + c.text();
    return c.text();
}

// Fields 1..9 of a slot, joined by '|'.
QString recordRepr(const State& s, int slot)
{
    QStringList parts;
    for (int f = 1; f <= 9; ++f)
        parts << repr(s.at(f, slot));
    return parts.join(QLatin1Char('|'));
}

QStringList records(const State& s)
{
    QStringList out;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        out << recordRepr(s, slot);
    return out;
}

// What ICU makes of bytes no table covers, which a load must give as well.
QString icuText(const QByteArray& bytes)
{
    return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless).decode(bytes);
}

// Expected bytes made with Qt's GBK table, independent of the writer.
QByteArray gbk(const QString& text)
{
    QStringEncoder enc("GBK");
    QByteArray out = enc.encode(text);
    if (enc.hasError())
        qFatal("not a GBK text: %s", qPrintable(text));
    return out;
}

void putRecord(State& s, int slot, const QList<Cell>& fields)
{
    s.at(Field::Id, slot) = Cell(slot);
    for (int f = 1; f <= 9; ++f)
        s.at(f, slot) = fields.value(f - 1);
    s.RecCount = std::max(s.RecCount, slot);
}

// A record with only a title and a location, the rest as the editor leaves them.
void putSimple(State& s, int slot, const QString& title, const Cell& location)
{
    putRecord(s, slot,
              {Cell(title), Cell(QString()), Cell(1), Cell(QString()), Cell(QString()), location,
               Cell(QString()), Cell(QString()), Cell(0)});
}

// The two-record sample catalogue, in slot order.
std::unique_ptr<State> sampleCatalogue()
{
    auto s = State::create();
    putRecord(*s, 1,
              {Cell(QStringLiteral("示例片名乙")), Cell(QString()), Cell(0), Cell(QString()),
               Cell(QString()), Cell(QString()), Cell(QString()), Cell(QString()), Cell(1)});
    putRecord(*s, 2,
              {Cell(QStringLiteral("示例片名甲")), Cell(QStringLiteral("DVD-9")), Cell(3),
               Cell(QStringLiteral("冒险")), Cell(QStringLiteral("★★★★")),
               Cell(QStringLiteral("A-1")), Cell(QStringLiteral("第一行\r\n第二行")),
               Cell(QStringLiteral("A-07")), Cell(0)});
    return s;
}

// The two-record catalogue as its file holds it.
QByteArray sampleCatalogueBytes()
{
    QFile f(QStringLiteral(MIRELDA_TESTDATA "/anime_two_records.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray recordLine(int n, const QByteArray& title, const QByteArray& location = "B")
{
    return QByteArray::number(n) + ",\"" + title + "\",\"DVD-5\",1,\"\",\"\",\"" + location +
           "\",\"\",\"\",0\r\n";
}

QByteArray manyRecords(int count)
{
    QByteArray out = "\"2003-12-24\"\r\n";
    for (int i = 1; i <= count; ++i)
        out += recordLine(i, "T" + QByteArray::number(i));
    return out;
}

// Fails every write to one file name once `limit` bytes of it were written,
// the way a full disk fails part-way through.
class FailingWriter : public CatalogueWriter
{
public:
    FailingWriter(QString name, qint64 limit) : m_name(std::move(name)), m_limit(limit) {}

protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        auto* file = qobject_cast<QFileDevice*>(&out);
        const bool target = file && QFileInfo(file->fileName()).fileName() == m_name;
        if (!target)
            return CatalogueWriter::writePiece(out, piece);
        const qint64 room = m_limit - m_written;
        if (piece.size() <= room) {
            m_written += piece.size();
            return CatalogueWriter::writePiece(out, piece);
        }
        if (room > 0)
            CatalogueWriter::writePiece(out, piece.first(room));
        m_written = m_limit;
        return false;
    }

public:
    bool replaceFile(const QString& path, QByteArrayView bytes) override
    {
        m_written = 0;
        return CatalogueWriter::replaceFile(path, bytes);
    }

private:
    QString m_name;
    qint64 m_limit;
    qint64 m_written = 0;
};

// A file system where a kept backup cannot be put back.
class NoRenameWriter : public FailingWriter
{
public:
    using FailingWriter::FailingWriter;
    bool renameOver(const QString& from, const QString&) override
    {
        setError(from, QStringLiteral("no renames here"));
        return false;
    }
};

const QStringList HandOver = {"createHiddenWindows", "showMain", "closeSplash"};

} // namespace

class TestCatalogueFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_here; // the catalogue's folder in this test

    QString p(const QString& name) const { return m_here + QLatin1Char('/') + name; }
    // Points the state at this test's folder.
    State& here(State& s) const
    {
        s.DataDir = m_here;
        return s;
    }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(p(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(p(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    QStringList dirEntries() const
    {
        return QDir(m_here).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    void clearWriteBits(const QString& name) const
    {
        QVERIFY(QFile::setPermissions(p(name), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOwner |
                                                   QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_here = m_dir->path();
    }
    void cleanup()
    {
        QFile::setPermissions(m_here, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        for (const QString& name : dirEntries())
            QFile::setPermissions(p(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_dir.reset();
    }

    // --- the byte format, both directions ---

    void sampleCatalogueSaves()
    {
        // The reference file is what Qt's own GBK table makes of the text.
        QCOMPARE(sampleCatalogueBytes(),
                 gbk(QStringLiteral("\"2003-12-24\"\r\n"
                                    "1,\"示例片名甲\",\"DVD-9\",3,\"冒险\",\"★★★★\",\"A-1\","
                                    "\"第一行\r\n第二行\",\"A-07\",0\r\n"
                                    "2,\"示例片名乙\",\"\",0,\"\",\"\",\"\",\"\",\"\",1\r\n")));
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
        QTest::newRow("early year") << QDate(987, 11, 30) << QByteArray("\"0987-11-30\"\r\n");
    }
    void headerDateIsZeroPadded()
    {
        QFETCH(QDate, date);
        QFETCH(QByteArray, header);
        const QByteArray bytes = Catalogue::serialiseCatalogue(*sampleCatalogue(), date);
        QVERIFY2(bytes.startsWith(header), bytes.left(16).constData());
        // It still reads as a dated header.
        auto back = State::create();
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
        QTest::newRow("beyond 2^53") << 18014398509481988.0 << "18014398509481988";
        QTest::newRow("a third") << 1.0 / 3 << "0.3333333333333333";
    }
    void numbersShowAsTheFileWritesThem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Cell(value).text(), text);
        auto s = sampleCatalogue();
        s->at(Field::Discs, 2) = Cell(value); // the record written first
        const QByteArray bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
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
        QTest::newRow("negative zero") << "-0" << true << -0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("digits then a letter") << "12a" << false << 0.0;
        QTest::newRow("15 digits") << "999999999999999" << true << 999999999999999.0;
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
            QCOMPARE(std::signbit(got), std::signbit(value));
        }
        // The reader of the file uses the same grammar.
        const QByteArray latin = text.toUtf8();
        double fromBytes = 0;
        QCOMPARE(Cell::parseNumber(latin.constData(), latin.constData() + latin.size(), &fromBytes),
                 isNumber);
        QCOMPARE(Cell(text).number(), isNumber ? value : 0.0);
    }

    void wholePartOfExtremeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qlonglong>("whole");
        QTest::newRow("huge") << 1e300 << qlonglong(9000000000000000000);
        QTest::newRow("huge negative") << -1e300 << qlonglong(-9000000000000000000);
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
        QCOMPARE(records(*s),
                 QStringList({"示例片名甲|DVD-9|#3|冒险|★★★★|A-1|第一行\r\n第二行|A-07|#0",
                              "示例片名乙||#0||||||#1"}));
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
        QTest::newRow("empty fields")
            << QByteArray("1,,\"\",,,,,,,\r\n") << true << QStringList{"∅||∅|∅|∅|∅|∅|∅|∅"};
        QTest::newRow("unquoted numbers and non-numbers")
            << QByteArray("1,abc,DVD-5,3,-2.5,+4,.5,x1,A-07,1\r\n") << true
            << QStringList{"abc|DVD-5|#3|#-2.5|#4|#0.5|x1|A-07|#1"};
        QTest::newRow("spaces before fields skipped")
            << QByteArray("  1,  \"t\",\"m\",   1 ,\"g\", \"r\",\"B\",\"s\",\"d\",  0\r\n") << true
            << QStringList{plain};
        QTest::newRow("quoted digits stay text")
            << QByteArray("1,\"7\",\"\",\"3\",\"\",\"\",\"\",\"\",\"\",\"1\"\r\n") << true
            << QStringList{"7||3||||||1"};
        QTest::newRow("running numbers not trusted")
            << QByteArray("7,\"a\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n"
                          "7,\"b\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n"
                          "9,\"c\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n")
            << true
            << QStringList{"a|m|#1|g|r|B|s|d|#0", "b|m|#1|g|r|B|s|d|#0", "c|m|#1|g|r|B|s|d|#0"};
        QTest::newRow("ten fields wherever lines break")
            << QByteArray("1,\"t\",\"m\"\r\n1,\"g\",\"r\"\r\n\"B\",\"s\",\"d\",0\r\n") << true
            << QStringList{plain};
        QTest::newRow("no line end after the last record")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0") << true
            << QStringList{plain};
        QTest::newRow("blank lines and spaces after the last record ignored")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n\r\n  \r\n\n\r")
            << true << QStringList{plain};
        QTest::newRow("unquoted double quote becomes apostrophe")
            << QByteArray("1,a\"b,\"m\",1,\"g\",\"r\",\"B\",\"s\",\"d\",0\r\n") << true
            << QStringList{"a'b|m|#1|g|r|B|s|d|#0"};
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

        QTest::newRow("no record after the header") << QByteArray() << false << QStringList();
        QTest::newRow("only blank lines after the header")
            << QByteArray("\r\n\r\n  \r\n") << false << QStringList();
        QTest::newRow("file ends inside a record")
            << QByteArray("1,\"t\",\"m\",1,\"g\"\r\n") << false << QStringList();
        QTest::newRow("text never closed")
            << QByteArray("1,\"t\",\"m\",1,\"g\",\"r\",\"B\",\"s,\r\nd,0\r\n") << false
            << QStringList();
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
        const auto outcome = Catalogue::parseCatalogue("\"2003-12-24\"\r\n" + body, *s);
        QCOMPARE(outcome.result, loads ? ParseResult::Loaded : ParseResult::Damaged);
        QCOMPARE(records(*s), expected);
        QCOMPARE(s->RecCount, int(expected.size()));
        for (int slot = 1; slot <= s->RecCount; ++slot)
            QCOMPARE(s->at(Field::Id, slot), Cell(slot));
        if (!loads) {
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
        QTest::newRow("only the fifth character counts")
            << "\"abcd-\"\r\n" + rec << ParseResult::Loaded;
        QTest::newRow("2003/12/24") << "\"2003/12/24\"\r\n" + rec << ParseResult::Damaged;
        QTest::newRow("12-24-2003") << "\"12-24-2003\"\r\n" + rec << ParseResult::Damaged;
        QTest::newRow("fifth character after a wide one") << "\"\x95\x32\x82\x36"
                                                             "abc-\"\r\n" +
                                                                 rec
                                                          << ParseResult::Loaded;
        QTest::newRow("number 0") << QByteArray("0\r\n") << ParseResult::Empty;
        QTest::newRow("text 0") << QByteArray("\"0\"\r\n") << ParseResult::Empty;
        QTest::newRow("0.0") << QByteArray("0.0\r\n") << ParseResult::Empty;
        QTest::newRow("empty first line, rest not read")
            << QByteArray("\r\n\"2003-12-24\"\r\n1,\"t\"\r\n") << ParseResult::Empty;
        QTest::newRow("empty quoted header") << QByteArray("\"\"\r\n") << ParseResult::Empty;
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
        QCOMPARE(outcome.inRecords, result == ParseResult::Loaded);
        QCOMPARE(s->RecCount, result == ParseResult::Loaded ? 1 : 0);
    }

    void numbersWritePlainDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("whole") << 3.0 << QByteArray("3");
        QTest::newRow("negative") << -42.0 << QByteArray("-42");
        QTest::newRow("negative zero") << -0.0 << QByteArray("0");
        QTest::newRow("fraction") << 0.1 << QByteArray("0.1");
        QTest::newRow("large, no exponent") << 1e20 << QByteArray("100000000000000000000");
        QTest::newRow("small, no exponent") << -1.5e-7 << QByteArray("-0.00000015");
    }

    void numbersWritePlainDecimal()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, written);
        auto s = State::create();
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
        putSimple(*s, 1, QStringLiteral("say \"hi\" 再见\""), Cell(QStringLiteral("B")));
        const QByteArray bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
        QVERIFY(bytes.contains("1,\"say 'hi' " + gbk("再见") + "'\","));
        auto back = State::create();
        QCOMPARE(Catalogue::parseCatalogue(bytes, *back).result, ParseResult::Loaded);
        QCOMPARE(back->at(Field::Title, 1).text(), QStringLiteral("say 'hi' 再见'"));
    }

    void groupedByLocation()
    {
        auto s = State::create();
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
        QCOMPARE(back->at(Field::Location, 12), Cell(5));
    }

    void emptyCatalogue()
    {
        auto s = State::create();
        ScriptedScreen screen;
        writeFile("Anime.ini", sampleCatalogueBytes());
        SaveDatabase(here(*s), screen);
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
        QCOMPARE(readFile("Backup.txt"), sampleCatalogueBytes());

        auto loaded = State::create();
        ScriptedScreen screen2;
        LoadDatabase(here(*loaded), screen2);
        QCOMPARE(screen2.log, HandOver);
        QCOMPARE(loaded->RecCount, 0);
        QVERIFY(!loaded->holdsRecord(1));
    }

    void missingFileCreated()
    {
        auto s = State::create();
        ScriptedScreen screen;
        LoadDatabase(here(*s), screen);
        QCOMPARE(screen.boxes.size(), 0);
        QCOMPARE(screen.log, HandOver);
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
        QCOMPARE(s->RecCount, 0);
    }

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("yes");
        const QByteArray headerOnly = "\"2003-12-24\"\r\n";
        const QByteArray truncated = sampleCatalogueBytes().chopped(12);
        const QByteArray slashed = "\"2003/12/24\"\r\n" + recordLine(1, "t");
        for (bool yes : {true, false}) {
            const char* answer = yes ? "yes" : "no";
            QTest::addRow("zero bytes, %s", answer) << QByteArray() << yes;
            QTest::addRow("header only, %s", answer) << headerOnly << yes;
            QTest::addRow("truncated record, %s", answer) << truncated << yes;
            QTest::addRow("2003/12/24, %s", answer) << slashed << yes;
        }
    }

    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, yes);
        writeFile("Anime.ini", bytes);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << (yes ? Answer::Yes : Answer::No);
        LoadDatabase(here(*s), screen);

        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
        QCOMPARE(screen.boxes[0].buttons, MsgButtons::YesNo);
        QCOMPARE(screen.boxes[0].text, QStringLiteral("读取资料时发生错误，是否要初始化数据库？"));
        QCOMPARE(screen.boxes[0].title, QStringLiteral("数据文件异常"));
        QCOMPARE(s->RecCount, 0);
        const QString keptName = QStringLiteral("Anime.ini.damaged-20031224-120000");
        if (yes) {
            QCOMPARE(screen.log, QStringList{"message:数据文件异常"} + HandOver);
            QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
            QCOMPARE(readFile(keptName), bytes);
            QCOMPARE(dirEntries(), QStringList({"Anime.ini", keptName}));
        } else {
            QCOMPARE(screen.log, QStringList({"message:数据文件异常", "endProgram"}));
            QCOMPARE(readFile("Anime.ini"), bytes);
            QCOMPARE(dirEntries(), QStringList{"Anime.ini"});
        }
    }

    void damagedCopyNameTaken()
    {
        writeFile("Anime.ini", "\"abc\"\r\n");
        writeFile("Anime.ini.damaged-20031224-120000", "older");
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        LoadDatabase(here(*s), screen);
        QCOMPARE(readFile("Anime.ini.damaged-20031224-120000"), QByteArray("older"));
        QCOMPARE(readFile("Anime.ini.damaged-20031224-120000-2"), QByteArray("\"abc\"\r\n"));
        QCOMPARE(readFile("Anime.ini"), QByteArray("0\r\n"));
    }

    // After Yes, the damaged file is never overwritten, only set aside, and a
    // re-initialisation that cannot be done ends the program instead of looping.
    void reinitialiseFails_data()
    {
        QTest::addColumn<QString>("protect"); // or "" for a new file that fails to write
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("text");
        QTest::newRow("directory read-only: not set aside")
            << "." << true << "无法把损坏的数据文件改名保留，数据文件未作改动，程序将结束。";
        QTest::newRow("file read-only: neither moved nor overwritten")
            << "Anime.ini" << true
            << "无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。";
        QTest::newRow("missing file, directory read-only")
            << "." << false << "无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。";
        QTest::newRow("new file fails: the damaged one is put back")
            << "" << true << "无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。";
    }

    void reinitialiseFails()
    {
        QFETCH(QString, protect);
        QFETCH(bool, fileExists);
        QFETCH(QString, text);
        const QByteArray damaged = "\"2003/12/24\"\r\n";
        if (fileExists)
            writeFile("Anime.ini", damaged);
        if (!protect.isEmpty())
            clearWriteBits(protect);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        FailingWriter writer(protect.isEmpty() ? QStringLiteral("Anime.ini") : QString(), 0);
        LoadDatabase(here(*s), screen, writer);

        QCOMPARE(screen.boxes.size(), 2);
        QCOMPARE(screen.boxes[0].text, Text::ReadErrorText);
        QCOMPARE(screen.boxes[1].icon, MsgIcon::Error);
        QCOMPARE(screen.boxes[1].buttons, MsgButtons::Ok);
        QCOMPARE(screen.boxes[1].text, text);
        QCOMPARE(screen.boxes[1].title, QStringLiteral("数据文件异常"));
        QCOMPARE(screen.log.last(), QStringLiteral("endProgram"));
        QVERIFY(!screen.log.contains("showMain"));
        QCOMPARE(dirEntries(), fileExists ? QStringList{"Anime.ini"} : QStringList());
        if (fileExists)
            QCOMPARE(readFile("Anime.ini"), damaged);
    }

    void moreThan5000Records_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("told");
        QTest::newRow("5000") << 5000 << QByteArray() << false;
        QTest::newRow("5000 and blank lines") << 5000 << QByteArray("\r\n\r\n") << false;
        QTest::newRow("5001") << 5001 << QByteArray() << true;
        QTest::newRow("5000 and a stray field") << 5000 << QByteArray("x\r\n") << true;
    }

    void moreThan5000Records()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, tail);
        QFETCH(bool, told);
        writeFile("Anime.ini", manyRecords(count) + tail);
        auto s = State::create();
        ScriptedScreen screen;
        LoadDatabase(here(*s), screen);
        QCOMPARE(s->RecCount, 5000);
        QCOMPARE(s->at(Field::Title, 5000).text(), QStringLiteral("T5000"));
        QCOMPARE(screen.boxes.size(), told ? 1 : 0);
        if (told) {
            QCOMPARE(screen.boxes[0].icon, MsgIcon::Information);
            QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
            QCOMPARE(screen.boxes[0].title, QStringLiteral("记录过多"));
            QVERIFY(screen.boxes[0].text.contains(QStringLiteral("5000")));
            QCOMPARE(screen.log.first(), QStringLiteral("message:记录过多"));
        }
        QCOMPARE(screen.log.mid(told ? 1 : 0), HandOver);

        ScriptedScreen saver;
        SaveDatabase(here(*s), saver);
        QCOMPARE(readFile("Anime.ini"), manyRecords(5000));
    }

    // --- saving never damages the catalogue ---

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

    // What interrupted saves leave is removed by the next save that succeeds,
    // however much of it there is; copies a user made stay.
    void saveRemovesLeftovers()
    {
        writeFile("Anime.ini", manyRecords(3));
        writeFile("Backup.txt", "the backup before");
        QStringList leftovers{"Backup.txt.previous", "Anime.ini.QwErTy", "Backup.txt.aBcDeF",
                              "Anime.ini.recovery.XyZabc"};
        for (int i = 1; i < 100; ++i)
            leftovers << QStringLiteral("Backup.txt.previous%1").arg(i);
        const QStringList mine{"Anime.ini.backup", "Backup.txt.Before", "Backup.txt.OLDONE",
                               "Anime.ini.damaged-20031224-120000"};
        for (const QString& name : leftovers + mine)
            writeFile(name, "left over");

        auto s = sampleCatalogue();
        ScriptedScreen screen;
        SaveDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList{"endProgram"});
        QCOMPARE(readFile("Anime.ini"), sampleCatalogueBytes());
        QCOMPARE(readFile("Backup.txt"), manyRecords(3));
        QStringList expected =
            mine + QStringList{"Anime.ini", "Backup.txt", "Anime.ini.recovery.XyZabc"};
        expected.sort();
        QCOMPARE(dirEntries(), expected);

        // The recovery file's own leftovers go with its next write.
        CatalogueWriter writer;
        QCOMPARE(WriteRecoveryFile(m_here, "0\r\n", writer), RecoveryWrite::Written);
        expected.replace(expected.indexOf("Anime.ini.recovery.XyZabc"), "Anime.ini.recovery");
        expected.sort();
        QCOMPARE(dirEntries(), expected);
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

    // --- characters ---

    void gbkCharactersKeepTheirBytes()
    {
        QCOMPARE(Catalogue::encodeText(QStringLiteral("★")), QByteArray("\xA1\xEF"));
        QCOMPARE(Catalogue::encodeText(QStringLiteral("☆")), QByteArray("\xA1\xEE"));
        QCOMPARE(Catalogue::encodeText(QStringLiteral("€")), QByteArray("\x80"));
        // Every character of GB2312 (symbols and hanzi) writes its GBK bytes.
        QStringDecoder toUnicode("GBK", QStringDecoder::Flag::Stateless);
        int checked = 0;
        for (int hi = 0xA1; hi <= 0xF7; ++hi) {
            for (int lo = 0xA1; lo <= 0xFE; ++lo) {
                const char pair[2] = {char(hi), char(lo)};
                toUnicode.resetState();
                const QString ch = toUnicode.decode(QByteArrayView(pair, 2));
                if (toUnicode.hasError() || ch.size() != 1 || ch.at(0).unicode() >= 0xE000)
                    continue; // unassigned, or private use
                QCOMPARE(Catalogue::encodeText(ch), QByteArray(pair, 2));
                QCOMPARE(Catalogue::decodeText(QByteArrayView(pair, 2)), ch);
                ++checked;
            }
        }
        QVERIFY(checked > 7000);
    }

    void charactersBeyondGbkRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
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
        s->at(Field::Synopsis, 1) = Cell(text + "\r\n" + text);
        ScriptedScreen saver;
        SaveDatabase(here(*s), saver);
        QVERIFY(readFile("Anime.ini").contains(",\"" + bytes + "\","));
        auto back = State::create();
        ScriptedScreen loader;
        LoadDatabase(here(*back), loader);
        QCOMPARE(loader.log, HandOver);
        QCOMPARE(back->at(Field::Title, 1).text(), text);
        QCOMPARE(back->at(Field::Synopsis, 1).text(), text + "\r\n" + text);
    }

    // --- hostile files end in bounded time and memory ---

    void oversizedFileNotRead()
    {
        {
            QFile f(p("Anime.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("\"2003-12-24\"\r\n") > 0);
            QVERIFY(f.resize(Catalogue::MaxFileSize + 1)); // sparse: no disk used
        }
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::No;
        LoadDatabase(here(*s), screen);
        QCOMPARE(screen.log, QStringList({"message:数据文件异常", "endProgram"}));
        QCOMPARE(QFileInfo(p("Anime.ini")).size(), Catalogue::MaxFileSize + 1);
    }

    void notARegularFile()
    {
        QVERIFY(QDir(m_here).mkdir("Anime.ini"));
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers << Answer::Yes;
        LoadDatabase(here(*s), screen);
        // Nothing to keep a copy of, so nothing is replaced.
        QCOMPARE(screen.boxes.size(), 2);
        QCOMPARE(screen.boxes[1].text, Text::KeepCopyFailText);
        QCOMPARE(screen.log.last(), QStringLiteral("endProgram"));
        QVERIFY(QFileInfo(p("Anime.ini")).isDir());
    }

    void hostileContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ParseResult>("result");
        QTest::addColumn<int>("recCount");
        const QByteArray header = "\"2003-12-24\"\r\n";
        QTest::newRow("text never closed")
            << header + "1,\"" + QByteArray(4 << 20, 'x') << ParseResult::Damaged << 0;
        QTest::newRow("a million empty lines after the header")
            << header + QByteArray(1 << 20, '\n') << ParseResult::Damaged << 0;
        QByteArray lines = header + recordLine(1, "t");
        lines += QByteArray(2 << 20, '\r');
        QTest::newRow("two million empty lines after a record")
            << lines << ParseResult::Loaded << 1;
        QTest::newRow("commas after the header")
            << header + QByteArray(8 << 20, ',') << ParseResult::Loaded << 5000;
        QTest::newRow("empty lines, then a stray field")
            << header + QByteArray(1 << 20, '\n') + "x" << ParseResult::Loaded << 5000;
    }

    void hostileContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ParseResult, result);
        QFETCH(int, recCount);
        writeFile("Anime.ini", bytes);
        auto s = State::create();
        ScriptedScreen screen;
        if (result == ParseResult::Damaged)
            screen.answers << Answer::No;
        LoadDatabase(here(*s), screen);
        QCOMPARE(s->RecCount, recCount);
        if (result == ParseResult::Damaged) {
            QCOMPARE(screen.log, QStringList({"message:数据文件异常", "endProgram"}));
        } else {
            const bool told = recCount == State::MaxRecords;
            QCOMPARE(screen.log,
                     (told ? QStringList{"message:记录过多"} : QStringList()) + HandOver);
        }
        QCOMPARE(readFile("Anime.ini"), bytes);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueFile)
#include "tst_catalogue_file.moc"
