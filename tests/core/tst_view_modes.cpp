/*
 * Checks the view builders that fill ListIndex and ListCount from the record table, and the two
 * match helpers behind the title and text searches. Each test builds a State with the fixture
 * helpers and sets ViewMode, FindMsgValue or FindDiscValue. It then runs RunViewBuilder,
 * FindTitle, FindText, FilterD, MatchTitle or MatchText, and reads the outcome back through Listed
 * or FindMatch. The data rows number the modes 1 to 9: four location filters, all records, title
 * search, text search, disc count equal and disc count greater.
 */
#include "tst_views_fixture.h"
#include "view_modes.h"

#include <QtTest/QTest>

namespace {

// Slots 1-4 with locations "A-2", "B", "A-1", "".
std::unique_ptr<State> FourLocations()
{
    return StateWith({{.title = "Nadia", .rating = "★★", .location = "A-2"},
                      {.title = "Lain", .rating = "★", .location = "B"},
                      {.title = "Akira", .rating = "★★★", .location = "A-1"},
                      {.title = "Totoro", .rating = "★", .location = ""}});
}

// Six records in slots 1 to 6 with RecCount 6: a lower-case location "a-1", a location no filter
// takes ("Z"), an all-empty record in slot 4, single quotes in slot 3's synopsis, and disc counts
// 0, 4, 99, 1, 2 and 3. The rows are positional: title, media, discs, genre, rating, location,
// synopsis, disc number and, where given, waiting.
std::unique_ptr<State> Mixed()
{
    auto s = StateWith({
        {"Planetes", "DVD-9", 0, "SF", "★★★", "a-1", "Debris collectors in orbit.", "P-01"},
        {"攻壳机动队", "DVD-5", 4, "科幻", "★★★★", "A-2", "公安九课的故事", "G-07", 1},
        {"Cowboy Bebop", "MPEG", 99, "Action", "★", "B", "He said 'see you' and left.", "12"},
        {"Haibane", "", 1, "", "", "", "", ""},
        {"Abenobashi", "CDROM", 2, "Comedy", "☆", "Z", "Shopping street", "", 1},
        {"ab", "MUSIC", 3, "OST", "★★", "D", "soundtrack", ""},
    });
    // A deleted record's leftovers in a free slot: it matches much, lists never.
    PutRecord(*s, 7, {"Planetes stale", "DVD-5", 5, "SF", "★", "A-1", "see you", ""});
    // PutRecord stamps the slot number into Field::Id, and putting 0 back makes slot 7 free while
    // RecCount stays 6. Every builder must then skip it, even though its title holds "Planetes",
    // its media "DVD", its location "A-1" and its synopsis "see you".
    s->at(Field::Id, 7) = Cell(0);
    return s;
}

} // namespace

class TestViewModes : public QObject
{
    Q_OBJECT

private slots:
    void builders_data();
    void builders();
    void emptyCatalogue();
    void fullCatalogueReachesLastSlot();
    void findMatchEndsAtLastSlot();
    void matchTitle_data();
    void matchTitle();
    void matchTextExaminesSixFields_data();
    void matchTextExaminesSixFields();
    void numbersAreSearchedAsText();
};

// Each row names a catalogue, a mode, the search text, the disc value and the ids Listed must
// return, in slot order.
void TestViewModes::builders_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QList<int>>("ids");

    using L = QList<int>;
    // Mode 1 lists slots 1 and 3 ("A-2" and "A-1"); no location here suits the C or D filters, so
    // both lists are empty.
    QTest::newRow("four A") << "four" << 1 << ""
                            << "" << L{1, 3};
    QTest::newRow("four B") << "four" << 2 << ""
                            << "" << L{2};
    QTest::newRow("four C") << "four" << 3 << ""
                            << "" << L{};
    QTest::newRow("four D") << "four" << 4 << ""
                            << "" << L{};
    QTest::newRow("four all") << "four" << 5 << ""
                              << "" << L{1, 2, 3, 4};

    // "a-1" (lower case), "Z" and "" belong to no location filter.
    QTest::newRow("A") << "mixed" << 1 << ""
                       << "" << L{2};
    QTest::newRow("B") << "mixed" << 2 << ""
                       << "" << L{3};
    QTest::newRow("C") << "mixed" << 3 << ""
                       << "" << L{};
    QTest::newRow("D") << "mixed" << 4 << ""
                       << "" << L{6};
    QTest::newRow("all") << "mixed" << 5 << ""
                         << "" << L{1, 2, 3, 4, 5, 6};

    // Mode 6 looks for the text anywhere in the title, case-sensitively. "ab" finds only slot 6,
    // not "Abenobashi"; "Ab" finds only slot 5; "AB" finds nothing. An empty text or one longer
    // than the title never matches.
    QTest::newRow("title whole") << "mixed" << 6 << "Planetes"
                                 << "" << L{1};
    QTest::newRow("title start") << "mixed" << 6 << "Plan"
                                 << "" << L{1};
    QTest::newRow("title middle") << "mixed" << 6 << "lane"
                                  << "" << L{1};
    QTest::newRow("title end") << "mixed" << 6 << "etes"
                               << "" << L{1};
    QTest::newRow("title longer") << "mixed" << 6 << "Planetes!"
                                  << "" << L{};
    QTest::newRow("title case ab") << "mixed" << 6 << "ab"
                                   << "" << L{6};
    QTest::newRow("title case Ab") << "mixed" << 6 << "Ab"
                                   << "" << L{5};
    QTest::newRow("title case AB") << "mixed" << 6 << "AB"
                                   << "" << L{};
    QTest::newRow("title chinese") << "mixed" << 6 << "机动"
                                   << "" << L{2};
    QTest::newRow("title chinese whole") << "mixed" << 6 << "攻壳机动队"
                                         << "" << L{2};
    QTest::newRow("title empty") << "mixed" << 6 << ""
                                 << "" << L{};
    QTest::newRow("title ignores synopsis") << "mixed" << 6 << "see you"
                                            << "" << L{};

    // Mode 7 searches title, media, genre, rating, location and synopsis, but not disc number or
    // count. "A" finds slot 2 by "A-2", slot 3 by "Action" and slot 5 by its title, while slot 1's
    // "a-1" does not count. "★" skips slot 5, rated "☆". Quotes match literally, so the
    // double-quoted phrase misses slot 3.
    QTest::newRow("text synopsis") << "mixed" << 7 << "'see you'"
                                   << "" << L{3};
    QTest::newRow("text double quote") << "mixed" << 7 << "\"see you\""
                                       << "" << L{};
    QTest::newRow("text lone quote") << "mixed" << 7 << "\""
                                     << "" << L{};
    QTest::newRow("text media") << "mixed" << 7 << "DVD"
                                << "" << L{1, 2};
    QTest::newRow("text rating") << "mixed" << 7 << "★"
                                 << "" << L{1, 2, 3, 6};
    QTest::newRow("text capital A") << "mixed" << 7 << "A"
                                    << "" << L{2, 3, 5};
    QTest::newRow("text chinese end") << "mixed" << 7 << "故事"
                                      << "" << L{2};
    QTest::newRow("text genre") << "mixed" << 7 << "OST"
                                << "" << L{6};
    QTest::newRow("text not disc number") << "mixed" << 7 << "P-01"
                                          << "" << L{};
    QTest::newRow("text not disc count") << "mixed" << 7 << "99"
                                         << "" << L{};
    QTest::newRow("text empty") << "mixed" << 7 << ""
                                << "" << L{};

    // Mode 8 keeps counts equal to FindDiscValue and mode 9 counts greater. "0" in mode 9 lists
    // all but slot 1; "3" lists slot 2 (4 discs) and slot 3 (99). Slot 7's 5 discs never count,
    // since its Id is 0.
    QTest::newRow("discs = 0") << "mixed" << 8 << ""
                               << "0" << L{1};
    QTest::newRow("discs = 4") << "mixed" << 8 << ""
                               << "4" << L{2};
    QTest::newRow("discs = 99") << "mixed" << 8 << ""
                                << "99" << L{3};
    QTest::newRow("discs > 0") << "mixed" << 9 << ""
                               << "0" << L{2, 3, 4, 5, 6};
    QTest::newRow("discs > 3") << "mixed" << 9 << ""
                               << "3" << L{2, 3};
    QTest::newRow("discs > 99") << "mixed" << 9 << ""
                                << "99" << L{};
}

void TestViewModes::builders()
{
    QFETCH(QString, catalogue);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, disc);
    QFETCH(QList<int>, ids);

    auto s = catalogue == "four" ? FourLocations() : Mixed();
    // With every entry at 4999, the loop below proves the builder zeroes each entry past the new
    // ListCount. For "four A", ListCount becomes 2, so entries 3 up to State::Slots - 1 must read
    // 0.
    s->ListIndex.fill(4999); // what an earlier, longer view left
    s->ListCount = 4999;
    s->ViewMode = View(mode);
    s->FindMsgValue = text;
    s->FindDiscValue = disc;
    RunViewBuilder(*s);

    QCOMPARE(Listed(*s), ids);
    QCOMPARE(s->ListIndex[0], 4999); // element 0 is never written
    for (int k = s->ListCount + 1; k < State::Slots; ++k)
        QVERIFY2(s->ListIndex[k] == 0, qPrintable(QString::number(k)));
}

// An all-zero table must give an empty list in every mode, with entries 1 onwards cleared from the
// preset 3. The search values are "0", the very content of each cell, so the emptiness cannot come
// from a failed match.
void TestViewModes::emptyCatalogue()
{
    auto s = LoadedState();
    s->FindMsgValue = "0";
    s->FindDiscValue = "0";
    for (int mode = 1; mode <= 9; ++mode) {
        s->ListIndex.fill(3);
        s->ListCount = 3;
        s->ViewMode = View(mode);
        RunViewBuilder(*s);
        QCOMPARE(s->ListCount, 0);
        QVERIFY(std::all_of(s->ListIndex.begin() + 1, s->ListIndex.end(),
                            [](int v) { return v == 0; }));
    }
}

// No shorter number's text contains "5000", so the title search finds slot 5000 alone, and the D
// filter lists all 5000 slots with slot 5000 last. The checks assume MaxRecords is 5000.
void TestViewModes::fullCatalogueReachesLastSlot()
{
    auto s = LoadedState();
    for (int slot = 1; slot <= State::MaxRecords; ++slot)
        PutRecord(*s, slot, {.title = QString::number(slot), .location = "D"});
    s->RecCount = State::MaxRecords;
    s->FindMsgValue = "5000";
    FindTitle(*s);
    QCOMPARE(Listed(*s), QList<int>{5000});
    FilterD(*s);
    QCOMPARE(s->ListCount, 5000);
    QCOMPARE(s->ListIndex[5000], 5000);
}

void TestViewModes::findMatchEndsAtLastSlot()
{
    // The step-by-step scan tries every slot, so FindMatch is left with the
    // answer for slot 5000 even when a record near the start matched last.
    auto s = Mixed();
    s->FindMsgValue = "ab";
    FindTitle(*s);
    QCOMPARE(Listed(*s), QList<int>{6});
    QCOMPARE(s->FindMatch, 0);

    // ...and a leftover title in free slot 5000 still sets it.
    s->at(Field::Title, 5000) = Cell(QStringLiteral("drab"));
    FindTitle(*s);
    QCOMPARE(Listed(*s), QList<int>{6});
    QCOMPARE(s->FindMatch, 1);
}

void TestViewModes::matchTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("match");

    const QString smile = QStringLiteral("\U0001F600"); // D83D DE00
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));

    QTest::newRow("equal") << "Lain"
                           << "Lain" << 1;
    QTest::newRow("one character") << "Lain"
                                   << "i" << 1;
    QTest::newRow("other case") << "Lain"
                                << "lain" << 0;
    QTest::newRow("empty text") << "Lain"
                                << "" << 0;
    QTest::newRow("empty title") << ""
                                 << "L" << 0;
    QTest::newRow("no trimming") << "Lain"
                                 << "Lain " << 0;
    QTest::newRow("chinese start") << "十二国记"
                                   << "十二" << 1;
    QTest::newRow("chinese end") << "十二国记"
                                 << "国记" << 1;
    QTest::newRow("pair") << "x" + smile + "y" << smile << 1;
    QTest::newRow("pair at edge") << smile << "\U0001F600" << 1;
    // A lone half never matches half of a pair: characters, not code units.
    QTest::newRow("high half of a pair") << "x" + smile + "y" << high << 0;
    QTest::newRow("low half of a pair") << "x" + smile + "y" << low << 0;
    QTest::newRow("ends in high half") << "x" + smile << "x" + high << 0;
    QTest::newRow("starts with low half") << smile + "y" << low + "y" << 0;
    // A lone half does match itself. In high + smile, the first code unit is followed by another
    // high half, so it stands alone and matches. In smile + low, the third unit follows a complete
    // pair and matches low, also with "z" after it.
    QTest::newRow("lone high") << "x" + high + "y" << high << 1;
    QTest::newRow("lone high before pair") << high + smile << high << 1;
    QTest::newRow("lone low after pair") << smile + low << low << 1;
    QTest::newRow("lone low after pair, longer") << smile + low + "z" << low + "z" << 1;
}

void TestViewModes::matchTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, match);

    auto s = StateWith({{.title = title}});
    s->FindMsgValue = text;
    // Presetting FindMatch to the opposite of the expected value makes the check fail if a helper
    // leaves it unwritten.
    s->FindMatch = 1 - match;
    MatchTitle(*s, 1);
    QCOMPARE(s->FindMatch, match);
    s->FindMatch = 1 - match;
    MatchText(*s, 1); // the other fields are empty
    QCOMPARE(s->FindMatch, match);
}

void TestViewModes::matchTextExaminesSixFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("match");
    for (int f = 1; f <= 10; ++f) {
        const bool examined = f == 1 || f == 2 || f == 4 || f == 5 || f == 6 || f == 7;
        QTest::addRow("field %d", f) << f << int(examined);
    }
}

// Every field starts as a letter or number that cannot contain "needle", and one field then gets
// "..needle..". MatchText must find it only in the fields marked examined, and MatchTitle only in
// Field::Title.
void TestViewModes::matchTextExaminesSixFields()
{
    QFETCH(int, field);
    QFETCH(int, match);

    auto s = StateWith({{"t", "m", 1, "g", "r", "l", "s", "n"}});
    s->at(field, 1) = Cell(QStringLiteral("..needle.."));
    s->FindMsgValue = "needle";
    MatchText(*s, 1);
    QCOMPARE(s->FindMatch, match);
    MatchTitle(*s, 1);
    QCOMPARE(s->FindMatch, int(field == Field::Title));
}

void TestViewModes::numbersAreSearchedAsText()
{
    // A hand-edited file can leave a number where a text belongs.
    auto s = StateWith({{.title = "x"}});
    s->at(Field::Title, 1) = Cell(2046);
    // The title cell holds the number 2046, which is matched through the text "2046": "04" is
    // found in it, and "2046.0" is not.
    s->FindMsgValue = "04";
    FindTitle(*s);
    QCOMPARE(Listed(*s), QList<int>{1});
    s->FindMsgValue = "2046.0";
    FindText(*s);
    QCOMPARE(Listed(*s), QList<int>{});
}

QTEST_GUILESS_MAIN(TestViewModes)
#include "tst_view_modes.moc"
