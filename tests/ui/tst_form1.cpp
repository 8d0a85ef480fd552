/*
 * Drives the main window through mouse and key events sent to its platform window, so the window
 * system decides which control gets each event. The AppScreen answers message boxes from a queue
 * and only records menu popups. init builds eight records, shows the main window, stops the skin
 * timer and stretches the drawer's timers to an hour, so each test moves the slide itself with
 * openTick and closeTick. m_boxes collects every question asked, m_answers feeds the replies in
 * order, and m_popped names the menus that would have opened. The tests cover drawer layout and
 * sliding, filter and command buttons, hover pads, list keys, context menus, tooltips, cursors and
 * window hints.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "drawer.h"
#include "form1.h"
#include "form3.h"
#include "lifecycle.h"
#include "lists.h"
#include "picture_box.h"
#include "record_list.h"
#include "window_frame.h"
#include "window_support.h"

#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest/QTest>

// The main window's drawer, keys and popup menus, driven through the real
// window with mouse and key events.
class TestForm1 : public QObject
{
    Q_OBJECT

    struct Box
    {
        // Records what each question offered and said, so tests can check both the wording and the
        // button set.
        MsgButtons buttons;
        QString text;
    };

    QTemporaryDir m_dir;
    std::unique_ptr<State> m_state;
    std::unique_ptr<AppScreen> m_screen;
    // QPointer turns null if the window is deleted, instead of dangling.
    QPointer<Form1> m_w;
    Drawer* m_drawer = nullptr;
    QList<Box> m_boxes;
    QList<Answer> m_answers;
    QStringList m_popped;
    bool m_ended = false;

    State& s() { return *m_state; }
    PictureBox* pic(const char* name) { return m_drawer->picture(QString::fromLatin1(name)); }
    bool shown(const char* name) { return !pic(name)->isHidden(); }
    QWindow* window() { return m_w->windowHandle(); }
    // Maps a point into main-window coordinates. A null point means the widget's centre, and that
    // includes an explicit QPoint(0, 0).
    QPoint at(QWidget* w, QPoint local = {}) const
    {
        return w->mapTo(m_w.data(), local.isNull() ? w->rect().center() : local);
    }
    // What lies on top at the centre of a picture's place.
    QWidget* topAt(QWidget* w) { return m_drawer->childAt(w->geometry().center()); }

    // Events are sent to the window handle, not to w, so the widget that lies on top at that point
    // receives them, as with a real mouse.
    void moveTo(QWidget* w) { QTest::mouseMove(window(), at(w)); }
    void press(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(window(), b, {}, at(w));
    }
    void release(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(window(), b, {}, at(w));
    }
    // Press and release are separate events at the same point. Between them, the pressed button
    // may change how it is drawn, and several tests check that state.
    void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
    {
        press(w, b);
        release(w, b);
    }
    // A spot of the drawer's background that no button covers.
    void clickDrawerBackground()
    {
        // The drawer's buttons start at x = 16 in the layout table, so x = 5 lies left of every
        // button.
        QTest::mouseClick(window(), Qt::LeftButton, {},
                          m_drawer->mapTo(m_w.data(), QPoint(5, 130)));
    }
    void hoverDrawerBackground()
    {
        QTest::mouseMove(window(), m_drawer->mapTo(m_w.data(), QPoint(5, 130)));
    }
    void openDrawer()
    {
        // ComBoxON starts the slide, and exactly TicksPerSlide ticks must bring it to the open
        // offset.
        m_w->ComBoxON();
        for (int i = 0; i < DrawerSlide::TicksPerSlide; ++i)
            m_drawer->openTick();
        QCOMPARE(m_drawer->slide().offset, DrawerSlide::OpenOffset);
    }
    QAction* action(const char* name)
    {
        // findChild searches every descendant of the main window by object name, so actions of
        // both popup menus are found.
        return m_w->findChild<QAction*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setupApplication(*qApp);
    }

    void init()
    {
        // Slots 1..8 at A-1, B, C, D, A-2, none, A-1, B; 2, 5 and 7 waiting.
        const char* const locs[] = {"A-1", "B", "C", "D", "A-2", "", "A-1", "B"};
        // Filter A matches "A-1" and "A-2", which gives slots 1, 5 and 7 (ListCount 3). Filter B
        // gives slots 2 and 8. Slot 6 has no location.
        QList<Rec> recs;
        for (int i = 0; i < 8; ++i) {
            Rec r;
            r.title = QStringLiteral("片名%1").arg(i + 1);
            r.location = QString::fromLatin1(locs[i]);
            r.rating = QStringLiteral("★★");
            r.waiting = (i == 1 || i == 4 || i == 6) ? 1 : 0;
            recs << r;
        }
        m_state = StateWith(recs);
        // Anything the window writes to disk goes into the temporary folder.
        m_state->DataDir = m_dir.path();
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_boxes.clear();
        m_answers.clear();
        m_popped.clear();
        m_ended = false;
        // Boxes with only OK are answered Ok. Any other box takes the next queued answer, or
        // Cancel when the queue is empty, so an unplanned question never confirms anything.
        m_screen->setAnswerer([this](MsgIcon, MsgButtons b, const QString& text, const QString&) {
            m_boxes << Box{b, text};
            if (b == MsgButtons::Ok)
                return Answer::Ok;
            return m_answers.isEmpty() ? Answer::Cancel : m_answers.takeFirst();
        });
        // Ending the program only sets a flag, so tests can check whether an answer would have
        // ended it.
        m_screen->setExitHandler([this] { m_ended = true; });
        m_screen->createHiddenWindows();
        m_screen->showMain();
        m_w = m_screen->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(m_w));
        m_w->skinTimer()->stop();
        // Menus are never executed, because a real popup would block the test. Only their object
        // names are recorded.
        m_w->setMenuPopper([this](QMenu* menu, const QPoint&) { m_popped << menu->objectName(); });
        m_drawer = m_w->drawer();
        // The drawer's own interval of 1 ms is checked before the tests replace it.
        QCOMPARE(m_drawer->openTimer()->interval(), 1);
        QCOMPARE(m_drawer->closeTimer()->interval(), 1);
        // The tests tick the slide themselves.
        m_drawer->openTimer()->setInterval(3600000);
        m_drawer->closeTimer()->setInterval(3600000);
    }
    void cleanup()
    {
        // The screen refers to the state, so it is destroyed first.
        m_screen.reset();
        m_state.reset();
    }

    void drawerPlacesAndStacking_data()
    {
        // Each row lists the pictures stacked at one place, top first, with their common rectangle
        // in drawer coordinates.
        QTest::addColumn<QStringList>("stack"); // top first
        QTest::addColumn<QRect>("place");
        QTest::newRow("exit") << QStringList{"CEPad", "ComEND"} << QRect(88, 16, 113, 25);
        QTest::newRow("A") << QStringList{"Com1", "ComDown1"} << QRect(16, 56, 57, 33);
        QTest::newRow("C") << QStringList{"Com3", "ComDown3"} << QRect(80, 56, 57, 33);
        QTest::newRow("ALL") << QStringList{"Com5", "ComDown5"} << QRect(144, 56, 57, 33);
        QTest::newRow("B") << QStringList{"Com2", "ComDown2"} << QRect(16, 96, 57, 33);
        QTest::newRow("D") << QStringList{"Com4", "ComDown4"} << QRect(80, 96, 57, 33);
        QTest::newRow("SET") << QStringList{"Com6", "ComDown6"} << QRect(144, 96, 57, 33);
        QTest::newRow("NEW") << QStringList{"MCPad1", "MainCom1", "MCDown1"}
                             << QRect(16, 144, 89, 33);
        QTest::newRow("EDIT") << QStringList{"MCPad2", "MainCom2", "MCDown2"}
                              << QRect(112, 144, 89, 33);
        QTest::newRow("DEL") << QStringList{"MCPad3", "MainCom3", "MCDown3"}
                             << QRect(16, 184, 89, 33);
        QTest::newRow("SUB") << QStringList{"MCPad4", "MainCom4", "MCDown4"}
                             << QRect(112, 184, 89, 33);
    }
    void drawerPlacesAndStacking()
    {
        QFETCH(QStringList, stack);
        QFETCH(QRect, place);
        QCOMPARE(m_drawer->geometry(), QRect(16, 232, 217, 233));
        // Closed, the cover lies over every place.
        QCOMPARE(m_drawer->childAt(place.center()), m_drawer->comPad());
        openDrawer();
        for (const QString& name : stack) {
            PictureBox* p = m_drawer->picture(name);
            QVERIFY2(p, qPrintable(name));
            QCOMPARE(p->geometry(), place);
            QVERIFY2(!p->pixmap().isNull(), qPrintable(name));
            // Each picture is hidden after it is checked, so the next childAt must find the one
            // below. The loop therefore proves the whole stacking order.
            QCOMPARE(m_drawer->childAt(place.center()), p);
            p->hide(); // uncover the next one down
        }
    }

    void drawerOpensAndClosesInFourteenTicksEachWay()
    {
        PictureBox* cover = m_drawer->comPad();
        click(cover);
        QVERIFY(m_drawer->openTimer()->isActive());
        // The offset after tick n is -3n(6n-1). Tick 1 gives -15, tick 2 gives -66, and tick 14
        // gives -3·14·83 = -3486. The timer stays active until the fourteenth tick, and the
        // cover's y follows CoverTopPixels of the offset.
        for (int n = 1; n <= 14; ++n) {
            m_drawer->openTick();
            const int offset = -3 * n * (6 * n - 1);
            QCOMPARE(m_drawer->slide().offset, offset);
            QCOMPARE(cover->y(), CoverTopPixels(offset));
            QCOMPARE(m_drawer->openTimer()->isActive(), n < 14);
        }
        QCOMPARE(cover->y(), -232);
        QCOMPARE(topAt(pic("MCPad1")), pic("MCPad1"));

        // A click on the drawer's background while it is open starts the close.
        clickDrawerBackground();
        QVERIFY(m_drawer->closeTimer()->isActive());
        for (int n = 1; n <= 14; ++n)
            m_drawer->closeTick();
        QVERIFY(!m_drawer->closeTimer()->isActive());
        QCOMPARE(m_drawer->slide().offset, 0);
        QCOMPARE(cover->y(), 0);
        // Closed again, the cover is back on top over MCPad1's place.
        QCOMPARE(topAt(pic("MCPad1")), cover);
    }

    void requestsWhileTheCoverMovesChangeNothing()
    {
        click(m_drawer->comPad());
        for (int i = 0; i < 5; ++i)
            m_drawer->openTick();
        // This snapshot is taken after five of fourteen ticks. A second click on the cover and
        // keypad 0 on either list must leave the offset and step as they are, and must start no
        // close.
        const DrawerSlide moving = m_drawer->slide();
        click(m_drawer->comPad());
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_0, Qt::KeypadModifier);
        QTest::keyClick(m_w->subBox(), Qt::Key_0, Qt::KeypadModifier);
        QCOMPARE(m_drawer->slide().offset, moving.offset);
        QCOMPARE(m_drawer->slide().SlideStep, moving.SlideStep);
        QVERIFY(!m_drawer->closeTimer()->isActive());
        while (m_drawer->openTimer()->isActive())
            m_drawer->openTick();
        QCOMPARE(m_drawer->slide().offset, DrawerSlide::OpenOffset);

        // At rest the key closes it again.
        QTest::keyClick(m_w->subBox(), Qt::Key_0, Qt::KeypadModifier);
        // Once the drawer is open and at rest, keypad 0 starts the close and does not restart the
        // open.
        QVERIFY(m_drawer->closeTimer()->isActive());
        QVERIFY(!m_drawer->openTimer()->isActive());
    }

    void filterButtonKeepsItsReleaseAndToggles()
    {
        openDrawer();
        click(pic("Com1"));
        // The release stays with Com1; had it reached ComDown1, the filter
        // would be off again.
        QCOMPARE(s().ViewMode, View::A);
        // Slots 1, 5 and 7 match A. Com1 hides, showing ComDown1 below it.
        QCOMPARE(s().ListCount, 3);
        QVERIFY(!shown("Com1"));
        QCOMPARE(topAt(pic("Com1")), pic("ComDown1"));

        // Choosing D while A is on turns A off, so Com1 shows again.
        click(pic("Com4"));
        QCOMPARE(s().ViewMode, View::D);
        QVERIFY(shown("Com1"));
        QCOMPARE(topAt(pic("Com4")), pic("ComDown4"));

        // Pressing the lowered D button turns filtering off: the list empties and the main list's
        // cover shows again.
        click(pic("ComDown4"));
        QCOMPARE(s().ViewMode, View::None);
        QCOMPARE(s().ListCount, 0);
        QCOMPARE(topAt(pic("Com4")), pic("Com4"));
        QVERIFY(!m_w->animePad()->isHidden());
    }

    void f1TwiceWithTheDrawerClosed()
    {
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F1);
        QCOMPARE(s().ViewMode, View::A);
        QCOMPARE(m_w->animeBox()->model()->rowCount(), 3);
        QVERIFY(!shown("Com1"));
        QTest::keyClick(m_w->animeBox(), Qt::Key_F1);
        QCOMPARE(s().ViewMode, View::None);
        QCOMPARE(m_w->animeBox()->model()->rowCount(), 0);
        QVERIFY(shown("Com1"));
        QVERIFY(!m_w->animePad()->isHidden());
        // The function keys change the view without moving the drawer.
        QCOMPARE(m_drawer->slide().offset, 0);
    }

    void filtersAndThePasteItem_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<bool>("pasteEnabled");
        QTest::newRow("A") << Qt::Key_F1 << false;
        QTest::newRow("B") << Qt::Key_F2 << false;
        QTest::newRow("C") << Qt::Key_F3 << false;
        QTest::newRow("D") << Qt::Key_F4 << false;
        QTest::newRow("all") << Qt::Key_F5 << true;
    }
    void filtersAndThePasteItem()
    {
        QFETCH(Qt::Key, key);
        m_w->animeBox()->setFocus();
        // With all records listed, the copy takes row 0, which is slot 1, so ClipData[0] holds Id
        // 1.
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        ClickRow(m_w->animeBox(), 0, Qt::RightButton);
        QCOMPARE(m_popped, QStringList{"MenuCom"});
        action("MenuCom4")->trigger(); // 复制
        QCOMPARE(s().ClipData[0].number(), 1.0);
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5); // off again: the copy stays
        QCOMPARE(s().ViewMode, View::None);
        QTest::keyClick(m_w->animeBox(), key);
        QVERIFY(s().ListCount > 0);
        ClickRow(m_w->animeBox(), 0, Qt::RightButton);
        // The paste item is enabled only under the all-records view, even though the copy is still
        // held.
        QTEST(action("MenuCom5")->isEnabled(), "pasteEnabled");
    }

    void searchReleasesTheFilterButtons()
    {
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F3);
        QVERIFY(!shown("Com3"));
        MCom4(s(), *m_screen);
        Form3* find = m_screen->findWindow();
        QVERIFY(find && find->isVisible());
        find->findMsg()->setText(QStringLiteral("片名"));
        QTest::keyClick(find->findMsg(), Qt::Key_Return);
        QCOMPARE(s().ViewMode, View::FindTitle);
        // A title search leaves every filter button released. F3 then turns C on again rather than
        // off.
        for (const char* name : {"Com1", "Com2", "Com3", "Com4", "Com5"})
            QVERIFY2(shown(name), name);
        QTest::keyClick(m_w->animeBox(), Qt::Key_F3);
        QCOMPARE(s().ViewMode, View::C);
    }

    void hoverPads()
    {
        openDrawer();
        moveTo(pic("CEPad"));
        QVERIFY(!shown("CEPad"));
        QCOMPARE(topAt(pic("CEPad")), pic("ComEND"));
        // Straight from the exit pad onto another pad.
        moveTo(pic("MCPad2"));
        // Moving straight from CEPad to another pad does not bring CEPad back.
        QVERIFY(!shown("MCPad2"));
        QVERIFY(!shown("CEPad"));
        moveTo(pic("MCPad4"));
        QVERIFY(!shown("MCPad4"));
        // Moving from one MCPad to another shows the one left behind. CEPad stays hidden until the
        // pointer reaches the drawer's background.
        QVERIFY(shown("MCPad2"));
        QVERIFY(!shown("CEPad"));
        hoverDrawerBackground();
        for (const char* name : {"CEPad", "MCPad1", "MCPad2", "MCPad3", "MCPad4"})
            QVERIFY2(shown(name), name);
    }

    void mainButtonsRunTheirCommandsOnRelease()
    {
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        // With all records listed, row 2 is slot 3.
        ClickRow(m_w->animeBox(), 2); // slot 3
        openDrawer();

        moveTo(pic("MCPad2"));
        press(pic("MainCom2"));
        // While pressed, MainCom2 keeps its place on top and only looks lifted. The edit starts on
        // release: EditFlag goes from 0 to 1 with EditRec 3.
        QCOMPARE(topAt(pic("MainCom2")), pic("MainCom2")); // keeps the mouse...
        QVERIFY(pic("MainCom2")->isLifted());              // ...drawn as hidden
        QCOMPARE(s().EditFlag, 0);
        release(pic("MainCom2"));
        QVERIFY(!pic("MainCom2")->isLifted());
        QVERIFY(shown("MainCom2"));
        QCOMPARE(s().EditFlag, 1);
        QCOMPARE(s().EditRec, 3);

        // Opening the editor replaced the main window, so it is shown again before the next
        // button.
        m_screen->showMain();
        moveTo(pic("MCPad1"));
        click(pic("MainCom1"));
        // Adding keeps EditRec at the current slot 3, with EditFlag 0.
        QCOMPARE(s().EditFlag, 0);
        QCOMPARE(s().EditRec, 3);

        m_screen->showMain();
        moveTo(pic("MCPad3"));
        // No to the delete question leaves all eight records. Yes removes slot 3, and the later
        // records move up one slot, so slot 3 then holds the former slot 4's title.
        m_answers << Answer::No;
        click(pic("MainCom3"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("确实要删除《片名3》的记录吗？"));
        QCOMPARE(s().RecCount, 8);
        m_answers << Answer::Yes;
        click(pic("MainCom3"));
        QCOMPARE(s().RecCount, 7);
        QCOMPARE(s().at(Field::Title, 3).text(), QStringLiteral("片名4"));
    }

    void waitingButtonMarksTheCurrentRecord()
    {
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        ClickRow(m_w->animeBox(), 0);
        openDrawer();
        press(pic("Com6"));
        // The press only lifts Com6. Slot 1 joins the waiting list on release, so the list becomes
        // 1, 2, 5, 7.
        QVERIFY(pic("Com6")->isLifted());
        QCOMPARE(s().at(Field::Waiting, 1).number(), 0.0);
        release(pic("Com6"));
        QVERIFY(shown("Com6") && !pic("Com6")->isLifted());
        QCOMPARE(s().at(Field::Waiting, 1).number(), 1.0);
        QCOMPARE(Waiting(s()), (QList<int>{1, 2, 5, 7}));
    }

    void statisticsButtonWhileTheWindowIsOpen()
    {
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        openDrawer();
        moveTo(pic("MCPad4"));
        click(pic("MainCom4"));
        QCOMPARE(s().FindOpen, 1);
        QVERIFY(m_screen->findWindow()->isVisible());
        // While the statistics window is open, MCDown4 covers MainCom4's place.
        QCOMPARE(topAt(pic("MainCom4")), pic("MCDown4"));

        // No pad brings MCPad4 back while the window is open.
        moveTo(pic("MCPad1"));
        hoverDrawerBackground();
        QVERIFY(!shown("MCPad4"));
        QCOMPARE(topAt(pic("MainCom4")), pic("MCDown4"));
        // The menu's statistics item is disabled while the window is open.
        ClickRow(m_w->animeBox(), 0, Qt::RightButton);
        QVERIFY(!action("MenuCom7")->isEnabled());

        // Pressing MCDown4 closes the window and puts MCPad4 back on top.
        click(pic("MCDown4"));
        QCOMPARE(s().FindOpen, 0);
        QVERIFY(!m_screen->findWindow()->isVisible());
        QCOMPARE(topAt(pic("MainCom4")), pic("MCPad4"));

        // Alt on a list opens and closes it as well.
        QTest::keyClick(m_w->subBox(), Qt::Key_Alt);
        QCOMPARE(s().FindOpen, 1);
        QVERIFY(!shown("MainCom4"));
        QTest::keyClick(m_w->animeBox(), Qt::Key_Alt);
        QCOMPARE(s().FindOpen, 0);
        QVERIFY(shown("MainCom4"));
    }

    void exitButtonAsksTheThreeWayQuestion()
    {
        openDrawer();
        moveTo(pic("CEPad"));
        // Cancel to the three-way question leaves the program running with its window shown.
        m_answers << Answer::Cancel;
        click(pic("ComEND"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].buttons, MsgButtons::YesNoCancel);
        QCOMPARE(m_boxes[0].text, Text::AskExitText);
        QVERIFY(!m_ended);
        QVERIFY(m_w->isVisible());
    }

    void clickOnTheMainListsCover()
    {
        // One click on the main list's cover starts the drawer opening and lists all eight
        // records.
        click(m_w->animePad());
        QVERIFY(m_drawer->openTimer()->isActive());
        QCOMPARE(s().ViewMode, View::All);
        QCOMPARE(s().ListCount, 8);
        QVERIFY(m_w->animePad()->isHidden());
    }

    void clickOnTheCoverOfAnEmptyCatalogueSwitchesAllOff()
    {
        // Clearing every Id and RecCount leaves an empty catalogue. The all-records view turns on,
        // but the cover stays because there is nothing to list.
        for (int slot = 1; slot <= 8; ++slot)
            s().at(Field::Id, slot) = Cell(0);
        s().RecCount = 0;
        click(m_w->animePad());
        QCOMPARE(s().ViewMode, View::All);
        QVERIFY(!m_w->animePad()->isHidden());
        QVERIFY(!shown("Com5"));
        while (m_drawer->openTimer()->isActive())
            m_drawer->openTick();
        // A second click on the cover turns the all-records view off. The drawer, already open,
        // keeps its offset.
        click(m_w->animePad());
        QCOMPARE(s().ViewMode, View::None);
        QVERIFY(shown("Com5"));
        QCOMPARE(m_drawer->slide().offset, DrawerSlide::OpenOffset);
    }

    void doubleClickEditsTheRecord()
    {
        m_w->animeBox()->setFocus();
        // F2 lists slots 2 and 8, so row 1 of the list is slot 8.
        QTest::keyClick(m_w->animeBox(), Qt::Key_F2); // slots 2 and 8
        QTest::mouseDClick(m_w->animeBox()->viewport(), Qt::LeftButton, {},
                           RowRect(m_w->animeBox(), 1).center());
        QCOMPARE(s().EditFlag, 1);
        QCOMPARE(s().EditRec, 8);
    }

    void rightClickInAnEmptyListUpdatesTheMenuWithoutShowingIt()
    {
        RecordList* box = m_w->animeBox();
        // A right click in an empty list pops no menu, but still sets the items. Paste follows
        // ClipData[0] and the statistics item follows FindOpen.
        QTest::mouseClick(box->viewport(), Qt::RightButton, {}, box->viewport()->rect().center());
        QVERIFY(!action("MenuCom5")->isEnabled());
        QVERIFY(action("MenuCom7")->isEnabled());
        s().ClipData[0] = Cell(1);
        s().FindOpen = 1;
        QTest::mouseClick(box->viewport(), Qt::RightButton, {}, box->viewport()->rect().center());
        QVERIFY(action("MenuCom5")->isEnabled());
        QVERIFY(!action("MenuCom7")->isEnabled());
        QVERIFY(m_popped.isEmpty());

        box->setFocus();
        QTest::keyClick(box, Qt::Key_F5);
        // A left click on a row pops nothing. Only a right click on a row opens MenuCom.
        ClickRow(box, 0, Qt::LeftButton);
        QVERIFY(m_popped.isEmpty());
        ClickRow(box, 0, Qt::RightButton);
        QCOMPARE(m_popped, QStringList{"MenuCom"});
    }

    void waitingToggleActsOnTheMainListsRecord()
    {
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        // Under the all-records view, the waiting list is slots 2, 5 and 7, so its row 2 is slot
        // 7. The main list's row 1 is slot 2.
        ClickRow(m_w->subBox(), 2);                    // slot 7
        ClickRow(m_w->animeBox(), 1, Qt::RightButton); // slot 2
        QAction* waiting = action("MenuCom6");
        QVERIFY(waiting->isChecked());
        // The toggle acts on slot 2, the main list's record, not on the waiting list's selection.
        // Removing from the waiting list shows a notice; putting the record back shows none.
        waiting->trigger();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("当前记录［片名2］已从等待区中移出。"));
        QCOMPARE(s().at(Field::Waiting, 2).number(), 0.0);
        QCOMPARE(s().at(Field::Waiting, 7).number(), 1.0);
        QVERIFY(!waiting->isChecked());
        QCOMPARE(Waiting(s()), (QList<int>{5, 7}));

        waiting->trigger();
        QCOMPARE(s().at(Field::Waiting, 2).number(), 1.0);
        QVERIFY(waiting->isChecked());
        QCOMPARE(m_boxes.size(), 1);
    }

    void waitingListMenu()
    {
        RecordList* sub = m_w->subBox();
        // With nothing listed, a right click on the waiting list pops nothing.
        QTest::mouseClick(sub->viewport(), Qt::RightButton, {}, sub->viewport()->rect().center());
        QVERIFY(m_popped.isEmpty());
        m_w->animeBox()->setFocus();
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        ClickRow(sub, 1, Qt::LeftButton);
        QVERIFY(m_popped.isEmpty());
        // The waiting list holds slots 2, 5 and 7, so row 1 is slot 5.
        ClickRow(sub, 1, Qt::RightButton); // slot 5
        QCOMPARE(m_popped, QStringList{"MenuSub"});
        QVERIFY(action("MenuSub1")->isEnabled());
        action("MenuSub1")->trigger();
        QCOMPARE(s().at(Field::Waiting, 5).number(), 0.0);
        QCOMPARE(Waiting(s()), (QList<int>{2, 7}));
    }

    void keysOfBothLists_data()
    {
        QTest::addColumn<bool>("onSubBox");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QString>("effect");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        struct Row
        {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            const char* onMain;
            const char* onSub;
        };
        const Row rows[] = {
            {"Esc", Qt::Key_Escape, none, "ask exit", "unload"},
            {"Space", Qt::Key_Space, none, "add", "nothing"},
            {"Enter", Qt::Key_Return, none, "edit", "nothing"},
            {"keypad 0", Qt::Key_0, Qt::KeypadModifier, "drawer", "drawer"},
            {"digit 0", Qt::Key_0, none, "nothing", "nothing"},
            {"Alt", Qt::Key_Alt, none, "statistics", "statistics"},
            {"Delete", Qt::Key_Delete, none, "delete", "remove waiting"},
            {"F1", Qt::Key_F1, none, "view 1", "view 1"},
            {"F2", Qt::Key_F2, none, "view 2", "view 2"},
            {"F3", Qt::Key_F3, none, "view 3", "view 3"},
            {"F4", Qt::Key_F4, none, "view 4", "view 4"},
            {"F5", Qt::Key_F5, none, "view 0", "view 0"}, // all was on: now off
        };
        // Each key gets two rows: one sent to the main list and one to the waiting list, each with
        // its own expected effect.
        for (const Row& r : rows) {
            QTest::addRow("%s on AnimeBox", r.name) << false << r.key << r.mods << r.onMain;
            QTest::addRow("%s on SubBox", r.name) << true << r.key << r.mods << r.onSub;
        }
    }
    void keysOfBothLists()
    {
        QFETCH(bool, onSubBox);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QString, effect);

        // View 5 lists all records. Main row 3 is slot 4 and waiting row 1 is slot 5.
        m_w->ACom(5);
        ClickRow(m_w->animeBox(), 3); // slot 4
        ClickRow(m_w->subBox(), 1);   // slot 5
        RecordList* list = onSubBox ? m_w->subBox() : m_w->animeBox();
        list->setFocus();
        // EditFlag 7 is neither value set by add (0) nor edit (1), so it shows whether either ran.
        s().EditFlag = 7;
        // No is queued for any question. For both exit questions this answer ends the program.
        m_answers << Answer::No;
        QTest::keyClick(list, key, mods);

        const bool opening = m_drawer->openTimer()->isActive();
        QCOMPARE(opening, effect == "drawer");
        QCOMPARE(s().FindOpen, effect == "statistics" ? 1 : 0);
        // View N comes from the effect "view N"; every other effect must leave view 5. F5 with all
        // records already on gives view 0.
        QCOMPARE(s().ViewMode, View(effect.startsWith("view ") ? effect.mid(5).toInt() : 5));
        QCOMPARE(s().EditFlag, effect == "add" ? 0 : effect == "edit" ? 1 : 7);
        if (effect == "add" || effect == "edit")
            QCOMPARE(s().EditRec, 4);
        QCOMPARE(s().at(Field::Waiting, 5).number(), effect == "remove waiting" ? 0.0 : 1.0);
        // A view key rebuilds the list, so ListRow is capped at the new count. F2 lists slots 2
        // and 8, which gives 2; view 0 lists nothing, which gives 0. Every other key leaves
        // ListRow at 4.
        QCOMPARE(s().ListRow, effect.startsWith("view ") ? qMin(4, s().ListCount) : 4);

        QString asked;
        if (!m_boxes.isEmpty())
            asked = m_boxes[0].text;
        const QString expected =
            effect == "ask exit" ? Text::AskExitText
            : effect == "unload" ? Text::UnloadText
            : effect == "delete" ? QStringLiteral("确实要删除《片名4》的记录吗？")
            : effect == "remove waiting" ? QStringLiteral("当前记录［片名5］已从等待区中移出。")
                                         : QString();
        QCOMPARE(asked, expected);
        QCOMPARE(m_boxes.size(), expected.isEmpty() ? 0 : 1);
        if (effect == "ask exit")
            QCOMPARE(m_boxes[0].buttons, MsgButtons::YesNoCancel);
        if (effect == "unload")
            QCOMPARE(m_boxes[0].buttons, MsgButtons::YesNoMustChoose);
        // No to either exit question ends the program.
        QCOMPARE(m_ended, effect == "ask exit" || effect == "unload");
    }

    void picturesSayWhatTheyDo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says");
        const struct
        {
            const char* name;
            const char* says;
        } rows[] = {
            {"ComPad", "打开命令抽屉"},   {"CEPad", "结束"},        {"ComEND", "结束"},
            {"Com1", "位置 A"},           {"ComDown1", "位置 A"},   {"Com2", "位置 B"},
            {"ComDown2", "位置 B"},       {"Com3", "位置 C"},       {"ComDown3", "位置 C"},
            {"Com4", "位置 D"},           {"ComDown4", "位置 D"},   {"Com5", "全部记录"},
            {"ComDown5", "全部记录"},     {"Com6", "放入等待区"},   {"ComDown6", "放入等待区"},
            {"MCPad1", "新增记录"},       {"MainCom1", "新增记录"}, {"MCDown1", "新增记录"},
            {"MCPad2", "编辑记录"},       {"MainCom2", "编辑记录"}, {"MCDown2", "编辑记录"},
            {"MCPad3", "删除记录"},       {"MainCom3", "删除记录"}, {"MCDown3", "删除记录"},
            {"MCPad4", "统计查询"},       {"MainCom4", "统计查询"}, {"MCDown4", "统计查询"},
            {"AnimePad", "打开命令抽屉"}, {"SubPad", "等待区"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromUtf8(r.says);
    }
    void picturesSayWhatTheyDo()
    {
        QFETCH(QString, name);
        QFETCH(QString, says);
        // The whole window is searched by object name, and each name must exist.
        auto* p = m_w->findChild<PictureBox*>(name);
        QVERIFY(p);
        QVERIFY2(p->toolTip().contains(says), qPrintable(p->toolTip()));
        QVERIFY2(p->accessibleName().contains(says), qPrintable(p->accessibleName()));
    }

    void iconAndCursors()
    {
        // The window icon is 32×32.
        QCOMPARE(m_w->windowIcon().availableSizes().value(0), QSize(32, 32));
        const QCursor main = m_w->cursor();
        QCOMPARE(main.shape(), Qt::BitmapCursor);
        QCOMPARE(main.pixmap().size(), QSize(32, 32));
        // The main window and the drawer use different 32×32 bitmap cursors, with hotspots (6, 7)
        // and (11, 5).
        QCOMPARE(main.hotSpot(), QPoint(6, 7));
        for (QWidget* w :
             {static_cast<QWidget*>(m_drawer), static_cast<QWidget*>(m_drawer->comPad())}) {
            QCOMPARE(w->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(w->cursor().pixmap().size(), QSize(32, 32));
            QCOMPARE(w->cursor().hotSpot(), QPoint(11, 5));
        }
        // The buttons, the list and the detail label use the standard arrow.
        for (QWidget* w :
             {static_cast<QWidget*>(pic("MainCom1")), static_cast<QWidget*>(m_w->animeBox()),
              static_cast<QWidget*>(m_w->detailLabel(DetailLabel::Data1))})
            QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    }

    // No caption buttons: the window system is asked for a title and a
    // border and nothing more, so it draws no maximise button that would do
    // nothing. The hints are read back where there is an X server (the
    // suite's run under xvfb).
    void noCaptionButtons()
    {
        // None of the four caption-button hints may be set, but the title hint must be.
        const Qt::WindowFlags f = m_w->windowFlags();
        for (Qt::WindowType button : {Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            QVERIFY(!(f & button));
        QVERIFY(f & Qt::WindowTitleHint);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window system's hints are read back on X11 only");
        // The flags must mark both the functions and decorations fields as used. Only title and
        // border may be decorated, and none of the listed window functions may be offered.
        const auto hints = MotifHintsOf(m_w);
        QVERIFY(hints);
        const auto [flags, functions, decorations] = *hints;
        using namespace Motif;
        QCOMPARE(flags & (HintsFunctions | HintsDecorations), HintsFunctions | HintsDecorations);
        QCOMPARE(decorations &
                     (DecorAll | DecorResizeHandle | DecorMenu | DecorMinimize | DecorMaximize),
                 0u);
        QCOMPARE(decorations & (DecorTitle | DecorBorder), DecorTitle | DecorBorder);
        QCOMPARE(functions & (FuncAll | FuncResize | FuncMinimize | FuncMaximize | FuncClose), 0u);
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
