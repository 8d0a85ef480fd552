/*
 * Checks the main window's rules without any widgets: the drawer cover's slide in twips and its
 * pixel position, and the filter buttons that switch views on and off. It also covers which drawer
 * pictures hover, press and the find window hide, the menu states, the waiting toggle, and how Qt
 * keys become commands. Tests hand a DrawerSlide or DrawerLook to the rule functions and read back
 * its fields or, through Hidden, the pictures it hides. List rules run on a Sample State refreshed
 * through ScriptedScreen. Key rules take a code typed as CharCode for presses or KeyCode for
 * key-ups.
 */
#include "core/tst_views_fixture.h"
#include "lists.h"
#include "main_window_rules.h"
#include "scripted_screen.h"

#include <QtTest/QTest>

namespace {

// Names are in DrawerPic order, so index p names DrawerPic(p); the static_assert fails the build
// if this table and the enum's count differ.
const char* const PicNames[] = {"CEPad",    "Com1",   "Com2",     "Com3",     "Com4",
                                "Com5",     "Com6",   "MainCom1", "MainCom2", "MainCom3",
                                "MainCom4", "MCPad1", "MCPad2",   "MCPad3",   "MCPad4"};
static_assert(std::size(PicNames) == size_t(DrawerPic::Count));

// Joins the hidden pictures with commas in enum order, so expected strings must list them in that
// order, CEPad first and MCPad last. An empty string means every picture shows.
QString Hidden(const DrawerLook& look)
{
    QStringList names;
    for (int p = 0; p < int(DrawerPic::Count); ++p) {
        if (!look.shown(DrawerPic(p)))
            names << QString::fromLatin1(PicNames[p]);
    }
    return names.join(u',');
}

// Records at A-1, B, C, D, A-2, with no location; slot 2 and 5 waiting.
std::unique_ptr<State> Sample()
{
    // Index i becomes slot i + 1, so these locations fall on slots 1 to 6 in this order and the A
    // filter lists slots 1 and 5.
    const QString locs[] = {QStringLiteral("A-1"), QStringLiteral("B"),   QStringLiteral("C"),
                            QStringLiteral("D"),   QStringLiteral("A-2"), QString()};
    QList<Rec> recs;
    for (int i = 0; i < 6; ++i) {
        Rec r;
        r.title = QStringLiteral("片%1").arg(i + 1);
        r.rating = QStringLiteral("★");
        r.location = locs[i];
        r.waiting = (i == 1 || i == 4) ? 1 : 0;
        recs << r;
    }
    auto s = StateWith(recs);
    s->SkinNo = 1;
    return s;
}

} // namespace

class TestMainWindowRules : public QObject
{
    Q_OBJECT

private slots:
    void drawerOpensAndClosesExactlyInFourteenTicks()
    {
        // A fresh DrawerSlide is closed, so ComBoxON accepts and starts the opening.
        DrawerSlide d;
        QVERIFY(ComBoxON(d));
        for (int n = 1; n <= 14; ++n) {
            const bool goesOn = ComBoxOpenTick(d);
            // Each tick n brings the offset to -3n(6n - 1) twips: -15, -66 and so on up to -3486
            // at tick 14. Only the 14th tick returns false.
            QCOMPARE(d.offset, -3 * n * (6 * n - 1));
            QCOMPARE(goesOn, n < 14);
        }
        QCOMPARE(d.offset, DrawerSlide::OpenOffset);
        // A finished opening leaves SlideStep at 84.
        QCOMPARE(d.SlideStep, 84);

        // Once open the drawer refuses another ON; OFF is accepted and resets SlideStep to 0
        // before closing.
        QVERIFY(!ComBoxON(d));
        QVERIFY(ComBoxOFF(d));
        QCOMPARE(d.SlideStep, 0);
        int ticks = 0;
        while (ComBoxCloseTick(d))
            ++ticks;
        // The loop counts only ticks that return true, so closing takes TicksPerSlide calls
        // including the final false one. It ends at offset 0, where ON is accepted again and OFF
        // refused.
        QCOMPARE(ticks + 1, DrawerSlide::TicksPerSlide);
        QCOMPARE(d.offset, 0);
        QVERIFY(!ComBoxOFF(d));
        QVERIFY(ComBoxON(d));
    }

    void requestsWhileTheCoverMovesAreIgnored()
    {
        DrawerSlide d;
        QVERIFY(ComBoxON(d));
        for (int i = 0; i < 5; ++i)
            ComBoxOpenTick(d);
        // Snapshot after 5 of the 14 opening ticks.
        const DrawerSlide moving = d;
        // While the cover moves, both ON and OFF return false and leave offset and SlideStep as
        // they were; the slide still finishes at OpenOffset.
        QVERIFY(!ComBoxON(d));
        QVERIFY(!ComBoxOFF(d));
        QCOMPARE(d.offset, moving.offset);
        QCOMPARE(d.SlideStep, moving.SlideStep);
        while (ComBoxOpenTick(d)) {
        }
        QCOMPARE(d.offset, DrawerSlide::OpenOffset);

        QVERIFY(ComBoxOFF(d));
        ComBoxCloseTick(d);
        // The same holds one tick into closing.
        const DrawerSlide closing = d;
        QVERIFY(!ComBoxON(d));
        QVERIFY(!ComBoxOFF(d));
        QCOMPARE(d.SlideStep, closing.SlideStep);
        while (ComBoxCloseTick(d)) {
        }
        QCOMPARE(d.offset, 0);
    }

    void coverTopInPixels_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        // The expected values match dividing the twips by 15 and rounding to nearest: -7/15 is
        // -0.47 and gives 0, -8/15 is -0.53 and gives -1, -66/15 is -4.4 and gives -4, and 23/15
        // is 1.53 and gives 2.
        QTest::newRow("closed") << 0 << 0;
        QTest::newRow("open: a strip of 9 twips stays") << -3486 << -232;
        QTest::newRow("below half a pixel") << -7 << 0;
        QTest::newRow("above half a pixel") << -8 << -1;
        QTest::newRow("after the first tick") << -15 << -1;
        QTest::newRow("after the second tick") << -66 << -4;
        QTest::newRow("down") << 23 << 2;
    }
    void coverTopInPixels()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(CoverTopPixels(twips), pixels);
    }

    void filterOnThenOff_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QList<int>>("listed");
        QTest::addColumn<int>("clipAfter");
        // Filters 1 to 4 list the slots at their locations, A taking both A-1 and A-2, and set
        // ClipData[0] to 0; filter 5 lists all six slots and keeps it.
        QTest::newRow("A") << 1 << QList<int>{1, 5} << 0;
        QTest::newRow("B") << 2 << QList<int>{2} << 0;
        QTest::newRow("C") << 3 << QList<int>{3} << 0;
        QTest::newRow("D") << 4 << QList<int>{4} << 0;
        QTest::newRow("all keeps the copy") << 5 << QList<int>{1, 2, 3, 4, 5, 6} << 1;
    }
    void filterOnThenOff()
    {
        QFETCH(int, k);
        QFETCH(QList<int>, listed);
        QFETCH(int, clipAfter);
        auto s = Sample();
        // ClipData[0] is set beforehand so the test can see which filters reset it.
        s->ClipData[0] = Cell(1);
        ScriptedScreen screen;
        DrawerLook look;

        // Switching a filter on sets its view, hides Com k as its pressed look and hides the main
        // list's cover.
        ACom(*s, screen, look, k);
        QCOMPARE(s->ViewMode, FilterView(k));
        QCOMPARE(Listed(*s), listed);
        QCOMPARE(Hidden(look), QStringLiteral("Com%1").arg(k));
        QCOMPARE(s->ClipData[0].number(), double(clipAfter));
        QVERIFY(!screen.animePad);

        // The same button again returns to view 0: lists emptied, no picture hidden, both covers
        // shown, and ClipData[0] not touched a second time.
        ACom(*s, screen, look, k);
        QCOMPARE(s->ViewMode, View::None);
        QCOMPARE(s->ListCount, 0);
        QCOMPARE(s->ListRow, 0);
        QCOMPARE(s->WaitCount, 0);
        QCOMPARE(Hidden(look), QString());
        QVERIFY(screen.animePad);
        QVERIFY(screen.subPad);
        QCOMPARE(s->ClipData[0].number(), double(clipAfter));
    }

    void anotherFilterReleasesTheFirst()
    {
        auto s = Sample();
        ScriptedScreen screen;
        DrawerLook look;
        // A second filter switches straight to its view and releases the first button's look; the
        // "all" filter then lists all six records.
        ACom(*s, screen, look, 1);
        ACom(*s, screen, look, 3);
        QCOMPARE(s->ViewMode, View::C);
        QCOMPARE(Hidden(look), QStringLiteral("Com3"));
        ACom(*s, screen, look, 5);
        QCOMPARE(Hidden(look), QStringLiteral("Com5"));
        QCOMPARE(s->ListCount, 6);
    }

    void afterASearchTheNextFilterSwitchesOn()
    {
        auto s = Sample();
        ScriptedScreen screen;
        DrawerLook look;
        ACom(*s, screen, look, 2);
        // A search sets its own view and releases every filter button.
        s->ViewMode = View::FindDiscEqual;
        s->FindDiscValue = QStringLiteral("0");
        // So pressing 2 again switches view B on, rather than off as in filterOnThenOff.
        ComUP(look);
        QCOMPARE(Hidden(look), QString());
        ACom(*s, screen, look, 2);
        QCOMPARE(s->ViewMode, View::B);
        QCOMPARE(Hidden(look), QStringLiteral("Com2"));
    }

    // Events: E moves over CEPad, 1..4 over MCPad k, B over the drawer's background.
    void hoverPads_data()
    {
        QTest::addColumn<int>("findOpen");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QString>("hidden");
        // Hovering lights a pad by hiding it. CEPad stays hidden when moving onto a numbered pad,
        // and moving between numbered pads hides only the last one.
        QTest::newRow("exit pad lights") << 0 << "E"
                                         << "CEPad";
        QTest::newRow("from the exit pad straight onto a pad") << 0 << "E2"
                                                               << "CEPad,MCPad2";
        QTest::newRow("from pad to pad") << 0 << "E21"
                                         << "CEPad,MCPad1";
        QTest::newRow("pad 4 leaves the exit pad") << 0 << "E4"
                                                   << "CEPad,MCPad4";
        // With the find window closed, pad 4 behaves like the other pads.
        QTest::newRow("pad 4 then pad 3") << 0 << "43"
                                          << "MCPad3";
        QTest::newRow("pad 3 then pad 4") << 0 << "34"
                                          << "MCPad4";
        // Hovering the drawer background shows every picture again.
        QTest::newRow("the background shows all") << 0 << "E3B"
                                                  << "";
        // With the find window open, MainCom4 and MCPad4 stay hidden through every move, even over
        // the background.
        QTest::newRow("window open: pad 4 stays hidden") << 1 << "13B"
                                                         << "MainCom4,MCPad4";
        QTest::newRow("window open: exit pad then pad 2") << 1 << "E2"
                                                          << "CEPad,MainCom4,MCPad2,MCPad4";
    }
    void hoverPads()
    {
        QFETCH(int, findOpen);
        QFETCH(QString, moves);
        QFETCH(QString, hidden);
        auto s = Sample();
        s->FindOpen = findOpen;
        DrawerLook look;
        // Sets the look for the find window's state before the moves run.
        FindWindowOpen(look, findOpen == 1);
        for (QChar m : moves) {
            if (m == u'E')
                HoverCEPad(look);
            else if (m == u'B')
                HoverComBox(look, *s);
            else
                HoverMCPad(look, *s, m.digitValue());
        }
        QCOMPARE(Hidden(look), hidden);
    }

    void pressAndRelease()
    {
        DrawerLook look;
        for (int k = 1; k <= 3; ++k) {
            // Pressing MainCom 1 to 3 or Com6 hides that picture only until its release.
            PressMainCom(look, k);
            QCOMPARE(Hidden(look), QStringLiteral("MainCom%1").arg(k));
            ReleaseMainCom(look, k);
            QCOMPARE(Hidden(look), QString());
        }
        PressCom6(look);
        QCOMPARE(Hidden(look), QStringLiteral("Com6"));
        ReleaseCom6(look);
        QCOMPARE(Hidden(look), QString());

        // The fourth stays pressed: its command keeps it so.
        PressMainCom(look, 4);
        ReleaseMainCom(look, 4);
        QCOMPARE(Hidden(look), QStringLiteral("MainCom4"));
    }

    void statisticsButtonTogglesTheWindow()
    {
        auto s = Sample();
        ScriptedScreen screen;
        // MCom4 toggles FindOpen between 1 and 0, and the menu's find entry is enabled only while
        // the window is closed.
        MCom4(*s, screen);
        QCOMPARE(s->FindOpen, 1);
        QVERIFY(!MenuComStatesOf(*s).findEnabled);
        MCom4(*s, screen);
        QCOMPARE(s->FindOpen, 0);
        QVERIFY(MenuComStatesOf(*s).findEnabled);

        DrawerLook look;
        // An open find window hides exactly MainCom4 and MCPad4; closing it shows them again.
        FindWindowOpen(look, true);
        QCOMPARE(Hidden(look), QStringLiteral("MainCom4,MCPad4"));
        FindWindowOpen(look, false);
        QCOMPARE(Hidden(look), QString());
    }

    void menuStates_data()
    {
        QTest::addColumn<int>("clip");
        QTest::addColumn<int>("listRow");
        QTest::addColumn<int>("findOpen");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("find");
        // Paste follows ClipData[0] and find follows FindOpen. The waiting check follows whether
        // ListRow's record waits, and in view All row n is slot n, so row 2 checks while rows 1, 3
        // and 0 do not.
        QTest::newRow("nothing copied, plain record") << 0 << 1 << 0 << false << false << true;
        QTest::newRow("copied, waiting record") << 1 << 2 << 0 << true << true << true;
        QTest::newRow("window open") << 1 << 3 << 1 << true << false << false;
        QTest::newRow("no current row") << 0 << 0 << 0 << false << false << true;
    }
    void menuStates()
    {
        QFETCH(int, clip);
        QFETCH(int, listRow);
        QFETCH(int, findOpen);
        auto s = Sample();
        ScriptedScreen screen;
        s->ViewMode = View::All;
        // View All is refreshed first so ListRow addresses the six listed slots; the fields are
        // then set directly without another refresh.
        RefreshList(*s, screen);
        s->ClipData[0] = Cell(clip);
        s->ListRow = listRow;
        s->FindOpen = findOpen;
        const MenuComStates m = MenuComStatesOf(*s);
        QTEST(m.pasteEnabled, "paste");
        QTEST(m.waitingChecked, "checked");
        QTEST(m.findEnabled, "find");
    }

    void menusPopOnlyOnARightReleaseOverRows()
    {
        auto s = Sample();
        // Before any refresh neither list has rows, so neither menu pops even for true.
        QVERIFY(!PopsMenuCom(*s, true));
        QVERIFY(!PopsMenuSub(*s, true));
        ScriptedScreen screen;
        s->ViewMode = View::All;
        RefreshList(*s, screen);
        // After view All fills both lists, each menu pops only for true.
        QVERIFY(PopsMenuCom(*s, true));
        QVERIFY(!PopsMenuCom(*s, false));
        QVERIFY(PopsMenuSub(*s, true));
        QVERIFY(!PopsMenuSub(*s, false));
    }

    void waitingToggleActsOnTheMainListsRecord()
    {
        auto s = Sample();
        ScriptedScreen screen;
        s->ViewMode = View::All;
        RefreshList(*s, screen);
        // Main list on slot 2, waiting list on its second row, slot 5.
        s->ListRow = 2;
        s->WaitRow = 2;
        QVERIFY(MenuComStatesOf(*s).waitingChecked);

        // With the check on, WaitingToggle clears the waiting flag of the main list's record, slot
        // 2, not of the waiting list's slot 5. It returns false and shows one message box naming
        // 片2, and the waiting list then holds only slot 5.
        QVERIFY(!WaitingToggle(*s, screen, true));
        QCOMPARE(s->at(Field::Waiting, 2).number(), 0.0);
        QCOMPARE(s->at(Field::Waiting, 5).number(), 1.0);
        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].text, QStringLiteral("当前记录［片2］已从等待区中移出。"));
        QCOMPARE(Waiting(*s), QList<int>{5});
        QVERIFY(!MenuComStatesOf(*s).waitingChecked);

        // With false it sets slot 2 waiting again and returns true, adding no message box; slot 2
        // rejoins ahead of 5.
        QVERIFY(WaitingToggle(*s, screen, false));
        QCOMPARE(s->at(Field::Waiting, 2).number(), 1.0);
        QCOMPARE(Waiting(*s), (QList<int>{2, 5}));
        QCOMPARE(screen.boxes.size(), 1);
    }

    void keyTable_data()
    {
        QTest::addColumn<bool>("subBox");
        QTest::addColumn<bool>("press");
        QTest::addColumn<int>("code");
        QTest::addColumn<KeyCommand>("command");
        // Each row gives one code with its commands for the main list and the waiting list, and
        // expands into an AnimeBox and a SubBox data row.
        struct Row
        {
            const char* name;
            bool press;
            int code;
            KeyCommand main;
            KeyCommand wait;
        };
        const Row rows[] = {
            {"Esc", true, 27, KeyCommand::AskExit, KeyCommand::Unload},
            {"Space", true, 32, KeyCommand::MCom1, KeyCommand::None},
            {"Enter", true, 13, KeyCommand::MCom2, KeyCommand::None},
            {"keypad 0", false, 96, KeyCommand::ToggleDrawer, KeyCommand::ToggleDrawer},
            {"Alt", false, 18, KeyCommand::MCom4, KeyCommand::MCom4},
            {"Delete", false, 46, KeyCommand::MCom3, KeyCommand::RemoveWaiting},
            {"F1", false, 112, KeyCommand::ACom1, KeyCommand::ACom1},
            {"F2", false, 113, KeyCommand::ACom2, KeyCommand::ACom2},
            {"F3", false, 114, KeyCommand::ACom3, KeyCommand::ACom3},
            {"F4", false, 115, KeyCommand::ACom4, KeyCommand::ACom4},
            {"F5", false, 116, KeyCommand::ACom5, KeyCommand::ACom5},
            {"Enter on key up", false, 13, KeyCommand::None, KeyCommand::None},
            {"Delete as a character", true, 46, KeyCommand::None, KeyCommand::None},
            {"F1 pressed", true, 112, KeyCommand::None, KeyCommand::None},
            {"digit 0", false, 48, KeyCommand::None, KeyCommand::None},
        };
        for (const Row& r : rows) {
            QTest::addRow("%s, AnimeBox", r.name) << false << r.press << r.code << r.main;
            QTest::addRow("%s, SubBox", r.name) << true << r.press << r.code << r.wait;
        }
    }
    void keyTable()
    {
        QFETCH(bool, subBox);
        QFETCH(bool, press);
        QFETCH(int, code);
        const ListBox list = subBox ? ListBox::SubBox : ListBox::AnimeBox;
        // The code goes in as CharCode for a press and as KeyCode for a key up, so 46 means Delete
        // only on key up.
        QTEST(press ? KeyPressCommand(list, CharCode(code)) : KeyUpCommand(list, KeyCode(code)),
              "command");
    }

    void keyCodesFromQtKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<int>("code");
        // The keypad flag separates keypad 0 from digit 0; keys with no list meaning, such as F6,
        // give 0.
        QTest::newRow("keypad 0") << int(Qt::Key_0) << true << 96;
        QTest::newRow("digit 0") << int(Qt::Key_0) << false << 48;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << false << 18;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << false << 46;
        QTest::newRow("F1") << int(Qt::Key_F1) << false << 112;
        QTest::newRow("F5") << int(Qt::Key_F5) << false << 116;
        QTest::newRow("F6 is not a list key") << int(Qt::Key_F6) << false << 0;
    }
    void keyCodesFromQtKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, keypad);
        QTEST(int(KeyCodeOf(key, keypad)), "code");
    }

    void charCodesFromQtKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        // Esc and Enter map by key even without text, other keys take their text's character code,
        // and a key with no text such as Delete gives 0.
        QTest::newRow("Esc with text") << int(Qt::Key_Escape) << "\x1b" << 27;
        QTest::newRow("Esc without text") << int(Qt::Key_Escape) << "" << 27;
        QTest::newRow("Return") << int(Qt::Key_Return) << "\r" << 13;
        QTest::newRow("keypad Enter without text") << int(Qt::Key_Enter) << "" << 13;
        QTest::newRow("Space") << int(Qt::Key_Space) << " " << 32;
        QTest::newRow("a letter") << int(Qt::Key_A) << "a" << 97;
        QTest::newRow("Delete has no character") << int(Qt::Key_Delete) << "" << 0;
    }
    void charCodesFromQtKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QTEST(int(CharCodeOf(key, text)), "code");
    }

    // The editor and the find window decide their keys here too.
    void editorAndFindWindowKeys_data()
    {
        QTest::addColumn<bool>("press");
        QTest::addColumn<int>("code");
        QTest::addColumn<EditorKeyCommand>("editor");
        QTest::addColumn<FindKeyCommand>("find");
        // Esc closes both windows, Enter searches only in the find window, and letting go of Alt
        // closes the find window.
        QTest::newRow("Esc") << true << 27 << EditorKeyCommand::Close << FindKeyCommand::Close;
        QTest::newRow("Enter") << true << 13 << EditorKeyCommand::None << FindKeyCommand::Search;
        QTest::newRow("Space") << true << 32 << EditorKeyCommand::None << FindKeyCommand::None;
        QTest::newRow("a letter") << true << 97 << EditorKeyCommand::None << FindKeyCommand::None;
        QTest::newRow("Alt let go")
            << false << 18 << EditorKeyCommand::None << FindKeyCommand::Close;
        QTest::newRow("Delete let go")
            << false << 46 << EditorKeyCommand::None << FindKeyCommand::None;
        QTest::newRow("F1 let go")
            << false << 112 << EditorKeyCommand::None << FindKeyCommand::None;
    }
    void editorAndFindWindowKeys()
    {
        QFETCH(bool, press);
        QFETCH(int, code);
        // The editor has only a press rule here, so key-up rows check just FindKeyUp.
        if (press) {
            QTEST(EditorKeyPress(CharCode(code)), "editor");
            QTEST(FindKeyPress(CharCode(code)), "find");
        } else {
            QTEST(FindKeyUp(KeyCode(code)), "find");
        }
    }
};

// Runs the cases with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestMainWindowRules)
#include "tst_main_window_rules.moc"
