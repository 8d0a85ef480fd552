/*
 * Drives the real main window through AppScreen over twelve generated records and checks the main
 * list, the waiting list and the details panel together. Every test starts from init, which builds
 * the State, shows the main window and calls RefreshList with skin 1 and the all-records view.
 * cleanup destroys the screen before the State it was built on and resets the keyboard interval
 * that typing tests raise. Tests act through clicks and key events on the RecordList widgets, then
 * read both the shared State fields (ListRow, WaitRow, FocusList) and the widgets, so they check
 * that the two agree.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "drawer.h"
#include "fit_text.h"
#include "form1.h"
#include "form2.h"
#include "lists.h"
#include "record_list.h"
#include "window_support.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest/QTest>

// The two lists and the details panel of the real main window.
class TestMainLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    // Built on *m_state, so it is reset before m_state in cleanup.
    std::unique_ptr<AppScreen> m_screen;
    // Not owned: points into m_screen's main window and is valid only between init and cleanup.
    Form1* m_w = nullptr;

    // Text of one details-panel label; Data1 holds the title in 《》.
    QString detail(DetailLabel l) const { return m_w->detailLabel(l)->text(); }

private slots:
    // Application set-up once for the whole case, not per test.
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        // Odd records sit at A-1 (1, 3, …, 11, six of them) and even ones at B; records 3, 6, 9
        // and 12 are waiting, so the waiting list has four rows.
        QList<Rec> recs;
        for (int i = 1; i <= 12; ++i) {
            Rec r;
            r.title = QStringLiteral("片名%1").arg(i);
            r.location = i % 2 ? QStringLiteral("A-1") : QStringLiteral("B");
            r.rating = QStringLiteral("★★");
            // A 100-character synopsis, long enough for the paging test to need more than one
            // page.
            r.synopsis = QString(100, QChar(u'x'));
            r.waiting = i % 3 == 0 ? 1 : 0;
            recs << r;
        }
        m_state = StateWith(recs);
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_screen->showMain();
        m_w = m_screen->mainWindow();
        // Skin and view are set after showMain and take effect through the RefreshList that
        // follows.
        m_state->SkinNo = 1;
        m_state->ViewMode = View::All;
        RefreshList(*m_state, *m_screen);
    }
    void cleanup()
    {
        m_screen.reset();
        m_state.reset();
        // Undoes the longer interval set by typing tests so the next test starts without it.
        QApplication::setKeyboardInputInterval(-1);
    }

    void refreshFillsBothListsAndUncovers()
    {
        QCOMPARE(m_w->animeBox()->model()->rowCount(), 12);
        // Four rows, from waiting records 3, 6, 9 and 12.
        QCOMPARE(m_w->subBox()->model()->rowCount(), 4);
        QVERIFY(!m_w->animePad()->isVisible());
        QVERIFY(!m_w->subPad()->isVisible());
        // The "A" suffix marks the main list as active; "B" appears when the waiting list is.
        QCOMPARE(m_w->backgroundName(), QStringLiteral("SkinMain1A"));
        QCOMPARE(detail(DetailLabel::Data1), QStringLiteral("《片名1》"));
        QCOMPARE(m_w->animeBox()->currentGridRow(), 0);
        // A row's text is its 1-based number followed by the bracketed title.
        QCOMPARE(m_w->animeBox()->model()->index(0, 0).data().toString(),
                 QStringLiteral(" 1.   《片名1》"));
    }

    void clickingRowsMakesTheirListActive()
    {
        // Grid rows are 0-based and State rows 1-based: grid row 4 is ListRow 5, record 5.
        ClickRow(m_w->animeBox(), 4);
        QCOMPARE(m_state->ListRow, 5);
        QCOMPARE(m_state->FocusList, ActiveList::Main);
        QCOMPARE(detail(DetailLabel::Data1), QStringLiteral("《片名5》"));

        // Waiting grid row 1 is the second waiting record, record 6; the main list keeps its row
        // 5.
        ClickRow(m_w->subBox(), 1);
        QCOMPARE(m_state->WaitRow, 2);
        QCOMPARE(m_state->FocusList, ActiveList::Wait);
        QCOMPARE(m_w->backgroundName(), QStringLiteral("SkinMain1B"));
        QCOMPARE(detail(DetailLabel::Data1), QStringLiteral("《片名6》"));
        QCOMPARE(m_state->ListRow, 5);
    }

    void keysShowTheRecordWithoutChangingTheActiveList()
    {
        // Makes the waiting list active first, so the key test can show that arrows leave it
        // active.
        ClickRow(m_w->subBox(), 0);
        QCOMPARE(m_state->FocusList, ActiveList::Wait);
        m_w->animeBox()->setFocus();
        // Down from grid row 0 moves to ListRow 2 and shows record 2 while FocusList stays Wait.
        QTest::keyClick(m_w->animeBox(), Qt::Key_Down);
        QCOMPARE(m_state->ListRow, 2);
        QCOMPARE(detail(DetailLabel::Data1), QStringLiteral("《片名2》"));
        QCOMPARE(m_state->FocusList, ActiveList::Wait);
        QCOMPARE(m_w->backgroundName(), QStringLiteral("SkinMain1B"));
    }

    void refreshKeepsTheRowSilently()
    {
        ClickRow(m_w->animeBox(), 7);
        QCOMPARE(m_state->ListRow, 8);
        // Counts only user-driven row changes; a refresh must emit none.
        QSignalSpy spy(m_w->animeBox(), &RecordList::userRowChanged);
        m_state->ViewMode = View::A; // six records at location A-1
        RefreshList(*m_state, *m_screen);
        QCOMPARE(spy.count(), 0);
        // Six rows remain, so the old ListRow 8 ends on the last row, 6 (grid row 5), which is
        // record 11.
        QCOMPARE(m_state->ListRow, 6);
        QCOMPARE(m_w->animeBox()->currentGridRow(), 5);
        QCOMPARE(detail(DetailLabel::Data1), QStringLiteral("《片名11》"));
    }

    void viewZeroCoversBothLists()
    {
        // View::None with ListCount 0 covers both lists with their pads, empties them, clears the
        // panel and drops the background suffix.
        m_state->ViewMode = View::None;
        m_state->ListCount = 0;
        RefreshList(*m_state, *m_screen);
        QVERIFY(m_w->animePad()->isVisible());
        QVERIFY(m_w->subPad()->isVisible());
        QCOMPARE(m_w->animeBox()->model()->rowCount(), 0);
        QCOMPARE(detail(DetailLabel::Data1), QString());
        QCOMPARE(m_w->backgroundName(), QStringLiteral("SkinMain1"));
    }

    void clickOnSynopsisPagesOn()
    {
        // The first synopsis line shows 32 of the 100 characters.
        QCOMPARE(detail(DetailLabel::Data7_0), QString(32, QChar(u'x')));
        QTest::mouseClick(m_w->detailLabel(DetailLabel::Data7_1), Qt::LeftButton);
        // One click moves to the next page: only the last 4 characters are left, on the first
        // line, and the second line is empty.
        QCOMPARE(detail(DetailLabel::Data7_0), QString(4, QChar(u'x')));
        QCOMPARE(detail(DetailLabel::Data7_1), QString());
    }

    // A title too long for the panel ends in "…" where it is cut, at the end
    // of a Latin word, and shows whole in the tool tip of its row.
    void longTitleInThePanel_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("wholeWords");
        // wholeWords is true only where the cut must fall just before a space.
        QTest::newRow("Latin words")
            << "Brave Battle Warriors and the Crystal Kingdom of Endless Sky" << true;
        QTest::newRow("Chinese") << QStringLiteral("晨光列车").repeated(15) << false;
        QTest::newRow("mixed")
            << QStringLiteral("机动战士高达 Mobile Suit Gundam 逆袭的夏亚 Char's Counterattack")
            << true;
        QTest::newRow("one long word")
            << "SupercalifragilisticexpialidociousSuperheroesofthenorthskyxx" << false;
        QTest::newRow("short") << QStringLiteral("晨光列车") << false;
    }
    void longTitleInThePanel()
    {
        QFETCH(QString, title);
        QFETCH(bool, wholeWords);
        // Changes record 1's title in place; the RefreshList after it puts the new title in the
        // panel.
        m_state->at(Field::Title, 1) = Cell(title);
        RefreshList(*m_state, *m_screen);
        auto* label = qobject_cast<FitLabel*>(m_w->detailLabel(DetailLabel::Data1));
        QVERIFY(label);
        const QString whole = u'《' + title + u'》';
        // text() always keeps the whole title; shownText() is what is drawn.
        QCOMPARE(label->text(), whole);
        const QString shown = label->shownText();
        const QFontMetricsF m(label->font());
        // Fits: drawn unchanged. Otherwise it must be cut and end in "…》".
        if (m.horizontalAdvance(whole) <= label->width()) {
            QCOMPARE(shown, whole);
        } else {
            QVERIFY2(shown.startsWith(u'《') && shown.endsWith(QStringLiteral("…》")),
                     qPrintable(shown));
            // Drops the leading 《 and the trailing "…》"; for a shown "《Brave…》" (8 characters)
            // kept is mid(1, 5), "Brave".
            const QString kept = shown.mid(1, shown.size() - 3);
            QVERIFY(title.startsWith(kept));
            // At least four title characters survive the cut.
            QVERIFY(kept.size() >= 4);
            if (wholeWords)
                QVERIFY2(title.at(kept.size()) == u' ', qPrintable(kept));
        }
        // Drawn whole, and using the room it has.
        const QColor red = label->palette().color(QPalette::WindowText);
        // Compares the ink width of the label as drawn with the same text drawn freely; a
        // difference over one pixel means clipping or squeezing.
        const auto [first, last] = InkColumns(DrawnOnWhite(label));
        const auto [freeFirst, freeLast] = InkColumns(TextOnWhite(shown, label->font(), red));
        QVERIFY(std::abs((last - first) - (freeLast - freeFirst)) <= 1);
        // A cut text must reach past three quarters of the label's width rather than leave room
        // unused.
        if (shown != whole)
            QVERIFY2(last > label->width() * 3 / 4, qPrintable(QString::number(last)));
    }

    void typingFindsARow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        // The titles land on records 5, 7 and 9, grid rows 4, 6 and 8; pinyin initials, full
        // syllables or a mix all find 晨光列车.
        QTest::newRow("initials") << "cglc" << 4;
        QTest::newRow("full pinyin") << "chenguanglieche" << 4;
        QTest::newRow("mixed") << "chenglc" << 4;
        QTest::newRow("other reading") << "zhangmen" << 6;
        QTest::newRow("Latin") << "CLAN" << 8;
        // A typed number finds record 11, grid row 10.
        QTest::newRow("row number") << "11" << 10;
        QTest::newRow("no match leaves the row") << "xq" << 0;
    }
    void typingFindsARow()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        // A 60 s interval keeps every typed key in one search.
        QApplication::setKeyboardInputInterval(60000);
        const QStringList titles = {"晨光列车", "长门有希", "Clannad"};
        for (int i = 0; i < titles.size(); ++i)
            m_state->at(Field::Title, 5 + 2 * i) = Cell(titles[i]);
        RefreshList(*m_state, *m_screen);
        RecordList* list = m_w->animeBox();
        list->setFocus();
        QCOMPARE(list->currentGridRow(), 0);
        for (QChar c : typed)
            QTest::keyClick(list, c.toLatin1());
        QCOMPARE(list->currentGridRow(), row);
        // As the arrow keys do: the record shows, the active list stays.
        QCOMPARE(m_state->ListRow, row + 1);
        QCOMPARE(detail(DetailLabel::Data1),
                 u'《' + m_state->at(Field::Title, row + 1).text() + u'》');
        QCOMPARE(m_state->FocusList, ActiveList::Main);
        QVERIFY(list->typingHint()->isVisible());
        QVERIFY(list->typingHint()->text().contains(typed.toLower()));
        // The no-match text appears exactly when the search found nothing and left row 0.
        QCOMPARE(list->typingHint()->text().contains(QStringLiteral("没有找到")), row == 0);
        QVERIFY(list->rect().contains(list->typingHint()->geometry()));
    }

    // The hint never lies over the row that typing found, its location tag
    // included, wherever that row stands in the rows in view.
    void typingHintLeavesTheFoundRowInView_data()
    {
        QTest::addColumn<bool>("waitList");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::newRow("main, top") << false << "1" << 0;
        QTest::newRow("main, middle") << false << "10" << 9;
        QTest::newRow("main, last in view") << false << "15" << 14;
        QTest::newRow("main, after a scroll") << false << "30" << 29;
        // The waiting list holds records 3, 6 and 9 as grid rows 0, 1 and 2.
        QTest::newRow("waiting, first") << true << "3" << 0;
        QTest::newRow("waiting, second") << true << "6" << 1;
        QTest::newRow("waiting, third") << true << "9" << 2;
    }
    void typingHintLeavesTheFoundRowInView()
    {
        QFETCH(bool, waitList);
        QFETCH(QString, typed);
        QFETCH(int, row);
        QApplication::setKeyboardInputInterval(60000);
        // Slots 13–30 get location D; with RecCount 30 the main list has 30 rows, so row 29 needs
        // a scroll.
        for (int slot = 13; slot <= 30; ++slot)
            PutRecord(
                *m_state, slot,
                {.title = QStringLiteral("片名%1").arg(slot), .rating = "★", .location = "D"});
        m_state->RecCount = 30;
        RefreshList(*m_state, *m_screen);
        RecordList* list = waitList ? m_w->subBox() : m_w->animeBox();
        list->setFocus();
        QTest::keyClicks(list, typed);
        QCOMPARE(list->currentGridRow(), row);
        QLabel* hint = list->typingHint();
        QVERIFY(hint->isVisible());
        QVERIFY(list->rect().contains(hint->geometry()));
        // The whole row as it shows, to the end of its tag.
        QRect found = list->visualRect(list->model()->index(row, 0));
        found.translate(list->viewport()->pos());
        // The found row must be at least partly scrolled into view.
        QVERIFY(found.intersects(list->viewport()->geometry()));
        QVERIFY2(!hint->geometry().intersects(found),
                 qPrintable(QStringLiteral("hint %1,%2 %3x%4 over row at %5")
                                .arg(hint->x())
                                .arg(hint->y())
                                .arg(hint->width())
                                .arg(hint->height())
                                .arg(found.y())));
    }

    void typingStartsAfreshAfterAPause()
    {
        // A 150 ms interval, so the hint hides soon and the next key starts a new search.
        QApplication::setKeyboardInputInterval(150);
        // Record 3 starts with c in pinyin (grid row 2); record 8 starts with g (grid row 7).
        m_state->at(Field::Title, 3) = Cell(QStringLiteral("晨光"));
        m_state->at(Field::Title, 8) = Cell(QStringLiteral("Gankutsuou"));
        RefreshList(*m_state, *m_screen);
        RecordList* list = m_w->animeBox();
        QTest::keyClick(list, 'c');
        QCOMPARE(list->currentGridRow(), 2);
        // Waits for the pause to end the search.
        QTRY_VERIFY(!list->typingHint()->isVisible());
        // "g" alone now, not "cg".
        QTest::keyClick(list, 'g');
        QCOMPARE(list->currentGridRow(), 7);
    }

    void typingInTheWaitingList()
    {
        QApplication::setKeyboardInputInterval(60000);
        // Record 9 is the third waiting record: grid row 2, WaitRow 3.
        m_state->at(Field::Title, 9) = Cell(QStringLiteral("进击的巨人"));
        RefreshList(*m_state, *m_screen);
        RecordList* list = m_w->subBox();
        QTest::keyClicks(list, QStringLiteral("jjd"));
        QCOMPARE(list->currentGridRow(), 2);
        QCOMPARE(m_state->WaitRow, 3);
        QCOMPARE(detail(DetailLabel::Data1), QStringLiteral("《进击的巨人》"));
        // Typing in the waiting list leaves FocusList on Main and the main list on row 0.
        QCOMPARE(m_state->FocusList, ActiveList::Main);
        QCOMPARE(m_w->animeBox()->currentGridRow(), 0);
    }

    // Letters with Ctrl or Alt and the keypad are not typing; Space and the
    // other keys of the lists keep their commands.
    void keysThatAreNotTyping()
    {
        QApplication::setKeyboardInputInterval(60000);
        RecordList* list = m_w->animeBox();
        // Keypad digits and Ctrl or Alt letters must neither move the row nor show the hint.
        QTest::keyClick(list, Qt::Key_1, Qt::KeypadModifier);
        QTest::keyClick(list, Qt::Key_2, Qt::KeypadModifier);
        QTest::keyClick(list, 'p', Qt::ControlModifier);
        QTest::keyClick(list, 'p', Qt::AltModifier);
        QCOMPARE(list->currentGridRow(), 0);
        QVERIFY(!list->typingHint()->isVisible());
        // Keypad 0 still works the drawer.
        QTest::keyClick(list, Qt::Key_0, Qt::KeypadModifier);
        // Keypad 0 starts the drawer's open timer.
        QVERIFY(m_w->drawer()->openTimer()->isActive());
        // Typing, then Space: the editor opens to add, as Space always does.
        QTest::keyClick(list, '1');
        // '1' finds record 1, already current, so the row stays 0 but the hint shows.
        QCOMPARE(list->currentGridRow(), 0);
        QVERIFY(list->typingHint()->isVisible());
        // Space needs the editor to exist before it can show it.
        m_screen->createHiddenWindows();
        QTest::keyClick(list, Qt::Key_Space);
        QVERIFY(m_screen->editor()->isVisible());
        // Space also ends the typing and hides the hint.
        QVERIFY(!list->typingHint()->isVisible());
    }
};

// Runs every private slot above with a QApplication.
QTEST_MAIN(TestMainLists)
#include "tst_main_lists.moc"
