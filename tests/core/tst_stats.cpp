/*
 * Checks the figures CountStats writes into a ScriptedScreen's stats list, and the percentage text
 * ShareText makes from a DVD disc count and a total. Each test builds a State from records with
 * StateWith, runs CountStats once and reads the figures back. The cases cover how the share text
 * is cut, which media count as DVD, deleted slots, collections without discs, the largest
 * collection and disc counts past the 64-bit range.
 */
#include "scripted_screen.h"
#include "statistics.h"
#include "tst_views_fixture.h"

#include <QtTest/QTest>

namespace {

// Records of at most 99 discs each that add up to the given sums.
void AddDiscs(QList<Rec>& recs, const QString& media, long long discs)
{
    // A count of 0 adds no record at all; 150 becomes one record of 99 and one of 51, so the discs
    // add back to the count exactly.
    for (; discs > 0; discs -= 99)
        recs.append({.title = media, .media = media, .discs = int(std::min(discs, 99LL))});
}

QStringList Figures(const ScriptedScreen& screen)
{
    // Entry 0 is left out, so Figures()[0] is stats[1], the total, and Figures()[3] is stats[4],
    // the share text.
    return QStringList(std::begin(screen.stats) + 1, std::end(screen.stats));
}

} // namespace

class TestStats : public QObject
{
    Q_OBJECT

private slots:
    void share_data();
    void share();
    void figures();
    void emptyCollection_data();
    void emptyCollection();
    void largestCollection();
    void handEditedHugeCounts();
};

void TestStats::share_data()
{
    QTest::addColumn<int>("dvd");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");

    // The rows expect at most four significant digits and three decimals, with the rest dropped
    // rather than rounded, and no floating-point noise in the text.
    QTest::newRow("0 of 12") << 0 << 12 << "0%";
    QTest::newRow("1 of 3") << 1 << 3 << "33.33%";
    QTest::newRow("2 of 3") << 2 << 3 << "66.66%"; // cut, not rounded
    QTest::newRow("1 of 7") << 1 << 7 << "14.28%";
    QTest::newRow("1 of 8") << 1 << 8 << "12.5%";
    QTest::newRow("7 of 100") << 7 << 100 << "7%";    // 7.000000000000001
    QTest::newRow("29 of 100") << 29 << 100 << "29%"; // 28.999999999999996
    QTest::newRow("1 of 1000") << 1 << 1000 << "0.1%";
    QTest::newRow("12 of 12") << 12 << 12 << "100%";
    QTest::newRow("1 of 300") << 1 << 300 << "0.333%";
    QTest::newRow("1 of 18") << 1 << 18 << "5.555%";
    QTest::newRow("1 of 3000") << 1 << 3000 << "0.033%";
}

void TestStats::share()
{
    QFETCH(int, dvd);
    QFETCH(int, total);
    QFETCH(QString, text);

    // The share is checked once directly, then again as CountStats writes it for records built to
    // the same counts.
    QCOMPARE(ShareText(dvd, total), text);

    QList<Rec> recs;
    AddDiscs(recs, "DVD-5", dvd);
    AddDiscs(recs, "MPEG", total - dvd);
    auto s = StateWith(recs);
    ScriptedScreen screen;
    CountStats(*s, screen);
    // stats[1] is the disc total over all media and stats[2] the discs on DVD media.
    QCOMPARE(screen.stats[1], QString::number(total));
    QCOMPARE(screen.stats[2], QString::number(dvd));
    QCOMPARE(screen.stats[4], text);
}

void TestStats::figures()
{
    auto s = StateWith({
        {"a", "DVD-5", 3, "", "★★★★", "A-1", "", "", 1},
        {"b", "DVD-9", 5, "", "★★★", "A-2"},
        {"c", "DVD+R", 7, "", "★★", "B"},            // begins with DVD: counts
        {"d", "dvd-5", 11, "", "★", "C", "", "", 1}, // lower case: not DVD
        {"e", "MPEG", 13, "", "☆", "D"},
        {"f", "MUSIC", 17, "", "", ""},       // no location, no rating
        {"g", "CDROM", 19, "", "★★★★★", "Z"}, // neither is one of the five
        {"h", "DVD-5", 0, "", "★", "A-1", "", "", 1},
        {"i", "DV", 23, "", "★★★★", "B"},
    });
    // Leftovers of a deleted record count nowhere.
    PutRecord(*s, 10, {"x", "DVD-5", 50, "", "★", "A-1", "", "", 1});
    // An Id of 0 marks slot 10 as deleted while its other cells, the 50 discs included, stay in
    // the table.
    s->at(Field::Id, 10) = Cell(0);
    ScriptedScreen screen;
    CountStats(*s, screen);

    // 98 discs in all; the DVD figure 15 is 3 + 5 + 7 + 0 from a, b, c and h, with d's lower-case
    // media left out.
    const long long total = 3 + 5 + 7 + 11 + 13 + 17 + 19 + 0 + 23;
    QCOMPARE(Figures(screen),
             QStringList({QString::number(total), "15", "14", ShareText(15, total), "3", "5", "30",
                          "11", "13", "26", "5", "7", "11", "13"}));
    QCOMPARE(screen.stats[4], "15.30%"); // 15.306...: the cut keeps the inner zero
}

void TestStats::emptyCollection_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("no records") << 0;
    QTest::newRow("records without discs") << 4;
}

void TestStats::emptyCollection()
{
    QFETCH(int, records);

    QList<Rec> recs;
    for (int i = 0; i < records; ++i)
        recs.append({"t", "DVD-9", 0, "", "★", "B", "", "", 1});
    auto s = StateWith(recs);
    ScriptedScreen screen;
    CountStats(*s, screen);
    // With a total of 0 every figure is 0 and the share still reads 0%.
    QStringList zeros(14, QStringLiteral("0"));
    zeros[3] = "0%";
    QCOMPARE(Figures(screen), zeros);
}

void TestStats::largestCollection()
{
    // MaxRecords records of 99 discs each give 5000 × 99 = 495000.
    QList<Rec> recs(State::MaxRecords, {"t", "DVD-9", 99, "", "★★", "C", "", "", 1});
    auto s = StateWith(recs);
    ScriptedScreen screen;
    CountStats(*s, screen);
    QCOMPARE(Figures(screen), QStringList({"495000", "495000", "495000", "100%", "0", "0", "0",
                                           "495000", "0", "0", "0", "495000", "0", "0"}));
}

void TestStats::handEditedHugeCounts()
{
    // Three counts near the 64-bit limit: every sum they reach passes it.
    auto s = StateWith(QList<Rec>(3, {"t", "DVD-9", 0, "", "★★", "C", "", "", 1}));
    for (int slot = 1; slot <= 3; ++slot)
        s->at(Field::Discs, slot) = Cell(9000000000000000000.0);
    ScriptedScreen screen;
    CountStats(*s, screen);
    const QString sum = QStringLiteral("27000000000000000000");
    QCOMPARE(Figures(screen), QStringList({sum, sum, sum, "100%", "0", "0", "0", sum, "0", "0", "0",
                                           sum, "0", "0"}));
}

QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
