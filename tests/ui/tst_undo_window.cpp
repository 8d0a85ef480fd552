#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "drawer.h"
#include "form1.h"
#include "form2.h"
#include "import.h"
#include "keys.h"
#include "lists.h"
#include "notice_banner.h"
#include "record_list.h"
#include "window_support.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest/QTest>

// Undo and redo in the main window: the keys wherever the focus is, the two
// items of both popup menus, and what the window shows after an undo.
class TestUndoWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<State> m_state;
    std::unique_ptr<AppScreen> m_screen;
    QPointer<Form1> m_w;
    ScriptedBoxes m_boxes;
    QStringList m_popped;

    State& s() { return *m_state; }
    QAction* action(const char* name)
    {
        return m_w->findChild<QAction*>(QString::fromLatin1(name));
    }
    // The items of a menu by object name, separators as "-".
    static QStringList items(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out;
    }
    // All records listed, row `row` (from 0) clicked; it is deleted.
    void deleteRow(int row)
    {
        QTest::keyClick(m_w->animeBox(), Qt::Key_F5);
        ClickRow(m_w->animeBox(), row);
        m_boxes.answers = {Answer::Yes};
        QTest::keyClick(m_w->animeBox(), Qt::Key_Delete);
        m_boxes.verifyAllAnswered();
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
        QList<Rec> recs;
        for (int i = 0; i < 8; ++i) {
            recs << Rec{.title = QStringLiteral("片名%1").arg(i + 1),
                        .rating = QStringLiteral("★★"),
                        .location = QString::fromLatin1(locs[i]),
                        .waiting = (i == 1 || i == 4 || i == 6) ? 1 : 0};
        }
        m_state = StateWith(recs);
        m_state->DataDir = m_dir.path();
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_boxes.clear();
        m_boxes.install(*m_screen);
        m_popped.clear();
        m_screen->setExitHandler([] {});
        m_screen->createHiddenWindows();
        m_screen->showMain();
        m_w = m_screen->mainWindow();
        m_w->skinTimer()->stop();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        m_w->setMenuPopper([this](QMenu* menu, const QPoint&) { m_popped << menu->objectName(); });
        m_w->animeBox()->setFocus();
    }
    void cleanup()
    {
        m_screen.reset();
        m_state.reset();
    }

    void keysWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("redo");

        const QKeySequence ctrlZ(Qt::CTRL | Qt::Key_Z);
        const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
        const QKeySequence ctrlShiftZ(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        for (const char* focus : {"main list", "waiting list", "drawer"}) {
            QTest::addRow("%s, Ctrl+Z", focus) << focus << ctrlZ << false;
            QTest::addRow("%s, Ctrl+Y", focus) << focus << ctrlY << true;
            QTest::addRow("%s, Ctrl+Shift+Z", focus) << focus << ctrlShiftZ << true;
        }
    }

    void keysWhereverTheFocusIs()
    {
        QFETCH(QString, focus);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, redo);

        deleteRow(1); // 片名2
        QCOMPARE(s().RecCount, 7);
        QWidget* target = m_w->drawer();
        if (focus == QLatin1String("main list"))
            target = m_w->animeBox();
        else if (focus == QLatin1String("waiting list"))
            target = m_w->subBox();
        target->setFocus();
        if (redo) {
            QTest::keySequence(target, QKeySequence(Qt::CTRL | Qt::Key_Z));
            QCOMPARE(s().RecCount, 8);
        }
        QTest::keySequence(target, keys);
        QCOMPARE(s().RecCount, redo ? 7 : 8);
        QCOMPARE(s().at(Field::Title, 2).text(), redo ? QStringLiteral("片名3") : "片名2");
        // The lists took the keys for nothing of their own: no question, no command.
        QVERIFY(m_boxes.boxes.size() == 1);
        QCOMPARE(s().ViewMode, View::All);
    }

    // Ctrl+Z in the editor is its text box's own; the catalogue is untouched.
    void editorKeepsItsOwnCtrlZ()
    {
        deleteRow(0);
        QTest::keyClick(m_w->animeBox(), Qt::Key_Return); // edit 片名2, now in slot 1
        Form2* editor = m_screen->editor();
        QVERIFY(editor->isVisible());
        auto* title = editor->findChild<QLineEdit*>(QStringLiteral("Data1"));
        QVERIFY(title);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        title->setFocus();
        title->end(false);
        TypeText(title, QStringLiteral("X"));
        QCOMPARE(title->text(), QStringLiteral("片名2X"));
        QTest::keySequence(title, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(title->text(), QStringLiteral("片名2"));
        QCOMPARE(s().RecCount, 7);
        QVERIFY(s().History.canUndo());
    }

    void menuItems()
    {
        RecordList* box = m_w->animeBox();
        // Undo and redo after the menu's own items, before the last three.
        const QStringList own = {"MenuCom2", "MenuCom3",   "-",          "MenuCom4",
                                 "MenuCom5", "-",          "MenuCom6",   "-",
                                 "MenuCom7", "-",          "MenuUndo",   "MenuRedo",
                                 "-",        "MenuImport", "MenuExport", "MenuPrint"};
        QCOMPARE(items(m_w->menuCom()), own);
        QCOMPARE(items(m_w->menuSub()), QStringList({"MenuSub1", "-", "MenuUndo", "MenuRedo"}));

        QAction* undo = action("MenuUndo");
        QAction* redo = action("MenuRedo");
        QCOMPARE(undo->text(), QStringLiteral("撤销"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        // The keys shown beside the items.
        QVERIFY(undo->isShortcutVisibleInContextMenu());
        QCOMPARE(undo->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Z"));
        QCOMPARE(redo->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Y"));
        QCOMPARE(redo->shortcuts().size(), 2);

        deleteRow(1);
        ClickRow(box, 0, Qt::RightButton);
        QCOMPARE(m_popped, QStringList{"MenuCom"});
        QCOMPARE(undo->text(), QStringLiteral("撤销删除《片名2》"));
        QVERIFY(undo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("重做"));
        QVERIFY(!redo->isEnabled());

        undo->trigger();
        QCOMPARE(s().RecCount, 8);
        QCOMPARE(undo->text(), QStringLiteral("撤销"));
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("重做删除《片名2》"));
        QVERIFY(redo->isEnabled());

        // From the waiting list's menu: out of the waiting area, and back.
        ClickRow(m_w->subBox(), 0, Qt::RightButton); // 片名2 again
        QCOMPARE(m_popped.last(), QStringLiteral("MenuSub"));
        action("MenuSub1")->trigger();
        QCOMPARE(s().at(Field::Waiting, 2), Cell(0));
        QCOMPARE(undo->text(), QStringLiteral("撤销移出等待区《片名2》"));
        QVERIFY(!redo->isEnabled()); // a new step drops the one to redo
        undo->trigger();
        QCOMPARE(s().at(Field::Waiting, 2), Cell(1));
    }

    // A title's "&" is no mnemonic.
    void ampersandInATitle()
    {
        s().at(Field::Title, 2) = Cell(QStringLiteral("猫&老鼠"));
        deleteRow(1);
        QCOMPARE(action("MenuUndo")->text(), QStringLiteral("撤销删除《猫&&老鼠》"));
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(m_w->menuCom());
        QStringList names;
        for (int i = 0; i < menu->childCount(); ++i)
            names << menu->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(QStringLiteral("撤销删除《猫&老鼠》")),
                 qPrintable(names.join(u'|')));
    }

    void currentRowAfterUndo()
    {
        RecordList* box = m_w->animeBox();
        QTest::keyClick(box, Qt::Key_F1); // slots 1, 5, 7
        ClickRow(box, 1);                 // 片名5
        m_boxes.answers = {Answer::Yes};
        QTest::keyClick(box, Qt::Key_Delete);
        ClickRow(box, 0);
        ClickRow(m_w->subBox(), 0); // the waiting list active
        QTest::keySequence(m_w->subBox(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(s().ViewMode, View::A);
        QCOMPARE(Listed(s()), QList<int>({1, 5, 7}));
        QCOMPARE(box->currentGridRow(), 1);
        QCOMPARE(s().ListRow, 2);
        QCOMPARE(m_w->detailLabel(DetailLabel::Data1)->text(), QStringLiteral("《片名5》"));
        QCOMPARE(s().FocusList, ActiveList::Main);
        QCOMPARE(m_w->subBox()->currentGridRow(), 0); // 片名5 waits too
        QCOMPARE(s().WaitIndex[s().WaitRow], 5);
    }

    // What a screen reader is told of the two items.
    void itemsForScreenReaders()
    {
        deleteRow(1);
        for (QMenu* menu : {m_w->menuCom(), m_w->menuSub()}) {
            QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
            QVERIFY(m);
            QAccessibleInterface* undo = nullptr;
            QAccessibleInterface* redo = nullptr;
            for (int i = 0; i < m->childCount(); ++i) {
                QAccessibleInterface* c = m->child(i);
                if (c->text(QAccessible::Name) == QStringLiteral("撤销删除《片名2》"))
                    undo = c;
                if (c->text(QAccessible::Name) == QStringLiteral("重做"))
                    redo = c;
            }
            QVERIFY2(undo && redo, qPrintable(menu->objectName()));
            QCOMPARE(undo->role(), QAccessible::MenuItem);
            QVERIFY(!undo->state().disabled);
            QVERIFY(redo->state().disabled);
            QCOMPARE(undo->text(QAccessible::Accelerator), QStringLiteral("Ctrl+Z"));
        }
    }

    // What an undo or redo of 60 imported records says: over the main list,
    // with no box and without taking the keys; the next key or click, or the
    // time, takes it away.
    void bigStepsShowANotice()
    {
        QByteArray csv = "片名\r\n";
        for (int k = 1; k <= 60; ++k)
            csv += QStringLiteral("新片%1\r\n").arg(k).toUtf8();
        ImportSummary summary;
        ImportError why;
        QVERIFY(ImportIntoCatalogue(s(), *m_screen, CheckCsvBytes(csv), ImportMode::Append,
                                    QStringLiteral("名单.csv"), &summary, &why));
        NoticeBanner* notice = m_w->notice();
        QVERIFY(!notice->isVisible());
        notice->timer()->setInterval(200);

        RecordList* box = m_w->animeBox();
        box->setFocus();
        QTest::keySequence(box, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(s().RecCount, 8);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->accessibleName(),
                 QStringLiteral("已撤销导入《名单.csv》：去掉了 60 条记录，"
                                "碟库现有 8 条。按 Ctrl+Y 重做。"));
        // A sentence a line.
        QCOMPARE(notice->text(), QStringLiteral("已撤销导入《名单.csv》：去掉了 60 条记录，"
                                                "碟库现有 8 条。\n按 Ctrl+Y 重做。"));
        QVERIFY(m_boxes.boxes.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(QApplication::focusWidget(), box);
        // Over the main list, inside the window, each line whole.
        QVERIFY(m_w->rect().contains(notice->geometry()));
        QVERIFY(notice->geometry().intersects(box->geometry()));
        QVERIFY(notice->geometry().bottom() < box->geometry().bottom());
        QCOMPARE(notice->heightForWidth(notice->width()),
                 notice->heightForWidth(m_w->width())); // nothing wrapped

        QTest::keyClick(box, Qt::Key_Down); // the next key
        QVERIFY(!notice->isVisible());

        QTest::keySequence(box, QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(s().RecCount, 68);
        QCOMPARE(notice->accessibleName(),
                 QStringLiteral("已重做导入《名单.csv》：加回了 60 条记录，"
                                "碟库现有 68 条。按 Ctrl+Z 撤销。"));
        QVERIFY(notice->isVisible());
        ClickRow(box, 0); // a click, on the list beneath it
        QVERIFY(!notice->isVisible());

        QTest::keySequence(box, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(notice->isVisible());
        QTRY_VERIFY(!notice->isVisible()); // in its own time

        // A small step says nothing.
        deleteRow(0);
        QTest::keySequence(box, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(!notice->isVisible());
    }

    // The keys a notice names are written as the menus write them.
    void noticesNameTheKeysAsMenusDo()
    {
        for (WindowShortcut shortcut :
             {WindowShortcut::Undo, WindowShortcut::Redo, WindowShortcut::Import,
              WindowShortcut::Export, WindowShortcut::Print})
            QCOMPARE(
                ShortcutText(shortcut),
                QKeySequence(ShortcutKeys(shortcut).first()).toString(QKeySequence::PortableText));
    }
};

QTEST_MAIN(TestUndoWindow)
#include "tst_undo_window.moc"
