/*
 * Tests the statistics and search window through its real controls. Each test builds a four-record
 * catalogue, creates the hidden windows and fetches the find window, then opens it with
 * Form3_Open. Tests press the mode pads and the search pad, type into the query box, step the disc
 * spinner and press keys. They then check the state's view mode, FindOpen and FindMode, and which
 * records Listed reports. Other tests check the fixed layout, the figures in the List labels and
 * how those labels shrink their font to show a figure whole. The last checks that a skin change
 * reaches the window while it is still hidden.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "find_window.h"
#include "fit_text.h"
#include "form3.h"
#include "picture_box.h"
#include "skins.h"
#include "window_support.h"

#include <QFontInfo>

#include <QtTest/QTest>

// The statistics and search window driven through its real controls.
class TestForm3 : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    // Built on m_state, so cleanup resets it first; m_w points into it and is only used between
    // init and cleanup.
    std::unique_ptr<AppScreen> m_screen;
    Form3* m_w = nullptr;

    // Opens the find window through Form3_Open on the shared state and screen; tests call it
    // before reading figures or searching.
    void open() { Form3_Open(*m_state, *m_screen); }
    // Record numbers listed by the current view, counted from 1: {1, 2} means the first two
    // records.
    QList<int> listed() const { return Listed(*m_state); }

private slots:
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        // Four records with 3, 1, 5 and 0 discs, 9 in all; the fourth is blank but for its type
        // and serves the zero-disc search. The text 晴 appears in the first title and in the third
        // record's fourth field.
        m_state = StateWith({
            {"晴空", "DVD-9", 3, "冒险", "★★★★", "A-1", "", "", 1},
            {"夜空", "DVD-5", 1, "科幻", "★", "B", "", "", 0},
            {"雨夜", "MPEG", 5, "晴天", "☆", "C", "", "", 0},
            {"", "CDROM", 0, "", "", "", "", "", 0},
        });
        m_screen = std::make_unique<AppScreen>(*m_state);
        // The find window exists hidden before any test opens it, which skinReachesTheHiddenWindow
        // relies on.
        m_screen->createHiddenWindows();
        m_w = m_screen->findWindow();
        QVERIFY(m_w);
    }
    void cleanup()
    {
        // The screen goes first because it was constructed from the state.
        m_screen.reset();
        m_state.reset();
    }

    void windowLayout()
    {
        // Fixed size, place, texts and fonts, checked before the window is ever opened.
        QCOMPARE(m_w->size(), QSize(580, 350));
        QCOMPARE(m_w->pos(), QPoint(0, 0));
        QVERIFY(m_w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_w->windowTitle(), QStringLiteral("统计查询"));
        QCOMPARE(m_w->findMsg()->toolTip(), QStringLiteral("输入查询信息"));
        QCOMPARE(m_w->findDisc()->toolTip(), QStringLiteral("选择碟数（按碟数查询）"));
        QVERIFY(m_w->findDisc()->isReadOnly());
        QCOMPARE(m_w->findMsg()->geometry(), QRect(112, 264, 105, 25));
        QCOMPARE(m_w->list(4)->geometry(), QRect(232, 56, 89, 25));
        QVERIFY(m_w->findMsg()->font().bold());
        QCOMPARE(m_w->findMsg()->font().pointSize(), 18);
        QCOMPARE(m_w->findMsg()->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void openShowsFiguresWithoutBlocking()
    {
        open();
        QVERIFY(m_w->isVisible());
        QVERIFY(!m_w->isModal());
        QCOMPARE(m_state->FindOpen, 1);
        // Worked figures: 3+1+5+0 gives 9 discs, there are 4 records, and 4/9 shows as 44.44% to
        // two decimals.
        QCOMPARE(m_w->list(1)->text(), QStringLiteral("9"));
        QCOMPARE(m_w->list(2)->text(), QStringLiteral("4"));
        QCOMPARE(m_w->list(4)->text(), QStringLiteral("44.44%"));
        // Figures stay as counted while the window is open.
        m_state->at(Field::Discs, 1) = Cell(50);
        // A cell changed behind the open window leaves the label as counted at opening.
        QCOMPARE(m_w->list(1)->text(), QStringLiteral("9"));
    }

    void everyOpeningStartsAfresh()
    {
        open();
        QTest::mousePress(m_w->findModePad(3), Qt::LeftButton);
        QTest::mouseRelease(m_w->findModePad(3), Qt::LeftButton);
        // The spinner counts backwards: findDisc shows 99 minus its value, so 97 reads 2 and 99
        // reads 0.
        m_w->disc()->setValue(97);
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("2"));
        m_w->findMsg()->insert(QStringLiteral("空"));
        QTest::keyClick(m_w->findMsg(), Qt::Key_Return);
        // Pad 3 with Return searches by disc count, so the view becomes FindDiscEqual whatever
        // query was typed.
        QCOMPARE(m_state->ViewMode, View::FindDiscEqual);
        QTest::keyClick(m_w->findMsg(), Qt::Key_Escape);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_state->FindOpen, 0);

        open();
        // After Escape and a fresh opening every input is reset: mode 1 with its pad hidden, pad 3
        // shown again, an empty query, and the spinner at 99 showing 0.
        QCOMPARE(m_state->FindMode, 1);
        QVERIFY(!m_w->findModePad(1)->isVisible());
        QVERIFY(m_w->findModePad(3)->isVisible());
        QCOMPARE(m_w->findMsg()->text(), QString());
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("0"));
        QCOMPARE(m_w->disc()->value(), 99);
    }

    void modesUseTheirOwnInput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("expected");
        // Positions 96 and 99 mean 3 and 0 discs. The title 空 finds records 1 and 2. Any text 晴
        // finds 1 by its title and 3 by its 晴天 field. Three discs equal finds 1, more than three
        // finds 3, and zero discs finds only record 4.
        QTest::newRow("title") << 1 << "空" << 96 << QList<int>{1, 2};
        QTest::newRow("any text") << 2 << "晴" << 96 << QList<int>{1, 3};
        QTest::newRow("discs equal") << 3 << "空" << 96 << QList<int>{1};
        QTest::newRow("discs more") << 4 << "空" << 96 << QList<int>{3};
        QTest::newRow("zero discs") << 3 << "" << 99 << QList<int>{4};
    }
    void modesUseTheirOwnInput()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QList<int>, expected);
        open();
        QTest::mousePress(m_w->findModePad(mode), Qt::LeftButton);
        m_w->findMsg()->setText(text);
        m_w->disc()->setValue(position);
        QTest::keyClick(m_w->findMsg(), Qt::Key_Enter);
        // Mode n selects View(5 + n), so mode 1 gives View(6), FindTitle, and mode 3 gives
        // FindDiscEqual.
        QCOMPARE(m_state->ViewMode, View(5 + mode));
        QCOMPARE(listed(), expected);
    }

    void pressMoveReleaseStillSearches()
    {
        open();
        m_w->findMsg()->setText(QStringLiteral("夜"));
        QTest::mousePress(m_w->findPad(), Qt::LeftButton);
        // A press alone only lifts the pad; the search waits for the release.
        QVERIFY(m_w->findPad()->isLifted());
        QCOMPARE(m_state->ViewMode, View::None);
        // Released away from the pad at (400, 60), the title search for 夜 still runs and finds
        // records 2 and 3.
        QTest::mouseRelease(m_w->findPad(), Qt::LeftButton, {}, QPoint(400, 60));
        QVERIFY(!m_w->findPad()->isLifted());
        QCOMPARE(m_state->ViewMode, View::FindTitle);
        QCOMPARE(listed(), (QList<int>{2, 3}));
    }

    void keyboardReachesEveryControl()
    {
        open();
        // Focus checks need the window active, hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QCOMPARE(m_w->focusWidget(), m_w->findMsg());
        // Tab cycles through the three inputs in this order and wraps from the query box back to
        // the spinner.
        const QList<QWidget*> stops = {m_w->disc(), m_w->findDisc(), m_w->findMsg()};
        for (QWidget* next : stops) {
            QTest::keyClick(m_w->focusWidget(), Qt::Key_Tab);
            QCOMPARE(m_w->focusWidget(), next);
        }
        QTest::keyClick(m_w->focusWidget(), Qt::Key_Tab);
        QCOMPARE(m_w->focusWidget(), m_w->disc());
        // Up adds a disc, Down takes one away, as the arrows do.
        QTest::keyClick(m_w->disc(), Qt::Key_Up);
        QTest::keyClick(m_w->disc(), Qt::Key_Up);
        // Two Ups move the spinner from 99 to 97, shown as 2; one Down moves it to 98, shown as 1.
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("2"));
        QTest::keyClick(m_w->disc(), Qt::Key_Down);
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("1"));
    }

    void enterSearchesFromEachControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        // Each of the three inputs, found by object name, with both Return and keypad Enter,
        // giving six rows.
        for (const char* c : {"FindMsg", "Disc", "FindDisc"}) {
            QTest::addRow("%s, Return", c) << QString::fromLatin1(c) << int(Qt::Key_Return);
            QTest::addRow("%s, keypad Enter", c) << QString::fromLatin1(c) << int(Qt::Key_Enter);
        }
    }
    void enterSearchesFromEachControl()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        open();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        QTest::mousePress(m_w->findModePad(3), Qt::LeftButton);
        QWidget* w = m_w->findChild<QWidget*>(control);
        w->setFocus();
        QCOMPARE(m_w->focusWidget(), w);
        // Up moves the spinner only when it has focus. From Disc the spinner reaches 98, one disc,
        // listing record 2. From the other inputs it stays at 99, zero discs, listing record 4.
        QTest::keyClick(w, Qt::Key_Up);
        QTest::keyClick(w, Qt::Key(key));
        QCOMPARE(m_state->ViewMode, View::FindDiscEqual);
        QCOMPARE(listed(), control == QLatin1String("Disc") ? QList<int>{2} : QList<int>{4});
    }

    void altReleaseCloses()
    {
        open();
        // Releasing Alt alone closes the window and clears FindOpen, as Escape does.
        QTest::keyRelease(m_w->findMsg(), Qt::Key_Alt);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_state->FindOpen, 0);
    }

    void spinnerStaysWithinLimits()
    {
        open();
        // The range is 0 to 99 discs with no wrap. Adding at 99 keeps 0 discs. From 1, two steps
        // down stop at value 0, shown as 99.
        m_w->disc()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("0"));
        m_w->disc()->setValue(1);
        m_w->disc()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("99"));
        m_w->disc()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(m_w->findDisc()->text(), QStringLiteral("99"));
    }

    // Up to 495000 discs (5000 records of 99) and any share: each figure is
    // drawn whole in its label, in the label's font made only as small as
    // the figure needs.
    void figuresShowWhole_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<QString>("figure");
        // Labels 1 to 14 each get the widest figure: 100.00% for the fourth, a share, and six
        // digits for the rest.
        for (int i = 1; i <= 14; ++i)
            QTest::addRow("List%d, six digits", i) << i << (i == 4 ? "100.00%" : "495000");
        QTest::newRow("List5, three digits") << 5 << "999";
        QTest::newRow("List1, one digit") << 1 << "0";
    }
    void figuresShowWhole()
    {
        QFETCH(int, label);
        QFETCH(QString, figure);
        open();
        m_w->setStatLabel(label, figure);
        // Each List label is a FitLabel, whose shownFont is the font it actually draws with.
        auto* l = qobject_cast<FitLabel*>(m_w->list(label));
        QVERIFY(l);
        QCOMPARE(l->text(), figure);
        const QFont shown = l->shownFont();
        QCOMPARE(shown.family(), l->font().family());
        QVERIFY(shown.bold());
        const int size = QFontInfo(l->font()).pixelSize();
        const int px = QFontInfo(shown).pixelSize();
        // The shown font never grows past the label's own pixel size.
        QVERIFY(px <= size);
        // No smaller than needed: a pixel more would not fit, by its advance
        // or by the ink of its last glyph.
        const auto fits = [&](const QFont& f) {
            const QFontMetricsF m(f);
            return m.horizontalAdvance(figure) <= l->width() &&
                   m.tightBoundingRect(figure).right() <= l->width();
        };
        QVERIFY(fits(shown));
        // When the font was shrunk, the next pixel size up must fail to fit, which shows it was
        // shrunk no further than needed.
        if (px < size) {
            QFont larger = shown;
            larger.setPixelSize(px + 1);
            QVERIFY(!fits(larger));
        }
        // Drawn as wide as the figure is: nothing cut at the label's edge.
        const QColor colour = l->palette().color(QPalette::WindowText);
        // The ink span drawn in the label is compared with the same text drawn freely in the shown
        // font and colour. Spans within one pixel of each other mean nothing was clipped.
        const auto [first, last] = InkColumns(DrawnOnWhite(l));
        const auto [freeFirst, freeLast] = InkColumns(TextOnWhite(figure, shown, colour));
        QVERIFY(first >= 0 && last < l->width());
        QVERIFY2(std::abs((last - first) - (freeLast - freeFirst)) <= 1,
                 qPrintable(QStringLiteral("drawn %1 px of %2")
                                .arg(last - first + 1)
                                .arg(freeLast - freeFirst + 1)));
    }

    void skinReachesTheHiddenWindow()
    {
        // SkinNo is set to 0 before SkinNight. The hidden window must still take the night
        // colours, background and find pad picture.
        m_state->SkinNo = 0;
        SkinNight(*m_state, *m_screen);
        QVERIFY(!m_w->isVisible());
        QCOMPARE(m_w->findMsg()->palette().color(QPalette::Base), QColor(220, 166, 118));
        QCOMPARE(m_w->findDisc()->palette().color(QPalette::Base), QColor(220, 166, 118));
        QCOMPARE(m_w->backgroundName(), QStringLiteral("SkinMain2"));
        QCOMPARE(m_w->findPad()->pictureName(), QStringLiteral("form3/SkinFindPad2"));
        QVERIFY(!m_w->findPad()->pixmap().isNull());
    }
};

// QTEST_MAIN supplies main, creating the application and running every private slot with init and
// cleanup around each.
QTEST_MAIN(TestForm3)
#include "tst_form3.moc"
