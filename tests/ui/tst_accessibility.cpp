/*
 * Drives the real main, editor and search windows through Qt's accessibility interfaces, as a
 * screen reader would, rather than through mouse events. Each test gets a fresh state holding two
 * records and an AppScreen whose windows are created and shown in init(). Question boxes are
 * answered Cancel and their texts are collected in m_questions. Controls are found by walking the
 * accessible tree and matching names exactly, so a renamed label or a control exposed twice fails
 * a test. Presses go through the press action, and their effect is checked on the State or on the
 * windows.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "drawer.h"
#include "find_window.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lists.h"
#include "record_commands.h"
#include "record_list.h"
#include "skins.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QtTest/QTest>

// What a screen reader is given of each window: every control once, with a
// role, a name, its state and an action that does what a click does.
class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    // Built on *m_state in init(), so it must be destroyed before the state.
    std::unique_ptr<AppScreen> m_screen;
    // Text of every question box asked during the current test, filled by the answerer set in
    // init().
    QStringList m_questions;

    static QAccessibleInterface* of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

    // The controls under `root`, as a listener walks them; list rows are not
    // controls and are left to the lists' own test.
    static QList<QAccessibleInterface*> walk(QAccessibleInterface* root)
    {
        // Depth first, each control before its children. A List is added but not entered, so the
        // changing row names never clash with control names.
        QList<QAccessibleInterface*> out;
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* c = root->child(i);
            // An index can yield no interface; it is skipped rather than dereferenced.
            if (!c)
                continue;
            out << c;
            if (c->role() != QAccessible::List)
                out << walk(c);
        }
        return out;
    }
    static QList<QAccessibleInterface*> named(const QList<QAccessibleInterface*>& all,
                                              const QString& name)
    {
        QList<QAccessibleInterface*> out;
        for (QAccessibleInterface* i : all)
            if (i->text(QAccessible::Name) == name)
                out << i;
        return out;
    }
    // The one control of that name; fails the test when there are more or none.
    static QAccessibleInterface* one(const QList<QAccessibleInterface*>& all, const QString& name)
    {
        const QList<QAccessibleInterface*> found = named(all, name);
        // Warning here rather than failing lets the caller's QVERIFY2 report which name it was;
        // the null return is what makes the test fail.
        if (found.size() != 1)
            qWarning() << name << "found" << found.size() << "times";
        return found.size() == 1 ? found.first() : nullptr;
    }
    static void press(QAccessibleInterface* i)
    {
        // QVERIFY returns from press() on failure, so the action is never run on a control without
        // a press action.
        QVERIFY(i->actionInterface());
        QVERIFY(i->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        i->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

private slots:
    // The application is set up once for all tests, before any window is made.
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        // The record with 1 in its last value is the one the waiting list already shows (one row
        // there, see listsHaveNamesAndReadableRows); 晴空 comes first in both lists.
        m_state = StateWith({
            {"晴空", "DVD-9", 3, "冒险", "★★★★", "A-1", "", "", 1},
            {"夜空", "DVD-5", 1, "科幻", "★", "B", "", "", 0},
        });
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_questions.clear();
        // Cancel keeps the program running when 结束 asks whether to end, so later presses still
        // find their windows.
        m_screen->setAnswerer([this](MsgIcon, MsgButtons, const QString& text, const QString&) {
            m_questions << text;
            return Answer::Cancel;
        });
        m_screen->createHiddenWindows();
        m_screen->showMain();
        SkinDay(*m_state, *m_screen);
    }
    void cleanup()
    {
        // The screen goes first because it was built on the state.
        m_screen.reset();
        m_state.reset();
    }

    void drawerShowsEachButtonOnce()
    {
        const QList<QAccessibleInterface*> all = walk(of(m_screen->mainWindow()));
        // Twelve drawer buttons, each of which must appear exactly once in the whole main window.
        const QStringList buttons = {"结束",
                                     "位置 A（F1）",
                                     "位置 B（F2）",
                                     "位置 C（F3）",
                                     "位置 D（F4）",
                                     "全部记录（F5）",
                                     "放入等待区",
                                     "新增记录（空格键）",
                                     "编辑记录（回车键）",
                                     "删除记录（Delete 键）",
                                     "统计查询（Alt 键）",
                                     "打开命令抽屉（小键盘 0）"};
        for (const QString& name : buttons) {
            QAccessibleInterface* b = one(all, name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->role(), QAccessible::Button);
        }
        const QList<QAccessibleInterface*> drawer = walk(of(m_screen->mainWindow()->drawer()));
        // The drawer's own tree holds exactly these twelve and nothing more, so an extra control
        // in it fails even with every name found.
        QCOMPARE(drawer.size(), buttons.size());
        for (QAccessibleInterface* i : drawer)
            QVERIFY2(i->role() == QAccessible::Button, qPrintable(i->text(QAccessible::Name)));
        // The empty waiting list's cover is a picture, not a control.
        QCOMPARE(one(all, "等待区：当前没有等待的记录")->role(), QAccessible::Graphic);
    }

    // Pressing the filter in force a second time clears it: the view falls to None and no button
    // stays checked.
    void filtersAreCheckedWhileInForce()
    {
        const QList<QAccessibleInterface*> all = walk(of(m_screen->mainWindow()));
        QAccessibleInterface* a = one(all, "位置 A（F1）");
        QAccessibleInterface* all5 = one(all, "全部记录（F5）");
        QVERIFY(a && all5);
        QVERIFY(a->state().checkable);
        QVERIFY(!a->state().checked);
        press(a);
        QCOMPARE(m_state->ViewMode, View::A);
        QVERIFY(a->state().checked);
        press(all5);
        QCOMPARE(m_state->ViewMode, View::All);
        QVERIFY(!a->state().checked);
        QVERIFY(all5->state().checked);
        press(all5);
        QCOMPARE(m_state->ViewMode, View::None);
        QVERIFY(!all5->state().checked);
    }

    void pressRunsTheCommand()
    {
        const QList<QAccessibleInterface*> all = walk(of(m_screen->mainWindow()));
        QAccessibleInterface* find = one(all, "统计查询（Alt 键）");
        QVERIFY(find);
        press(find);
        // The same press action opens the search window, shown here by FindOpen going from 0 to 1.
        QCOMPARE(m_state->FindOpen, 1);
        // The same button closes the window again, now through its pressed look.
        press(find);
        QCOMPARE(m_state->FindOpen, 0);

        press(one(all, "结束"));
        // Ending asks exactly one question; the Cancel from init() keeps the program open.
        QCOMPARE(m_questions.size(), 1);

        // The all-records view has to be on and row 2 current before the wait button acts on the
        // second record, marking its Waiting field 1.
        press(one(all, "全部记录（F5）"));
        m_state->ListRow = 2;
        RefreshList(*m_state, *m_screen);
        press(one(all, "放入等待区"));
        QCOMPARE(m_state->at(Field::Waiting, 2), Cell(1));

        press(one(all, "新增记录（空格键）"));
        QVERIFY(m_screen->editor()->isVisible());
    }

    // Every item of the function menu is read out by its name, the import,
    // export and print items with their keys.
    void functionMenuItems()
    {
        // The function menu is read as a popup menu even though it is not open.
        QAccessibleInterface* menu = of(m_screen->mainWindow()->menuCom());
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QStringList names, keys;
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            // An item with no name must be a separator and any named item a menu item; only the
            // named ones are collected.
            QCOMPARE(item->role(), item->text(QAccessible::Name).isEmpty() ? QAccessible::Separator
                                                                           : QAccessible::MenuItem);
            if (item->role() == QAccessible::MenuItem) {
                names << item->text(QAccessible::Name);
                keys << item->text(QAccessible::Accelerator);
            }
        }
        // The menu's first six and last three items are fixed, and the keys are checked only for
        // those last three.
        QCOMPARE(names.mid(0, 6),
                 QStringList({"编辑", "删除", "复制", "粘贴", "等待状态", "统计查询"}));
        QCOMPARE(names.mid(names.size() - 3), QStringList({"导入…", "导出…", "打印清单…"}));
        QCOMPARE(keys.mid(keys.size() - 3), QStringList({"Ctrl+I", "Ctrl+E", "Ctrl+P"}));
    }

    // Qt's own controls in the windows keep what Qt tells about them.
    void textBoxesAreEditable()
    {
        const QList<QLineEdit*> boxes = m_screen->editor()->findChildren<QLineEdit*>();
        QVERIFY(!boxes.isEmpty());
        for (QLineEdit* box : boxes)
            QVERIFY2(of(box)->role() == QAccessible::EditableText, qPrintable(box->objectName()));
    }

    void listsHaveNamesAndReadableRows()
    {
        m_state->ViewMode = View::All;
        RefreshList(*m_state, *m_screen);
        Form1* w = m_screen->mainWindow();
        struct
        {
            RecordList* list;
            const char* name;
            int rows;
        } lists[] = {{w->animeBox(), "收藏目录", 2}, {w->subBox(), "等待区", 1}};
        for (const auto& l : lists) {
            QAccessibleInterface* i = of(l.list);
            QCOMPARE(i->role(), QAccessible::List);
            QCOMPARE(i->text(QAccessible::Name), QString::fromUtf8(l.name));
            QStringList rows;
            for (int k = 0; k < i->childCount(); ++k)
                rows << i->child(k)->text(QAccessible::Name);
            QCOMPARE(rows.size(), l.rows);
            // 晴空 heads both lists, since it is the first record and also the waiting one.
            QVERIFY2(rows.first().contains(QStringLiteral("《晴空》")), qPrintable(rows.first()));
        }
    }

    void editorChoicesAreRadioButtons()
    {
        m_state->ViewMode = View::All;
        m_state->ListRow = 1;
        RefreshList(*m_state, *m_screen);
        EditRecord(*m_state, *m_screen);
        const QList<QAccessibleInterface*> all = walk(of(m_screen->editor()));
        int radios = 0;
        for (QAccessibleInterface* i : all)
            radios += i->role() == QAccessible::RadioButton;
        // Fifteen choice buttons in the editor, all read out as radio buttons.
        QCOMPARE(radios, 15);
        QAccessibleInterface* dvd5 = one(all, "载体 DVD-5");
        QAccessibleInterface* dvd9 = one(all, "载体 DVD-9");
        QVERIFY(dvd5 && dvd9);
        // Record 1 was saved on DVD-9, so the editor opens with that choice checked.
        QVERIFY(dvd9->state().checked);
        QVERIFY(!dvd5->state().checked);
        press(dvd5);
        QVERIFY(dvd5->state().checked);
        QVERIFY(!dvd9->state().checked);
        // Pressing the checked choice again unchecks it and leaves no media, which Qt's own
        // exclusive radio buttons would not allow.
        press(dvd5);
        QVERIFY(!dvd5->state().checked);
        QCOMPARE(m_screen->editor()->fields().selMedia, QString());

        // Add and continue cannot be used while a record is edited.
        const QList<QAccessibleInterface*> next =
            named(all, "下一记录：保存这条记录，接着添加下一条");
        QCOMPARE(next.size(), 1);
        QCOMPARE(next.first()->role(), QAccessible::Button);
        // While an existing record is edited, the add-next button is present but disabled.
        QVERIFY(next.first()->state().disabled);
        press(one(all, "编辑终了：保存记录并关闭编辑窗口"));
        QVERIFY(!m_screen->editor()->isVisible());
        // Closing the editor saves the emptied media choice into the record as empty text.
        QCOMPARE(m_state->at(Field::Media, 1).text(), QString());
    }

    // Qt's own text boxes keep Qt's interface: a listener hears what is typed.
    void editorTextBoxesReadTheirText()
    {
        m_state->ViewMode = View::All;
        m_state->ListRow = 1;
        RefreshList(*m_state, *m_screen);
        EditRecord(*m_state, *m_screen);
        const QList<QAccessibleInterface*> all = walk(of(m_screen->editor()));
        QAccessibleInterface* title = one(all, "输入片名");
        QVERIFY(title);
        QCOMPARE(title->role(), QAccessible::EditableText);
        // The title box holds record 1's title, as the listener reads it.
        QCOMPARE(title->text(QAccessible::Value), QStringLiteral("晴空"));
    }

    void searchWindowModesAndButton()
    {
        Form3_Open(*m_state, *m_screen);
        const QList<QAccessibleInterface*> all = walk(of(m_screen->findWindow()));
        const QStringList modes = {"按片名查找", "按全部文字查找", "按碟数查找",
                                   "查找碟数大于所选数的记录"};
        for (const QString& m : modes) {
            QAccessibleInterface* i = one(all, m);
            QVERIFY2(i, qPrintable(m));
            QCOMPARE(i->role(), QAccessible::RadioButton);
            // Only the first mode is checked when the window opens.
            QCOMPARE(i->state().checked, m == modes.first());
        }
        press(one(all, modes[2]));
        // Modes are numbered from 1, so the third button gives FindMode 3.
        QCOMPARE(m_state->FindMode, 3);
        QVERIFY(one(all, modes[2])->state().checked);
        QVERIFY(!one(all, modes[0])->state().checked);

        QAccessibleInterface* search = one(all, "按要求查找记录");
        QVERIFY(search);
        QCOMPARE(search->role(), QAccessible::Button);
        press(search);
        // Searching in the disc-count mode switches the main list to the matching view.
        QCOMPARE(m_state->ViewMode, View::FindDiscEqual);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
