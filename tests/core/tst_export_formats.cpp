/*
 * Checks the exact output of the CSV, JSON and HTML formatters on small catalogues built in memory
 * with put. The CSV checks cover the UTF-8 byte-order mark, GB18030, quoting, hand-edited values
 * written as they stand, and the apostrophe that stops a spreadsheet from running a value as a
 * formula. The JSON checks parse the output back and check every object's keys and values. The
 * HTML checks cover escaping of every text field and the shelf list: one section per location,
 * with footer and totals figures compared against CountStats. The helpers headings, footerDiscs
 * and totalsRows pull those parts out of the page with regular expressions.
 */
#include "code_page_reference.h"
#include "export_formats.h"
#include "scripted_screen.h"
#include "statistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest/QTest>

// Lets Cell be used as a QTest data column.
Q_DECLARE_METATYPE(Cell)

namespace {

void put(State& s, const QList<Cell>& fields)
{
    // RecCount is raised first, so the first record goes in slot 1, and each record's Id equals
    // its slot.
    const int slot = ++s.RecCount;
    s.at(Field::Id, slot) = Cell(slot);
    // Fields 1 to 9 come from the list in order; value() gives a default Cell for any position the
    // list lacks.
    for (int f = 1; f <= 9; ++f)
        s.at(f, slot) = fields.value(f - 1);
}

Cell t(const char* text)
{
    return Cell(QString::fromUtf8(text));
}

// Two records in slot order: the second has a location, a two-line synopsis.
std::unique_ptr<State> twoRecords()
{
    auto s = State::create();
    // Order of the fields: title, media, discs, genre, rating, location, synopsis, disc number,
    // waiting, the same as the CSV header.
    put(*s, {t("示例片名乙"), t(""), Cell(0), t(""), t(""), t(""), t(""), t(""), Cell(1)});
    put(*s, {t("示例片名甲"), t("DVD-9"), Cell(3), t("冒险"), t("★★★★"), t("A-1"),
             t("第一行\r\n第二行"), t("A-07"), Cell(0)});
    return s;
}

// CRLF ends every line. The synopsis holding CRLF is quoted, and empty fields stay empty between
// commas.
const char TwoRecordsCsv[] = "片名,载体,碟数,类型,等级,位置,简介,碟号,等待\r\n"
                             "示例片名乙,,0,,,,,,1\r\n"
                             "示例片名甲,DVD-9,3,冒险,★★★★,A-1,\"第一行\r\n第二行\",A-07,0\r\n";

// The text of every <section>'s heading, in page order.
QStringList headings(const QString& html)
{
    QStringList out;
    // The lazy match captures each heading on its own; static compiles the pattern once.
    static const QRegularExpression re(QStringLiteral("<h2>(.*?)</h2>"));
    for (const auto& m : re.globalMatch(html))
        out << m.captured(1);
    return out;
}

// The disc figure in the footer of each location's section, in page order.
QStringList footerDiscs(const QString& html)
{
    QStringList out;
    static const QRegularExpression re(
        QStringLiteral("<tfoot><tr><td[^>]*>[^<]*</td><td class=\"n\">([^<]*)</td>"));
    // Searching stops at the 合计 heading, so the totals table is not taken for a location's footer.
    for (const auto& m : re.globalMatch(html.left(html.indexOf(QStringLiteral("<h2>合计</h2>")))))
        out << m.captured(1);
    return out;
}

// The rows of the totals table: "place|records|discs", the whole last.
QStringList totalsRows(const QString& html)
{
    QStringList out;
    static const QRegularExpression re(
        QStringLiteral("<tr><td>([^<]*)</td><td class=\"n\">([^<]*)</td><td "
                       "class=\"n\">([^<]*)</td></tr>"));
    // Only the part of the page from the 合计 heading on is searched.
    for (const auto& m : re.globalMatch(html.mid(html.indexOf(QStringLiteral("<h2>合计</h2>")))))
        out << m.captured(1) + u'|' + m.captured(2) + u'|' + m.captured(3);
    return out;
}

} // namespace

class TestExportFormats : public QObject
{
    Q_OBJECT

private slots:
    void csvUtf8WithBom()
    {
        const QByteArray bytes = Export::ToCsv(*twoRecords(), Csv::Encoding::Utf8);
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + QByteArray(TwoRecordsCsv));
    }

    void csvGb18030()
    {
        const QByteArray bytes = Export::ToCsv(*twoRecords(), Csv::Encoding::Gb18030);
        // The GB18030 output has no byte-order mark and matches the reference encoding of the same
        // text.
        QCOMPARE(bytes, ReferenceGbk(QString::fromUtf8(TwoRecordsCsv)));
    }

    void csvOfEmptyCatalogueIsTheHeader()
    {
        auto s = State::create();
        // An empty catalogue still gets the byte-order mark and the header line.
        QCOMPARE(Export::ToCsv(*s, Csv::Encoding::Utf8),
                 QByteArray("\xEF\xBB\xBF片名,载体,碟数,类型,等级,位置,简介,碟号,等待\r\n"));
    }

    // What only a hand-edited file holds is exported as it stands.
    void csvKeepsHandEditedValues()
    {
        auto s = State::create();
        // An empty Cell comes out empty, 2.5 as "2.5", the numbers 7 and 12 as their digits, and
        // the title is quoted with its quotes doubled because it holds a comma and quotes.
        put(*s, {t("a,\"b\""), Cell(), Cell(2.5), Cell(7), t(""), t("E"), t(""), Cell(12), Cell()});
        QCOMPARE(Export::ToCsv(*s, Csv::Encoding::Utf8).mid(3).split('\n').value(1),
                 QByteArray("\"a,\"\"b\"\"\",,2.5,7,,E,,12,\r"));
    }

    // A value a spreadsheet would run as a formula is written as text.
    void csvKeepsFormulasFromRunning_data()
    {
        QTest::addColumn<Cell>("value");
        QTest::addColumn<QByteArray>("cell");
        const auto text = [](const char* v) { return Cell(QString::fromUtf8(v)); };
        // The rule these rows check: a value starting with =, +, -, @, a tab or a CR gets an
        // apostrophe first. If a run of apostrophes comes before such a character, one more is
        // added, so "''+x" becomes "'''+x". Anything else is written as it stands.
        QTest::newRow("=") << text("=1+1") << QByteArray("'=1+1");
        QTest::newRow("command") << text("=cmd|' /C calc'!A0") << QByteArray("'=cmd|' /C calc'!A0");
        // The apostrophe goes in first; then the quotes are doubled and the whole field quoted.
        QTest::newRow("hyperlink, quoted")
            << text("=HYPERLINK(\"http://x\",\"y\")")
            << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
        QTest::newRow("+") << text("+1") << QByteArray("'+1");
        QTest::newRow("-") << text("-2+3") << QByteArray("'-2+3");
        // A negative number gets the apostrophe too.
        QTest::newRow("a number below 0") << Cell(-1) << QByteArray("'-1");
        QTest::newRow("@") << text("@SUM(A1)") << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << text("\tx") << QByteArray("'\tx");
        // A value with a CR is quoted as well as guarded.
        QTest::newRow("CR, quoted") << text("\rx") << QByteArray("\"'\rx\"");
        QTest::newRow("the user's own apostrophe before =") << text("'=x") << QByteArray("''=x");
        QTest::newRow("apostrophes before +") << text("''+x") << QByteArray("'''+x");
        QTest::newRow("an apostrophe before text stays as it is") << text("'x") << QByteArray("'x");
        QTest::newRow("an apostrophe alone") << text("'") << QByteArray("'");
        QTest::newRow("= further in") << text("a=b") << QByteArray("a=b");
        // The guard looks only at the first character, so a leading space leaves the = alone.
        QTest::newRow("a space first") << text(" =x") << QByteArray(" =x");
    }
    void csvKeepsFormulasFromRunning()
    {
        QFETCH(Cell, value);
        QFETCH(QByteArray, cell);
        // The same value in every column.
        auto s = State::create();
        // The value goes in all nine columns, the numeric ones included.
        put(*s, QList<Cell>(9, value));
        QByteArray expected = "\xEF\xBB\xBF片名,载体,碟数,类型,等级,位置,简介,碟号,等待\r\n" + cell;
        for (int c = 1; c < 9; ++c)
            expected += ',' + cell;
        QCOMPARE(Export::ToCsv(*s, Csv::Encoding::Utf8), expected + "\r\n");
    }

    void jsonParsesBack()
    {
        auto s = twoRecords();
        // A third record with characters that need escaping, a fraction of a disc, a numeric disc
        // number and a waiting value of 2.
        put(*s,
            {t("<&\"'>"), t("MPEG"), Cell(2.5), t(""), t("☆"), t(""), t("x"), Cell(12), Cell(2)});
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(Export::ToJson(*s), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray a = doc.array();
        QCOMPARE(a.size(), 3);
        // keys() returns the keys sorted, so the expected list is sorted before comparing; every
        // object must have exactly this set.
        QStringList keys = Export::JsonKeys();
        keys.sort();
        for (const auto& v : a)
            QCOMPARE(v.toObject().keys(), keys);

        const QJsonObject second = a[1].toObject();
        QCOMPARE(second[u"title"].toString(), QStringLiteral("示例片名甲"));
        QCOMPARE(second[u"media"].toString(), QStringLiteral("DVD-9"));
        // The disc count stays a JSON number.
        QCOMPARE(second[u"discs"].toDouble(), 3.0);
        QCOMPARE(second[u"genre"].toString(), QStringLiteral("冒险"));
        QCOMPARE(second[u"rating"].toString(), QStringLiteral("★★★★"));
        QCOMPARE(second[u"location"].toString(), QStringLiteral("A-1"));
        QCOMPARE(second[u"synopsis"].toString(), QStringLiteral("第一行\r\n第二行"));
        QCOMPARE(second[u"discNumber"].toString(), QStringLiteral("A-07"));
        QCOMPARE(second[u"waiting"].toBool(), false);
        QCOMPARE(a[0].toObject()[u"waiting"].toBool(), true);

        const QJsonObject third = a[2].toObject();
        QCOMPARE(third[u"title"].toString(), QStringLiteral("<&\"'>"));
        QCOMPARE(third[u"discs"].toDouble(), 2.5);
        // A disc number stored as a number is exported as a string.
        QCOMPARE(third[u"discNumber"].toString(), QStringLiteral("12"));
        // Waiting is a flag of 1; any other number is not waiting.
        QCOMPARE(third[u"waiting"].toBool(), false);

        auto empty = State::create();
        // No records give an empty array.
        QCOMPARE(QJsonDocument::fromJson(Export::ToJson(*empty)).array().size(), 0);
    }

    void htmlEscapesEveryText_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("title") << int(Field::Title);
        QTest::newRow("genre") << int(Field::Genre);
        QTest::newRow("disc number") << int(Field::DiscNo);
        QTest::newRow("media") << int(Field::Media);
        QTest::newRow("location") << int(Field::Location);
    }
    void htmlEscapesEveryText()
    {
        QFETCH(int, field);
        auto s = twoRecords();
        const QString nasty = QStringLiteral("<script>alert(1)</script>&amp;\"q\" 'a'");
        // One field of record 2 gets the hostile text in turn.
        s->at(field, 2) = Cell(nasty);
        // The file name shown in the page is escaped as well.
        const QString html = QString::fromUtf8(Export::ToHtml(*s, QStringLiteral("<x>&.ini")));
        QVERIFY(!html.contains(QStringLiteral("<script")));
        QVERIFY(!html.contains(QStringLiteral("<x>")));
        QVERIFY(html.contains(QStringLiteral("&lt;x&gt;&amp;.ini")));
        // Each of < > & " ' is escaped, and the "&amp;" already in the text is escaped again to
        // "&amp;amp;".
        QVERIFY2(html.contains(QStringLiteral(
                     "&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;&quot;q&quot; &#39;a&#39;")),
                 qPrintable(html));
    }

    // Self-contained, one section per location in the file's group order, the
    // find window's figures for the shelves and the whole.
    void htmlShelfList()
    {
        auto s = State::create();
        const Cell none;
        // Locations in slot order: B, none, A-1, C, A-1, Z. The headings expected below put A-1, B
        // and C first, then 未定位置 for the record without a location, then Z under 其他位置.
        put(*s, {t("b1"), t("DVD-5"), Cell(4), t(""), t(""), t("B"), t(""), t("1"), Cell(1)});
        put(*s, {t("x1"), t("DVD-5"), Cell(5), t(""), t(""), t(""), t(""), t("2"), Cell(0)});
        put(*s, {t("a1"), t("MPEG"), Cell(2.5), t(""), t(""), t("A-1"), t(""), t("3"), Cell(0)});
        put(*s, {t("c1"), t("MPEG"), Cell(7), t(""), t(""), t("C"), t(""), t("4"), Cell(0)});
        put(*s, {t("a2"), t("MPEG"), Cell(1), t(""), t(""), t("A-1"), t(""), t("5"), Cell(0)});
        put(*s, {t("z1"), t("MPEG"), Cell(9), t(""), t(""), t("Z"), t(""), t("6"), Cell(0)});
        const QString html = QString::fromUtf8(Export::ToHtml(*s, QStringLiteral("Anime.ini")));

        QCOMPARE(headings(html),
                 QStringList({QStringLiteral("位置 A-1"), QStringLiteral("位置 B"),
                              QStringLiteral("位置 C"), QStringLiteral("未定位置"),
                              QStringLiteral("其他位置 Z"), QStringLiteral("合计")}));
        // Rows in slot order within a location.
        QVERIFY(html.indexOf(QStringLiteral("<td>a1</td>")) <
                html.indexOf(QStringLiteral("<td>a2</td>")));
        // b1's row: disc number, title, media, discs, two empty cells for its empty fields, and 等待
        // because its waiting value is 1.
        QVERIFY(html.contains(
            QStringLiteral("<tr><td class=\"s\">1</td><td>b1</td><td class=\"s\">DVD-5</td><td "
                           "class=\"n s\">4</td><td class=\"s\"></td><td class=\"s\"></td><td "
                           "class=\"s\">等待</td></tr>")));

        ScriptedScreen screen;
        // CountStats fills screen.stats with the find window's figures.
        CountStats(*s, screen);
        // A-1 counts 2.5 discs as 2, as the find window does.
        QCOMPARE(screen.stats[5], QStringLiteral("3"));
        // The footers of A-1, B and C must equal the matching stats entries; the unplaced record's
        // 5 and Z's 9 are given outright.
        QCOMPARE(footerDiscs(html), QStringList({screen.stats[5], screen.stats[7], screen.stats[8],
                                                 QStringLiteral("5"), QStringLiteral("9")}));
        // Every place holds a row of the totals, records beside discs, and the
        // rows add up to the whole.
        QCOMPARE(totalsRows(html),
                 QStringList({"A-1|2|3", "A-2|0|0", "B|1|4", "C|1|7", "D|0|0", "未定位置|1|5",
                              "Z|1|9", "全部|6|" + screen.stats[1]}));

        // Nothing outside the page, and the print rules.
        for (const char* outside : {"src=", "href=", "url(", "@import", "<script", "<link"})
            QVERIFY2(!html.contains(QLatin1String(outside)), outside);
        // Each section after the first starts a new printed page, and a table's header is repeated
        // on every page it runs onto.
        QVERIFY(html.contains(QStringLiteral("section + section { break-before: page; }")));
        QVERIFY(html.contains(QStringLiteral("thead { display: table-header-group; }")));
        QVERIFY(html.contains(QStringLiteral("@page { size: A4;")));
        // Only the title may wrap (the row above shows which cells are short).
        QVERIFY(html.contains(QStringLiteral("td.s, th.s { white-space: nowrap;")));
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    }
};

QTEST_GUILESS_MAIN(TestExportFormats)
#include "tst_export_formats.moc"
