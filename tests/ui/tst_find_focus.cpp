#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "drawer.h"
#include "form1.h"
#include "form3.h"
#include "picture_box.h"
#include "record_list.h"
#include "window_support.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

// The keyboard follows the statistics window: in its search box from the
// moment it opens, back to the list it came from when it closes. Run on the
// offscreen platform and on a bare X server, where no window manager hands
// the keyboard to a new window.
class TestFindFocus : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    std::unique_ptr<AppScreen> m_screen;
    Form1* m_w = nullptr;
    Form3* m_find = nullptr;

    // What the user types reaches the window that has the keyboard, and
    // in it the control that has the focus.
    void type(const QString& keys)
    {
        QWindow* target = QGuiApplication::focusWindow();
        QVERIFY(target);
        for (QChar c : keys)
            QTest::keyClick(target, c.toLatin1());
    }
    void key(Qt::Key k)
    {
        QWindow* target = QGuiApplication::focusWindow();
        QVERIFY(target);
        QTest::keyClick(target, k);
    }
    void verifyKeyboardIn(QWidget* w)
    {
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        QTRY_COMPARE(QGuiApplication::focusWindow(), w->window()->windowHandle());
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }

private slots:
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        m_state = StateWith({{.title = "Alpha", .rating = "★", .location = "A-1", .waiting = 1},
                             {.title = "Beta", .rating = "★", .location = "B", .waiting = 1},
                             {.title = "Gamma", .rating = "★", .location = "C"}});
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_screen->setExitHandler([] {});
        m_screen->setAnswerer([](MsgIcon, MsgButtons, const QString& text, const QString&) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                         __LINE__);
            return Answer::Cancel;
        });
        m_screen->createHiddenWindows();
        m_screen->showMain();
        m_w = m_screen->mainWindow();
        m_find = m_screen->findWindow();
        m_w->skinTimer()->stop();
        m_w->setMenuPopper([](QMenu*, const QPoint&) {});
        m_w->ACom(5);
        m_w->animeBox()->setFocus();
        verifyKeyboardIn(m_w->animeBox());
    }
    void cleanup()
    {
        m_screen.reset();
        m_state.reset();
    }

    void altOpensWithTheKeyboardThenEnterSearches_data()
    {
        QTest::addColumn<bool>("fromWaitingList");
        QTest::newRow("main list") << false;
        QTest::newRow("waiting list") << true;
    }
    void altOpensWithTheKeyboardThenEnterSearches()
    {
        QFETCH(bool, fromWaitingList);
        RecordList* list = fromWaitingList ? m_w->subBox() : m_w->animeBox();
        list->setFocus();
        verifyKeyboardIn(list);
        key(Qt::Key_Alt);
        QVERIFY(m_find->isVisible());
        verifyKeyboardIn(m_find->findMsg());
        type(QStringLiteral("Bet"));
        QCOMPARE(m_find->findMsg()->text(), QStringLiteral("Bet"));
        key(Qt::Key_Return);
        QCOMPARE(m_state->ViewMode, View::FindTitle);
        QCOMPARE(Listed(*m_state), QList<int>{2});
        // Esc closes it, not the program; the keys go back to the list.
        key(Qt::Key_Escape);
        QVERIFY(!m_find->isVisible());
        QCOMPARE(m_state->FindOpen, 0);
        verifyKeyboardIn(list);
    }

    void subButtonOpensWithTheKeyboard()
    {
        m_w->ComBoxON();
        while (m_w->drawer()->openTimer()->isActive())
            m_w->drawer()->openTick();
        PictureBox* sub = m_w->drawer()->picture(QStringLiteral("MainCom4"));
        QTest::mouseClick(sub, Qt::LeftButton);
        QCOMPARE(m_state->FindOpen, 1);
        verifyKeyboardIn(m_find->findMsg());
        type(QStringLiteral("Gam"));
        key(Qt::Key_Enter);
        QCOMPARE(Listed(*m_state), QList<int>{3});
        // Letting go of Alt closes it as well.
        QTest::keyRelease(QGuiApplication::focusWindow(), Qt::Key_Alt);
        QCOMPARE(m_state->FindOpen, 0);
        verifyKeyboardIn(m_w->animeBox());
    }

    void menuItemOpensWithTheKeyboard()
    {
        m_w->menuCom()->findChild<QAction*>(QStringLiteral("MenuCom7"))->trigger();
        verifyKeyboardIn(m_find->findMsg());
        key(Qt::Key_Escape);
        verifyKeyboardIn(m_w->animeBox());
    }

    // Closed from the main window while the user works there: the keyboard
    // stays where it is.
    void closingFromTheMainWindowLeavesTheKeyboardThere()
    {
        key(Qt::Key_Alt);
        verifyKeyboardIn(m_find->findMsg());
        m_w->activateWindow();
        m_w->subBox()->setFocus();
        verifyKeyboardIn(m_w->subBox());
        key(Qt::Key_Alt);
        QCOMPARE(m_state->FindOpen, 0);
        verifyKeyboardIn(m_w->subBox());
    }

    // A real message box, answered Yes as soon as it shows: when it closes,
    // the keyboard is back in the list it came from, and the window's keys
    // (Ctrl+Z here) work without a click.
    void messageBoxGivesTheKeyboardBack()
    {
        m_screen->setAnswerer({});
        int boxes = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (box->isVisible() && box->button(QMessageBox::Yes)) {
                    ++boxes;
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        answer.start(20);
        RecordList* list = m_w->animeBox();
        key(Qt::Key_Delete);
        QCOMPARE(boxes, 1);
        QCOMPARE(m_state->RecCount, 2);
        verifyKeyboardIn(list);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_state->RecCount, 3);
        QCOMPARE(boxes, 1);
    }
};

QTEST_MAIN(TestFindFocus)
#include "tst_find_focus.moc"
