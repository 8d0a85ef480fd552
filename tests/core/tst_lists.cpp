/*
 * Checks how the main list and the waiting list are built, numbered, pictured and kept in step
 * with the current view. Tests use a ScriptedScreen that logs each fill and row-selection call and
 * holds the background name, the two cover pads and the detail labels. Each test builds a State
 * from records, sets ViewMode and calls RefreshList or RefreshWaitList. It then drives the
 * selection and press handlers and compares the State's 1-based ListRow and WaitRow, its FocusList
 * and what the screen shows. Grid rows passed to the handlers and written to the log are 0-based,
 * so grid row 4 stands for list row 5.
 */
#include "lists.h"
#include "scripted_screen.h"
#include "tst_views_fixture.h"
#include "view_modes.h"

#include <QtTest/QTest>

namespace {

// Ten records at A-1, five at B, twelve at C (three of them waiting), none at D.
std::unique_ptr<State> ByLocation()
{
    QList<Rec> recs;
    for (int i = 1; i <= 10; ++i)
        recs.append({.title = QStringLiteral("a%1").arg(i), .rating = "★", .location = "A-1"});
    for (int i = 1; i <= 5; ++i)
        recs.append({.title = QStringLiteral("b%1").arg(i), .rating = "★", .location = "B"});
    // The C records take slots 16 to 27, so the waiting c2, c7 and c11 sit at slots 17, 22 and 26,
    // the numbers the waiting-list checks expect.
    for (int i = 1; i <= 12; ++i)
        recs.append({.title = QStringLiteral("c%1").arg(i),
                     .rating = "★",
                     .location = "C",
                     .waiting = int(i == 2 || i == 7 || i == 11)});
    auto s = StateWith(recs);
    // Skin 1 gives the SkinMain1 family of backgrounds that most tests below compare against.
    s->SkinNo = 1;
    return s;
}

// Reads a slot's title cell as text, so tests can name a row's record by its title instead of its
// slot.
QString Title(const State& s, int slot)
{
    return s.at(Field::Title, slot).text();
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows that the slot of
// the same name without the suffix fetches.
class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void rowText_data();
    void rowText();
    void rowPicture_data();
    void rowPicture();
    void refreshOrder();
    void currentRowAcrossRefresh_data();
    void currentRowAcrossRefresh();
    void viewZeroEmptiesBothLists();
    void waitingListFollowsView_data();
    void waitingListFollowsView();
    void refreshWaitListLeavesPanelAndFocus();
    void background_data();
    void background();
    void listEvents_data();
    void listEvents();
    void pressOnEmptyListDoesNothing();
    void rowSlots();
    void firstRowsOfEachView();
};

void TestLists::rowText_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("row");

    // The number is padded so the opening bracket falls at index 6: one to three digits get
    // trailing spaces after the dot, four digits get none, as in " 1000.《".
    QTest::newRow("9") << 9 << "Lain"
                       << " 9.   《Lain》";
    QTest::newRow("10") << 10 << "Lain"
                        << " 10.  《Lain》";
    QTest::newRow("99") << 99 << "十二国记"
                        << " 99.  《十二国记》";
    QTest::newRow("100") << 100 << "Lain"
                         << " 100. 《Lain》";
    QTest::newRow("999") << 999 << "Lain"
                         << " 999. 《Lain》";
    QTest::newRow("1000") << 1000 << "Lain"
                          << " 1000.《Lain》";
    QTest::newRow("5000") << 5000 << "x"
                          << " 5000.《x》";
    // An empty title still gets both brackets.
    QTest::newRow("empty title") << 7 << ""
                                 << " 7.   《》";
}

void TestLists::rowText()
{
    QFETCH(int, slot);
    QFETCH(QString, title);
    QFETCH(QString, row);

    auto s = LoadedState();
    // The row text is built from the slot number itself, so no view or refresh is needed before
    // reading it.
    PutRecord(*s, slot, {.title = title});
    QCOMPARE(RowText(*s, slot), row);
    QCOMPARE(RowText(*s, slot).indexOf(u'《'), 6); // titles line up
}

void TestLists::rowPicture_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("picture");

    // Each known location with a rating picks its own picture; how many stars the rating has does
    // not change it.
    QTest::newRow("A-1") << "A-1"
                         << "★★"
                         << "RowSkin_A1";
    QTest::newRow("A-2") << "A-2"
                         << "★★"
                         << "RowSkin_A2";
    QTest::newRow("B") << "B"
                       << "★★"
                       << "RowSkin_B";
    QTest::newRow("C") << "C"
                       << "☆"
                       << "RowSkin_C";
    QTest::newRow("D") << "D"
                       << "★★★★"
                       << "RowSkin_D";
    // No location but a rating gives RowSkin_ST, while an empty rating gives RowSkin_REG whatever
    // the location, known, missing or unknown.
    QTest::newRow("no location") << ""
                                 << "★"
                                 << "RowSkin_ST";
    QTest::newRow("B unrated") << "B"
                               << ""
                               << "RowSkin_REG";
    QTest::newRow("none unrated") << ""
                                  << ""
                                  << "RowSkin_REG";
    QTest::newRow("unknown unrated") << "Z"
                                     << ""
                                     << "RowSkin_REG";
    // An unknown location with a rating maps to no picture; the match is case sensitive and on the
    // whole text, so "a-1" and "A-1 " fail too.
    QTest::newRow("unknown") << "Z"
                             << "★"
                             << "";
    QTest::newRow("lower case") << "a-1"
                                << "★"
                                << "";
    QTest::newRow("not whole text") << "A-1 "
                                    << "★"
                                    << "";
}

void TestLists::rowPicture()
{
    QFETCH(QString, location);
    QFETCH(QString, rating);
    QFETCH(QString, picture);

    // One record, at slot 1.
    auto s = StateWith({{.rating = rating, .location = location}});
    QCOMPARE(RowPictureName(MainRowPicture(*s, 1)), picture);
    // The waiting list's row picture takes no record and is the same for every row.
    QCOMPARE(RowPictureName(WaitRowPicture()), QStringLiteral("RowSkin_WAIT"));

    // An unset cell reads as "" just like an empty text.
    if (location.isEmpty()) {
        s->at(Field::Location, 1) = Cell();
        QCOMPARE(RowPictureName(MainRowPicture(*s, 1)), picture);
    }
    if (rating.isEmpty()) {
        // Same check for the rating cell, which covers the RowSkin_REG rows.
        s->at(Field::Rating, 1) = Cell();
        QCOMPARE(RowPictureName(MainRowPicture(*s, 1)), picture);
    }
}

void TestLists::refreshOrder()
{
    auto s = ByLocation();
    ScriptedScreen screen;
    s->ViewMode = View::C;
    // Refreshing view C fills the main list with its 12 rows and selects grid row 0, then fills
    // the waiting list with the 3 waiting C records and selects its grid row 0, in that order.
    RefreshList(*s, screen);
    QCOMPARE(screen.log,
             QStringList({"fillMainList:12", "mainRow:0", "fillWaitList:3", "waitRow:0"}));
    // Both lists start at row 1, c1 is shown, both covers are hidden, the main list takes focus
    // and the background gets the A suffix of skin 1.
    QCOMPARE(s->ListRow, 1);
    QCOMPARE(s->WaitRow, 1);
    // The waiting list holds slots in main-list order: c2, c7, c11.
    QCOMPARE(Waiting(*s), QList<int>({17, 22, 26}));
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "《c1》");
    QVERIFY(!screen.animePad);
    QVERIFY(!screen.subPad);
    QCOMPARE(s->FocusList, ActiveList::Main);
    QCOMPARE(screen.background, "SkinMain1A");
}

void TestLists::currentRowAcrossRefresh_data()
{
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<QString>("shown");

    // From view A row 8, switching to B (5 rows) clamps the row to 5, switching to C (12 rows)
    // keeps 8, and switching to D (no rows) leaves 0 with nothing shown and no focus.
    QTest::newRow("shorter list clamps") << 7 << 2 << 5 << "b5";
    QTest::newRow("longer list keeps") << 7 << 3 << 8 << "c8";
    QTest::newRow("same view keeps") << 7 << 1 << 8 << "a8";
    // Selecting grid row -1 leaves ListRow 0, and the next refresh then starts at row 1.
    QTest::newRow("no current row takes 1") << -1 << 3 << 1 << "c1";
    QTest::newRow("empty list") << 7 << 4 << 0 << "";
}

void TestLists::currentRowAcrossRefresh()
{
    QFETCH(int, gridRow);
    QFETCH(int, view);
    QFETCH(int, listRow);
    QFETCH(QString, shown);

    auto s = ByLocation();
    ScriptedScreen screen;
    s->ViewMode = View::A;
    RefreshList(*s, screen);
    AnimeBoxSelChange(*s, screen, gridRow);
    // So gridRow -1 gives ListRow 0 here.
    QCOMPARE(s->ListRow, gridRow + 1);

    screen.log.clear();
    s->ViewMode = View(view);
    RefreshList(*s, screen);
    QCOMPARE(s->ListRow, listRow);
    // A refresh that ends with ListRow 0 writes no mainRow entry at all.
    QCOMPARE(screen.log.contains(QStringLiteral("mainRow:%1").arg(listRow - 1)), listRow != 0);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], shown.isEmpty() ? "" : "《" + shown + "》");
    QCOMPARE(s->FocusList, listRow == 0 ? ActiveList::None : ActiveList::Main);
}

void TestLists::viewZeroEmptiesBothLists()
{
    auto s = ByLocation();
    ScriptedScreen screen;
    s->ViewMode = View::C;
    RefreshList(*s, screen);
    // Focusing the waiting list first shows that the view-0 refresh clears focus from either list.
    SubBoxMouseDown(*s, screen, 1);
    QCOMPARE(s->FocusList, ActiveList::Wait);

    // The filter command of the current view switches back to view 0.
    s->ViewMode = View::None;
    s->ListCount = 0;
    screen.log.clear();
    RefreshList(*s, screen);

    // With no view, both lists are filled empty and no row is selected in either, unlike the log
    // in refreshOrder.
    QCOMPARE(screen.log, QStringList({"fillMainList:0", "fillWaitList:0"}));
    QCOMPARE(s->ListRow, 0);
    QCOMPARE(s->WaitCount, 0);
    QCOMPARE(s->WaitRow, 0);
    QCOMPARE(s->FocusList, ActiveList::None);
    // Both covers come back and the background drops its focus suffix, since FocusList is None.
    QVERIFY(screen.animePad);
    QVERIFY(screen.subPad);
    QCOMPARE(screen.background, "SkinMain1");
    // Every detail label is cleared to an empty string.
    for (const QString& text : screen.details)
        QCOMPARE(text, QString());
}

void TestLists::waitingListFollowsView_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QList<int>>("waiting");

    // Slot 4 is also marked waiting here. The waiting list holds only the waiting records the
    // current view lists, so view A gives {4}, B none, C the three C slots and view 5 all four.
    QTest::newRow("C") << 3 << QList<int>{17, 22, 26};
    QTest::newRow("all") << 5 << QList<int>{4, 17, 22, 26};
    QTest::newRow("A") << 1 << QList<int>{4};
    QTest::newRow("B") << 2 << QList<int>{};
    // View 6 lists by title using FindMsgValue, which keeps only c7, slot 22.
    QTest::newRow("title search") << 6 << QList<int>{22};
}

void TestLists::waitingListFollowsView()
{
    QFETCH(int, view);
    QFETCH(QList<int>, waiting);

    auto s = ByLocation();
    s->at(Field::Waiting, 4) = Cell(1);
    s->FindMsgValue = "c7";
    ScriptedScreen screen;
    s->ViewMode = View(view);
    RefreshList(*s, screen);
    QCOMPARE(Waiting(*s), waiting);
    // WaitRow starts at 1 when any record waits and at 0 when none does, and the waiting cover
    // shows only for an empty list.
    QCOMPARE(s->WaitRow, waiting.isEmpty() ? 0 : 1);
    QCOMPARE(screen.subPad, waiting.isEmpty());
    QVERIFY(screen.log.contains(QStringLiteral("fillWaitList:%1").arg(waiting.size())));
}

void TestLists::refreshWaitListLeavesPanelAndFocus()
{
    auto s = ByLocation();
    ScriptedScreen screen;
    s->ViewMode = View::C;
    RefreshList(*s, screen);
    // Grid row 4 is c5 at slot 20, giving ListRow 5.
    AnimeBoxSelChange(*s, screen, 4);
    SubBoxMouseDown(*s, screen, 2);   // waiting list active, showing c11
    AnimeBoxSelChange(*s, screen, 4); // keys in the main list: c5 shown, focus stays
    QCOMPARE(s->FocusList, ActiveList::Wait);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "《c5》");

    // Put c5 into the waiting area: it joins at its main-list position.
    s->at(Field::Waiting, 20) = Cell(1);
    screen.log.clear();
    screen.details[int(DetailLabel::Data1)] = "untouched";
    RefreshWaitList(*s, screen);
    // Only the waiting list is rebuilt. Row number 3 is kept though it now holds slot 22 rather
    // than c11, and details, focus, ListRow and background stay as they were.
    QCOMPARE(Waiting(*s), QList<int>({17, 20, 22, 26}));
    QCOMPARE(s->WaitRow, 3);
    QCOMPARE(screen.log, QStringList({"fillWaitList:4", "waitRow:2"}));
    QCOMPARE(screen.details[int(DetailLabel::Data1)], "untouched");
    QCOMPARE(s->FocusList, ActiveList::Wait);
    QCOMPARE(s->ListRow, 5);
    QCOMPARE(screen.background, "SkinMain1B");

    // Taking all out leaves the row at 0 and shows the cover.
    for (int slot : {17, 20, 22, 26})
        s->at(Field::Waiting, slot) = Cell(0);
    RefreshWaitList(*s, screen);
    QCOMPARE(s->WaitCount, 0);
    QCOMPARE(s->WaitRow, 0);
    QVERIFY(screen.subPad);
}

void TestLists::background_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("picture");

    // Skins 1 and 2 give SkinMain1 and SkinMain2; focus None, Main and Wait add nothing, A and B.
    QTest::newRow("day none") << 1 << 0 << "SkinMain1";
    QTest::newRow("day main") << 1 << 1 << "SkinMain1A";
    QTest::newRow("day wait") << 1 << 2 << "SkinMain1B";
    QTest::newRow("night none") << 2 << 0 << "SkinMain2";
    QTest::newRow("night main") << 2 << 1 << "SkinMain2A";
    QTest::newRow("night wait") << 2 << 2 << "SkinMain2B";
    // Skin 0 leaves the background alone, which the preset "unchanged" value detects.
    QTest::newRow("no skin yet") << 0 << 1 << "unchanged";
}

void TestLists::background()
{
    QFETCH(int, skin);
    QFETCH(int, focus);
    QFETCH(QString, picture);

    auto s = State::create();
    ScriptedScreen screen;
    screen.background = "unchanged";
    s->SkinNo = skin;
    s->FocusList = ActiveList(focus);
    SetBackground(*s, screen);
    QCOMPARE(screen.background, picture);
}

void TestLists::listEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("gridRow");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("waitRow");
    QTest::addColumn<QString>("shown");

    // Start: view C, main row 1 (c1), waiting row 1 (c2), main list active.
    QTest::newRow("main selection") << "mainSel" << 5 << 1 << 6 << 1 << "c6";
    QTest::newRow("main press") << "mainPress" << 5 << 1 << 6 << 1 << "c6";
    // On the waiting list a selection only moves WaitRow and shows that record, c7, while focus
    // stays on the main list. A press also makes the waiting list active and switches to the B
    // background.
    QTest::newRow("wait selection keeps focus") << "waitSel" << 1 << 1 << 1 << 2 << "c7";
    QTest::newRow("wait press activates") << "waitPress" << 2 << 2 << 1 << 3 << "c11";
    // Selecting no row sets ListRow 0 and blanks the details but leaves WaitRow alone.
    QTest::newRow("selection of no row blanks") << "mainSel" << -1 << 1 << 0 << 1 << "";
}

void TestLists::listEvents()
{
    QFETCH(QString, event);
    QFETCH(int, gridRow);
    QFETCH(int, focus);
    QFETCH(int, listRow);
    QFETCH(int, waitRow);
    QFETCH(QString, shown);

    auto s = ByLocation();
    // Skin 2 makes the expected backgrounds SkinMain2A and SkinMain2B.
    s->SkinNo = 2;
    ScriptedScreen screen;
    s->ViewMode = View::C;
    RefreshList(*s, screen);

    if (event == "mainSel")
        AnimeBoxSelChange(*s, screen, gridRow);
    else if (event == "mainPress")
        AnimeBoxMouseDown(*s, screen, gridRow);
    else if (event == "waitSel")
        SubBoxSelChange(*s, screen, gridRow);
    else
        SubBoxMouseDown(*s, screen, gridRow);

    QCOMPARE(s->FocusList, ActiveList(focus));
    QCOMPARE(screen.background, focus == 2 ? "SkinMain2B" : "SkinMain2A");
    QCOMPARE(s->ListRow, listRow);
    QCOMPARE(s->WaitRow, waitRow);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], shown.isEmpty() ? "" : "《" + shown + "》");

    // The next refresh makes the main list active again.
    RefreshList(*s, screen);
    QCOMPARE(s->FocusList, ActiveList::Main);
    QCOMPARE(screen.background, "SkinMain2A");
}

void TestLists::pressOnEmptyListDoesNothing()
{
    auto s = ByLocation();
    ScriptedScreen screen;
    s->ViewMode = View::B; // B: rows, none waiting
    RefreshList(*s, screen);
    screen.log.clear();
    screen.details[0] = "kept";
    // A press on grid row -1 of the empty waiting list changes no focus, row, background or
    // detail.
    SubBoxMouseDown(*s, screen, -1);
    QCOMPARE(s->FocusList, ActiveList::Main);
    QCOMPARE(s->WaitRow, 0);
    QCOMPARE(screen.background, "SkinMain1A");
    QCOMPARE(screen.details[0], "kept");

    s->ViewMode = View::D; // D: no rows at all
    RefreshList(*s, screen);
    // Background and detail are overwritten after the refresh, so "kept" proves the press on the
    // empty main list wrote neither.
    screen.background = "kept";
    screen.details[0] = "kept";
    AnimeBoxMouseDown(*s, screen, -1);
    // View D has no rows, so the refresh already left focus at None and the press does not set it
    // to Main.
    QCOMPARE(s->FocusList, ActiveList::None);
    QCOMPARE(s->ListRow, 0);
    QCOMPARE(screen.background, "kept");
    QCOMPARE(screen.details[0], "kept");
}

void TestLists::rowSlots()
{
    auto s = ByLocation();
    ScriptedScreen screen;
    s->ViewMode = View::C;
    RefreshList(*s, screen);
    // Grid row 0 of view C is slot 16 (c1) and grid row 11 is c12; rows past the end or below 0
    // give slot 0.
    QCOMPARE(MainRowSlot(*s, 0), 16);
    QCOMPARE(Title(*s, MainRowSlot(*s, 11)), "c12");
    QCOMPARE(MainRowSlot(*s, 12), 0);
    QCOMPARE(MainRowSlot(*s, -1), 0);
    // Waiting grid row 2 is the third waiting record, slot 26, and row 3 is past the end.
    QCOMPARE(WaitRowSlot(*s, 2), 26);
    QCOMPARE(WaitRowSlot(*s, 3), 0);
    // The row text numbers c12 by its slot, 27, not by its place in the list.
    QCOMPARE(RowText(*s, MainRowSlot(*s, 11)), " 27.  《c12》");
}

// The records the first view of each filter opens with, as the filters
// themselves would list them.
void TestLists::firstRowsOfEachView()
{
    // Locations are A-2, B, A-1, none, lower-case c, C and A-1, so the A filter lists slots 1, 3
    // and 7, B lists 2, C lists 6 and D lists none.
    auto s = StateWith({{"1", "", 0, "", "", "A-2"},
                        {"2", "", 0, "", "", "B"},
                        {"3", "", 0, "", "", "A-1"},
                        {"4", "", 0, "", "", ""},
                        {"5", "", 0, "", "", "c"},
                        {"6", "", 0, "", "", "C"},
                        {"7", "", 0, "", "", "A-1"}});
    // With one row per view this is {1, 2, 6}; with two, A adds slot 3. The results come back in
    // ascending slot order here.
    QCOMPARE(FirstRowsOfEachView(*s, 1), (QList<int>{1, 2, 6}));
    QCOMPARE(FirstRowsOfEachView(*s, 2), (QList<int>{1, 2, 3, 6}));
    for (int filter = 1; filter <= 4; ++filter) {
        s->ViewMode = View(filter);
        RunViewBuilder(*s);
        // Whatever the real view builder lists first for each filter must be among the rows warmed
        // with three per view.
        const QList<int> firstThree = Listed(*s).mid(0, 3);
        const QList<int> warmed = FirstRowsOfEachView(*s, 3);
        for (int slot : firstThree)
            QVERIFY2(warmed.contains(slot), qPrintable(QString::number(slot)));
    }
}

// Runs the cases with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestLists)
#include "tst_lists.moc"
