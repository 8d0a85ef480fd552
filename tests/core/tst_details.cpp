/*
 * Tests the details panel: ShowListDetails and ShowWaitDetails copy the current record of the main
 * or waiting list into a ScriptedScreen's detail labels. Data7Click pages the synopsis across
 * three 32-column lines and advances the SynStart and SynShown counters. Each test builds a State
 * with the fixture helpers and sets the list index, count, row and focus fields by hand. It then
 * calls a show function and compares the labels and counters. The paired _data slots feed rows to
 * the data-driven tests.
 */
#include "details.h"
#include "lists.h"
#include "scripted_screen.h"
#include "tst_views_fixture.h"

#include <QtTest/QTest>

namespace {

// Returns synopsis line `line` (0 to 2), counting the labels on from Data7_0.
QString Line(const ScriptedScreen& screen, int line)
{
    return screen.details[int(DetailLabel::Data7_0) + line];
}

// One record in slot 1 as the main list's current record, main list active.
std::unique_ptr<State> OneRecord(const Rec& r)
{
    auto s = StateWith({r});
    // ListIndex is used from 1, so list row 1 maps to record slot 1.
    s->ListIndex[1] = 1;
    s->ListCount = 1;
    s->ListRow = 1;
    s->FocusList = ActiveList::Main;
    return s;
}

// Exactly one full synopsis line of single-column characters.
const QString half32 = QString(32, u'x');
// A character the width table counts as two columns.
const QString wide(u'中');

} // namespace

class TestDetails : public QObject
{
    Q_OBJECT

private slots:
    void showsRecord();
    void noRecordBlanksPanel_data();
    void noRecordBlanksPanel();
    void waitingListRecord();
    void pager_data();
    void pager();
    void columns_data();
    void columns();
    void clickPagesActiveList_data();
    void clickPagesActiveList();
    void showingAgainRestarts();
};

void TestDetails::showsRecord()
{
    auto s = OneRecord({"攻壳机动队", "DVD-9", 4, "科幻", "★★★★", "A-2", "公安九课", "G-07"});
    ScriptedScreen screen;
    // Starting the counters at 50 shows that ShowListDetails resets them rather than continuing
    // from them.
    s->SynStart = s->SynShown = 50;
    ShowListDetails(*s, screen);
    // Copies every label in panel order so the whole panel is compared at once.
    const QStringList shown(std::begin(screen.details), std::end(screen.details));
    QCOMPARE(shown, QStringList({"《攻壳机动队》", "DVD-9", "4", "科幻", "★★★★", "A-2", "公安九课",
                                 "", "", "G-07"}));
    QCOMPARE(s->SynStart, 7); // 4 characters, then one position past the end per line

    // An empty title is still wrapped in the book-title marks, as the next checks show.
    s->at(Field::Title, 1) = Cell(QString());
    s->at(Field::Discs, 1) = Cell(); // an unset cell shows nothing
    ShowListDetails(*s, screen);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "《》");
    QCOMPARE(screen.details[int(DetailLabel::Data3)], "");
}

void TestDetails::noRecordBlanksPanel_data()
{
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("slot");

    QTest::newRow("no current row") << 0 << 1;
    QTest::newRow("free slot") << 1 << 2;
}

void TestDetails::noRecordBlanksPanel()
{
    QFETCH(int, listRow);
    QFETCH(int, slot);

    auto s = OneRecord({.title = "Lain", .synopsis = "abc"});
    // Slot 2 holds stale text but an Id of 0, so the "free slot" row must blank the panel despite
    // that text.
    PutRecord(*s, 2, {.title = "stale", .synopsis = "stale"});
    s->at(Field::Id, 2) = Cell(0);
    ScriptedScreen screen;
    // Filling every label first proves that each one is cleared, not merely left alone.
    for (QString& d : screen.details)
        d = "old";
    s->ListIndex[1] = slot;
    s->ListRow = listRow;
    // Nothing is shown, so the counters must keep this value.
    s->SynStart = s->SynShown = 9;
    ShowListDetails(*s, screen);
    for (const QString& d : screen.details)
        QCOMPARE(d, QString());
    QCOMPARE(s->SynStart, 9);
    QCOMPARE(s->SynShown, 9);
}

void TestDetails::waitingListRecord()
{
    auto s = StateWith({{.title = "one"}, {.title = "two", .waiting = 1}});
    ScriptedScreen screen;
    // The waiting list has its own index, count and row, separate from the main list's.
    s->WaitIndex[1] = 2;
    s->WaitCount = 1;
    s->WaitRow = 1;
    ShowWaitDetails(*s, screen);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "《two》");
    // Row 0 means no current waiting record, so the title label is blanked.
    s->WaitRow = 0;
    ShowWaitDetails(*s, screen);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "");
}

void TestDetails::pager_data()
{
    QTest::addColumn<QString>("synopsis");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("synStart");

    // 100 characters: three full lines of x, y and z, then "1234" for a second page.
    const QString s100 = half32 + QString(32, u'y') + QString(32, u'z') + "1234";
    const QString crlf = QStringLiteral("\r\n");

    // Each empty line still moves the counter one position, so an empty synopsis ends at 3.
    QTest::newRow("empty") << "" << 0 << QStringList{"", "", ""} << 3;
    QTest::newRow("empty, clicked") << "" << 2 << QStringList{"", "", ""} << 9;
    QTest::newRow("3") << "abc" << 0 << QStringList{"abc", "", ""} << 6;
    QTest::newRow("3, clicked") << "abc" << 1 << QStringList{"abc", "", ""} << 6;
    QTest::newRow("32") << half32 << 0 << QStringList{half32, "", ""} << 34;
    QTest::newRow("33") << half32 + "!" << 0 << QStringList{half32, "!", ""} << 35;
    QTest::newRow("96") << s100.left(96) << 0
                        << QStringList{half32, QString(32, u'y'), QString(32, u'z')} << 96;
    // The whole synopsis fits on the first page, so a click changes neither the lines nor the
    // counter.
    QTest::newRow("96, clicked") << s100.left(96) << 1
                                 << QStringList{half32, QString(32, u'y'), QString(32, u'z')} << 96;
    QTest::newRow("100") << s100 << 0 << QStringList{half32, QString(32, u'y'), QString(32, u'z')}
                         << 96;
    // The second page starts at position 96: 4 characters give 100, and one position for each of
    // the three lines gives 103. A further click leaves this last page in place.
    QTest::newRow("100, clicked") << s100 << 1 << QStringList{"1234", "", ""} << 103;
    QTest::newRow("100, clicked twice") << s100 << 2 << QStringList{"1234", "", ""} << 103;

    // A double-byte character starting at column 31 overshoots to 33;
    // starting at column 30 it ends the line at exactly 32.
    QTest::newRow("31 + double") << half32.left(31) + wide + "z" << 0
                                 << QStringList{half32.left(31) + wide, "z", ""} << 35;
    // Here 31 characters fill 32 columns with no extra position: 31, then "z" reaches 32 plus one
    // gives 33, and the empty line gives 34.
    QTest::newRow("30 + double") << half32.left(30) + wide + "z" << 0
                                 << QStringList{half32.left(30) + wide, "z", ""} << 34;
    // Sixteen two-column characters fill the line exactly: 16, plus one for each empty line, gives
    // 18.
    QTest::newRow("16 double") << QString(16, u'中') << 0 << QStringList{QString(16, u'中'), "", ""}
                               << 18;
    QTest::newRow("17 double") << QString(17, u'中') << 0
                               << QStringList{QString(16, u'中'), "中", ""} << 19;

    // The CR LF pair stays at the end of its line and takes no extra position: 4, then "cd"
    // reaches 6 plus one gives 7, then 8.
    QTest::newRow("CR LF") << "ab" + crlf + "cd" << 0 << QStringList{"ab" + crlf, "cd", ""} << 8;
    // A full line pushes the CR LF pair onto the next line, where it is alone: 32, 34, then "ef"
    // reaches 36 plus one gives 37.
    QTest::newRow("full line, CR LF")
        << half32 + crlf + "ef" << 0 << QStringList{half32, crlf, "ef"} << 37;
    // This row expects a lone CR followed by a double-byte character to end the line after that
    // character.
    QTest::newRow("CR, then double") << "a\r中b" << 0 << QStringList{"a\r中", "b", ""} << 6;
    // A lone LF does not break the line.
    QTest::newRow("LF alone") << "a\nb" << 0 << QStringList{"a\nb", "", ""} << 6;

    // A character outside the BMP is one position, as wide as the code page
    // lacks it: one column.
    const QString smile = QStringLiteral("\U0001F600");
    QTest::newRow("beyond BMP") << smile.repeated(33) << 0
                                << QStringList{smile.repeated(32), smile, ""} << 35;
}

void TestDetails::pager()
{
    QFETCH(QString, synopsis);
    QFETCH(int, clicks);
    QFETCH(QStringList, lines);
    QFETCH(int, synStart);

    // With clicks at 0, only the first page is shown.
    auto s = OneRecord({.title = "t", .synopsis = synopsis});
    ScriptedScreen screen;
    ShowListDetails(*s, screen);
    for (int i = 0; i < clicks; ++i)
        Data7Click(*s, screen);
    QCOMPARE(QStringList({Line(screen, 0), Line(screen, 1), Line(screen, 2)}), lines);
    QCOMPARE(s->SynStart, synStart);
    // SynShown must equal SynStart after every show and click.
    QCOMPARE(s->SynShown, synStart);
}

void TestDetails::columns_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<int>("columns");

    QTest::newRow("latin") << "x" << 1;
    QTest::newRow("line feed") << "\n" << 1;
    QTest::newRow("chinese") << "中" << 2;
    QTest::newRow("star") << "★" << 2;
    QTest::newRow("white star") << "☆" << 2;
    QTest::newRow("fullwidth !") << "！" << 2;
    QTest::newRow("middle dot") << "·" << 2;
    QTest::newRow("book title mark") << "《" << 2;
    QTest::newRow("NUL") << QString(QChar(0)) << 2;
    QTest::newRow("euro, one byte at 80") << "€" << 1;
    QTest::newRow("thai, not in code page") << "ก" << 1;
    QTest::newRow("halfwidth katakana, not in code page") << "ｱ" << 1;
    // Neighbours of characters that the converter drops without output.
    QTest::newRow("soft hyphen") << QString(QChar(0xAD)) << 1;
    QTest::newRow("zero width space") << QString(QChar(0x200B)) << 1;
    QTest::newRow("ellipsis") << "…" << 2;
    QTest::newRow("bopomofo") << "ㄅ" << 2;
    QTest::newRow("vertical bracket") << "︵" << 2;
}

void TestDetails::columns()
{
    QFETCH(QString, character);
    QFETCH(int, columns);

    // Queries the width table of a freshly created State directly.
    QCOMPARE(State::create()->Widths.columns(character[0].unicode()), columns);

    // Seen through the pager: 32 columns fill the first line.
    auto s = OneRecord({.synopsis = character.repeated(33)});
    ScriptedScreen screen;
    ShowListDetails(*s, screen);
    QCOMPARE(Line(screen, 0), character.repeated(32 / columns));
}

void TestDetails::clickPagesActiveList_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QStringList>("lines");

    // The main record's first page is on the panel, counters at 96.
    QTest::newRow("main list") << 1 << QStringList{"main", "", ""};
    QTest::newRow("waiting list") << 2 << QStringList{"wait", "", ""};
    // With no list focused, the click leaves the main record's first page on the panel.
    QTest::newRow("none") << 0 << QStringList{half32, half32, half32};
}

void TestDetails::clickPagesActiveList()
{
    QFETCH(int, focus);
    QFETCH(QStringList, lines);

    // Both synopses are 100 characters long, so each has a 4-character second page.
    auto s = StateWith({{.title = "m", .synopsis = QString(96, u'x') + "main"},
                        {.title = "w", .synopsis = QString(96, u'-') + "wait", .waiting = 1}});
    // The main list holds slots 1 and 2 with row 1 current. The waiting list holds slot 2.
    s->ListIndex[1] = 1;
    s->ListIndex[2] = 2;
    s->ListCount = 2;
    s->ListRow = 1;
    s->WaitIndex[1] = 2;
    s->WaitCount = 1;
    s->WaitRow = 1;
    ScriptedScreen screen;
    ShowListDetails(*s, screen);
    // Focus is set only after showing, so the click alone decides which record's synopsis is
    // paged.
    s->FocusList = ActiveList(focus);
    Data7Click(*s, screen);
    QCOMPARE(QStringList({Line(screen, 0), Line(screen, 1), Line(screen, 2)}), lines);
    // The click replaces only the synopsis lines: the title label keeps the main record shown
    // before.
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "《m》");
    // Paging reaches 103 as in the pager rows. With no focused list, the counter stays at the
    // first page's 96.
    QCOMPARE(s->SynStart, focus == 0 ? 96 : 103);
}

void TestDetails::showingAgainRestarts()
{
    auto s = OneRecord({.synopsis = QString(100, u'x')});
    ScriptedScreen screen;
    ShowListDetails(*s, screen);
    // The click shows the 4-character second page of the 100-character synopsis.
    Data7Click(*s, screen);
    QCOMPARE(Line(screen, 0), "xxxx");
    AnimeBoxSelChange(*s, screen, 0); // the row clicked again
    QCOMPARE(Line(screen, 0), half32);
    // Selecting the row again goes back to the first page and resets the counter to 96.
    QCOMPARE(s->SynStart, 96);
}

QTEST_GUILESS_MAIN(TestDetails)
#include "tst_details.moc"
