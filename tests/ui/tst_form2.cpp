/*
 * Drives the record editor window through the same free functions the main window uses
 * (RefreshList, AddRecord, EditRecord), then checks both its widgets and the records held in
 * State. Each test gets a fresh four-record State and AppScreen from init, with message boxes
 * recorded in m_boxes, and cleanup tears both down. Helpers find controls by object name and act
 * as a user would: they hover to uncover a command's cover picture before clicking it, press
 * choice pictures with a given button, and click the disc counter's arrows at the rectangles the
 * style reports. Data-driven cases cover layout, fonts, choice groups and counter limits, and the
 * other tests trace adding, add-and-continue at the record limit, editing and closing.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "core/tst_views_fixture.h"
#include "form1.h"
#include "form2.h"
#include "lists.h"
#include "picture_box.h"
#include "pictures.h"
#include "record_commands.h"
#include "record_list.h"
#include "window_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QtTest/QTest>

// The real record editor on the offscreen platform, opened and driven the
// way the main window's commands do it.
class TestForm2 : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;
    // Owns the windows. It is built from *m_state, so cleanup destroys it before the state.
    std::unique_ptr<AppScreen> m_screen;
    // The editor is owned by m_screen, so this pointer is only valid between init and cleanup.
    Form2* m_ed = nullptr;
    ScriptedBoxes m_boxes;

    // Looks up a direct or nested child of the editor by object name and aborts the whole run if
    // it is missing, so a renamed control fails loudly instead of producing a null dereference
    // later.
    template <class T = QWidget> T* ctl(const char* name) const
    {
        T* w = m_ed->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // The single-line boxes: Data1, Data3, Data4 and Data8.
    QLineEdit* box(const char* name) const { return ctl<QLineEdit>(name); }
    QPlainTextEdit* synopsis() const { return ctl<QPlainTextEdit>("Data7"); }
    // The disc counter is a vertical scroll bar whose value runs opposite to the count shown in
    // Data3: value = 99 - discs, so 12 discs shows as 87 and an empty editor shows 99.
    QScrollBar* disc() const { return ctl<QScrollBar>("Disc"); }
    Form1* mainWindow() const { return m_screen->mainWindow(); }

    // Moves the pointer over the window like the user does: the platform
    // decides which control is under it.
    void hover(QWidget* w)
    {
        // A move to the point the pointer is already at reports nothing.
        QTest::mouseMove(m_ed, QPoint(2, 2));
        // Moves to the widget's centre, which lies on its own rectangle, so the platform reports
        // the pointer as inside that widget.
        QTest::mouseMove(w, w->rect().center());
    }
    // Clicks whatever lies on top at a point of the window.
    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        // childAt returns the topmost, innermost widget, so a click lands on whatever covers the
        // point, just as a real click would. An empty spot falls back to the window itself.
        QWidget* w = m_ed->childAt(p);
        if (!w)
            w = m_ed;
        QTest::mouseClick(w, button, {}, w->mapFrom(m_ed, p));
    }
    // Unlike clickAt, this demands a widget at the point and sends the press and the release as
    // separate events in the widget's own coordinates.
    void pressAt(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* w = m_ed->childAt(p);
        QVERIFY(w);
        QTest::mousePress(w, button, {}, w->mapFrom(m_ed, p));
        QTest::mouseRelease(w, button, {}, w->mapFrom(m_ed, p));
    }
    // Centre in editor coordinates, since every control here is a direct child of the editor (see
    // controls).
    QPoint centreOf(const char* name) const { return ctl(name)->geometry().center(); }
    // Uncovers a command by moving onto its cover, then clicks it.
    void command(int n)
    {
        // The cover ComNP lies over ComN. Hovering it must hide it, otherwise the click below
        // would land on the cover and not on the command.
        hover(ctl(qPrintable(QStringLiteral("Com%1P").arg(n))));
        clickAt(centreOf(qPrintable(QStringLiteral("Com%1").arg(n))));
    }
    // Asks the current style where an arrow of the disc bar is drawn, so the click is in the right
    // place whatever style is active. SubLine is the top arrow and raises the count. For example,
    // three SubLine clicks from the empty value of 99 reach 96, which Data3 shows as "3".
    void clickDiscArrow(QStyle::SubControl arrow)
    {
        QScrollBar* bar = disc();
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        // The option mirrors the bar's range, position and steps, because the arrow rectangles
        // depend on them.
        opt.subControls = QStyle::SC_All;
        opt.orientation = Qt::Vertical;
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, arrow, bar);
        QVERIFY(r.isValid());
        QTest::mouseClick(bar, Qt::LeftButton, {}, r.center());
    }
    // Records are addressed by field and 1-based slot.
    QString field(int f, int slot) const { return m_state->at(f, slot).text(); }
    QStringList titles() const
    {
        QStringList out;
        // Slots run from 1 through RecCount inclusive.
        for (int k = 1; k <= m_state->RecCount; ++k)
            out << field(Field::Title, k);
        return out;
    }
    // Selects the list row first: the editor inserts the new record at that slot, pushing the
    // record that held it one slot down.
    void openToAdd(int listRow)
    {
        m_state->ListRow = listRow;
        RefreshList(*m_state, *m_screen);
        AddRecord(*m_state, *m_screen);
        QVERIFY(m_ed->isVisible());
    }

private slots:
    // Runs once for the whole class, before any init.
    void initTestCase() { setupApplication(*qApp); }

    void init()
    {
        // Four records in slots 1 to 4. The third is fully filled and is waiting, and edit tests
        // use it as their subject.
        m_state = StateWith({{.title = "一", .rating = "★", .location = "B"},
                             {.title = "二", .rating = "★", .location = "B"},
                             {.title = "三",
                              .media = "MUSIC",
                              .discs = 12,
                              .genre = "音乐",
                              .rating = "★★★",
                              .location = "C",
                              .synopsis = "第一行\r\n第二行",
                              .discNo = "M-3",
                              .waiting = 1},
                             {.title = "四", .rating = "★", .location = "B"}});
        // A value no editor control shows, so editShowsTheRecordAndBlocksAddNext can confirm that
        // a save leaves it untouched.
        m_state->at(Field::Spare, 3) = Cell(8);
        m_state->SkinNo = 1;
        m_state->ViewMode = View::All;
        m_screen = std::make_unique<AppScreen>(*m_state);
        m_screen->setExitHandler([] {});
        m_boxes.clear();
        m_boxes.install(*m_screen);
        // The editor is created hidden along with the other windows, so every test starts with it
        // present but not shown.
        m_screen->createHiddenWindows();
        m_screen->showMain();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
        m_ed = m_screen->editor();
        QVERIFY(m_ed);
        QVERIFY(!m_ed->isVisible());
    }
    void cleanup()
    {
        // Screen first, then the state it was built from.
        m_screen.reset();
        m_state.reset();
    }

    void openingToAddShowsAnEmptyEditor()
    {
        // Taken before opening, because the main window is hidden once the editor shows.
        const QPoint ownerCentre = mainWindow()->frameGeometry().center();
        openToAdd(2);
        QVERIFY(QTest::qWaitForWindowExposed(m_ed));
        QVERIFY(!mainWindow()->isVisible());
        QCOMPARE(m_ed->windowTitle(), QStringLiteral("添加新动画"));
        QVERIFY(m_ed->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_ed->size(), QSize(580, 350));
        // The editor is centred on where the main window was, within 2 pixels for rounding.
        QVERIFY((m_ed->geometry().center() - ownerCentre).manhattanLength() <= 2);
        QVERIFY(!m_ed->windowIcon().isNull());
        QCOMPARE(m_ed->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(m_ed->cursor().hotSpot(), QPoint(5, 5));
        QCOMPARE(m_ed->cursor().pixmap().size(), QSize(32, 32));

        for (const char* name : {"Data1", "Data3", "Data4", "Data8"})
            QCOMPARE(box(name)->text(), QString(name == QByteArray("Data3") ? "0" : ""));
        QCOMPARE(synopsis()->toPlainText(), QString());
        QCOMPARE(disc()->value(), 99);
        const auto pictures = m_ed->findChildren<PictureBox*>();
        for (PictureBox* p : pictures) {
            // Only the covers DATg_iP are checked. All 15 being visible means no choice is
            // preselected in any group.
            if (p->objectName().startsWith(u"DAT") && p->objectName().endsWith(u'P'))
                QVERIFY2(p->isVisible(), qPrintable(p->objectName()));
        }
        QVERIFY(ctl("Com1P")->isEnabled() && ctl("Com1")->isEnabled());
        QCOMPARE(m_ed->focusWidget(), box("Data1"));
    }

    // Each control's geometry inside the editor, and which control childAt finds at its centre.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("onTop"); // what the window finds at the centre

        // Each command lies under its cover, so at rest the centre belongs to ComNP.
        QTest::newRow("Com1") << "Com1" << QRect(24, 112, 177, 33) << "Com1P";
        QTest::newRow("Com2") << "Com2" << QRect(24, 168, 177, 33) << "Com2P";
        QTest::newRow("Com3") << "Com3" << QRect(16, 232, 185, 105) << "Com3P";
        QTest::newRow("Data8") << "Data8" << QRect(368, 176, 73, 25) << "Data8";
        QTest::newRow("Disc") << "Disc" << QRect(536, 176, 17, 25) << "Disc";
        QTest::newRow("Data3") << "Data3" << QRect(504, 176, 33, 25) << "Data3";
        // Empty: the centre of the text edit lies on an inner widget of the text edit, not on
        // Data7 itself, so no name is compared.
        QTest::newRow("Data7") << "Data7" << QRect(240, 240, 313, 89) << "";
        QTest::newRow("Data4") << "Data4" << QRect(448, 208, 105, 25) << "Data4";
        QTest::newRow("Data1") << "Data1" << QRect(296, 144, 257, 25) << "Data1";
        // The choice pictures form a 3 by 5 grid with columns 64 and rows 40 pixels apart. For
        // example, DAT2_3 sits at (368, 64) with size 57 by 25.
        const int left[] = {240, 304, 368, 432, 496};
        const int top[] = {24, 64, 104};
        for (int g = 1; g <= 3; ++g) {
            for (int i = 1; i <= 5; ++i) {
                const QString look = QStringLiteral("DAT%1_%2").arg(g).arg(i);
                const QRect r(left[i - 1], top[g - 1], 57, 25);
                // A look and its cover share a rectangle. With nothing chosen, the cover is on top
                // for both rows.
                QTest::addRow("%s", qPrintable(look)) << look << r << look + u'P';
                QTest::addRow("%sP", qPrintable(look)) << look + u'P' << r << look + u'P';
            }
        }
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, onTop);
        QWidget* w = m_ed->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), m_ed);
        QCOMPARE(w->geometry(), rect);
        // A picture fills its control: no seam of the window shows around it.
        if (auto* picture = qobject_cast<PictureBox*>(w)) {
            const QPixmap p = picture->pixmap();
            QVERIFY2(!p.isNull(), qPrintable(name));
            // Compares the size in device-independent pixels, so the check still holds on high-DPI
            // screens.
            QCOMPARE(p.deviceIndependentSize().toSize(), rect.size());
        }
        if (!onTop.isEmpty())
            QCOMPARE(m_ed->childAt(rect.center())->objectName(), onTop);
    }

    void textBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("points");
        QTest::newRow("Data1") << "Data1"
                               << "输入片名" << 18;
        QTest::newRow("Data3") << "Data3"
                               << "输入碟数" << 18;
        QTest::newRow("Data4") << "Data4"
                               << "输入类型" << 18;
        QTest::newRow("Data7") << "Data7"
                               << "编辑简介" << 12;
        QTest::newRow("Data8") << "Data8"
                               << "输入碟号" << 18;
    }
    void textBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        QFETCH(int, points);
        QWidget* w = m_ed->findChild<QWidget*>(name);
        QVERIFY(w);
        QCOMPARE(w->toolTip(), tip);
        QCOMPARE(w->font().family(), QStringLiteral("宋体"));
        QCOMPARE(w->font().pointSize(), points);
        QVERIFY(w->font().bold());
        QCOMPARE(w->palette().color(QPalette::Base), QColor(244, 255, 244));
        QCOMPARE(w->palette().color(QPalette::Text), QColor(255, 192, 128));
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            QVERIFY(!line->hasFrame());
            // Well above QLineEdit's default limit of 32767 characters.
            QVERIFY(line->maxLength() > 100000);
            // Only the disc count is read-only. It changes through the counter alone.
            QCOMPARE(line->isReadOnly(), name == QStringLiteral("Data3"));
        } else {
            auto* text = qobject_cast<QPlainTextEdit*>(w);
            QVERIFY(text);
            QCOMPARE(text->frameShape(), QFrame::NoFrame);
            QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        }
    }

    void picturesSayWhatTheyDo()
    {
        const auto pictures = m_ed->findChildren<PictureBox*>();
        // 15 looks and 15 covers for the choices, plus three commands and their three covers, make
        // 36.
        QCOMPARE(pictures.size(), 36);
        for (PictureBox* p : pictures) {
            const QString name = p->objectName();
            QVERIFY2(!p->pixmap().isNull(), qPrintable(name));
            QVERIFY2(!p->accessibleName().isEmpty(), qPrintable(name));
            QVERIFY2(
                p->toolTip().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                qPrintable(name));
        }
        QCOMPARE(ctl("DAT2_3P")->toolTip(), QStringLiteral("选择载体 MPEG"));
        QCOMPARE(ctl("DAT3_1")->toolTip(), QStringLiteral("取消选择等级 ★★★★"));
    }

    void tabOrder()
    {
        openToAdd(1);
        QCOMPARE(m_ed->focusWidget(), box("Data1"));
        // Tab visits the controls in this order and wraps from Data3 back to Data1.
        const QStringList expected = {"Data8", "Disc", "Data4", "Data7", "Data3", "Data1"};
        for (const QString& next : expected) {
            QTest::keyClick(m_ed->focusWidget(), Qt::Key_Tab);
            QCOMPARE(m_ed->focusWidget()->objectName(), next);
        }
    }

    void addBeforeTheCurrentRecord()
    {
        // The new record goes in slot 3, before "三".
        openToAdd(3);
        TypeText(box("Data1"), QStringLiteral("\"你的名字\""));
        TypeText(box("Data4"), QStringLiteral("爱情"));
        // Double quotes are typed into several fields to check how they are stored.
        TypeText(box("Data8"), QStringLiteral("A\"7"));
        TypeText(synopsis(), QStringLiteral("彗星"));
        // Return inside the synopsis adds a line break and does not trigger a command (see
        // enterInTheSynopsisStartsALine).
        QTest::keyClick(synopsis(), Qt::Key_Return);
        TypeText(synopsis(), QStringLiteral("\"再会\""));
        pressAt(centreOf("DAT1_2P"));
        pressAt(centreOf("DAT2_1P"));
        // Each choice group takes its own mouse button, as choiceGroupsByMouse shows: left for
        // group 1, right for group 2 and middle for group 3.
        pressAt(centreOf("DAT2_2P"), Qt::RightButton);
        pressAt(centreOf("DAT3_3P"), Qt::MiddleButton);
        // Three clicks upward from 99 leave the counter at 96, which is 3 discs.
        for (int i = 0; i < 3; ++i)
            clickDiscArrow(QStyle::SC_ScrollBarSubLine);
        QCOMPARE(box("Data3")->text(), QStringLiteral("3"));
        // The boxes keep what was typed; only the record loses the quotes.
        QCOMPARE(box("Data1")->text(), QStringLiteral("\"你的名字\""));

        // Com2 stores the record and closes the editor, giving control back to the main window.
        command(2);
        QVERIFY(!m_ed->isVisible());
        QVERIFY(mainWindow()->isVisible());
        // Every double quote in the stored text became a single quote. The record that held slot 3
        // moved to slot 4.
        QCOMPARE(titles(), (QStringList{"一", "二", "'你的名字'", "三", "四"}));
        QCOMPARE(field(Field::Genre, 3), QStringLiteral("爱情"));
        QCOMPARE(field(Field::DiscNo, 3), QStringLiteral("A'7"));
        // The line break typed with Return is stored as CR LF.
        QCOMPARE(field(Field::Synopsis, 3), QStringLiteral("彗星\r\n'再会'"));
        QCOMPARE(field(Field::Location, 3), QStringLiteral("A-2"));
        QCOMPARE(field(Field::Media, 3), QStringLiteral("DVD-9"));
        QCOMPARE(field(Field::Rating, 3), QStringLiteral("★★"));
        QCOMPARE(m_state->at(Field::Discs, 3), Cell(3));
        // The slot held the waiting record before the shift; the new one is not waiting.
        QCOMPARE(m_state->at(Field::Waiting, 3), Cell(0));
        QCOMPARE(m_state->at(Field::Waiting, 4), Cell(1));
        // The main list came back rebuilt.
        QCOMPARE(mainWindow()->animeBox()->model()->rowCount(), 5);
        QCOMPARE(mainWindow()->animeBox()->model()->index(2, 0).data().toString(),
                 QStringLiteral(" 3.   《'你的名字'》"));
    }

    void addAndContinueThenEscape()
    {
        // Each add-and-continue inserts at the same list row, so the later title ends up above the
        // earlier one.
        openToAdd(2);
        for (const QString t : {"甲", "乙"}) {
            TypeText(box("Data1"), t);
            pressAt(centreOf("DAT1_5P"));
            // Com1 stores the record, then clears the editor for the next one and keeps it open,
            // with no choice made and focus back on Data1.
            command(1);
            QVERIFY(m_ed->isVisible());
            QCOMPARE(box("Data1")->text(), QString());
            QVERIFY(ctl("DAT1_5P")->isVisible());
            QCOMPARE(m_ed->focusWidget(), box("Data1"));
        }
        QCOMPARE(titles(), (QStringList{"一", "乙", "甲", "二", "三", "四"}));
        // "乙" was added second, so it holds slot 2 with the location chosen by DAT1_5P.
        QCOMPARE(field(Field::Location, 2), QStringLiteral("D"));

        TypeText(box("Data1"), QStringLiteral("丙"));
        // Escape abandons the typed "丙". Only the two records added with Com1 remain, so RecCount
        // is 6.
        QTest::keyClick(box("Data1"), Qt::Key_Escape);
        QVERIFY(!m_ed->isVisible());
        QVERIFY(mainWindow()->isVisible());
        QCOMPARE(m_state->RecCount, 6);
        QCOMPARE(mainWindow()->animeBox()->model()->rowCount(), 6);
    }

    void addAndContinueRefusedAt4999()
    {
        // Fills slots 5 to 4998 so that the state holds 4998 records.
        for (int k = 5; k <= 4998; ++k) {
            m_state->at(Field::Id, k) = Cell(k);
            m_state->at(Field::Title, k) = Cell(QStringLiteral("r%1").arg(k));
        }
        m_state->RecCount = 4998;
        // No view mode and an empty list keep the rebuild of a 4998-record list small.
        m_state->ViewMode = View::None;
        m_state->ListCount = 0;
        openToAdd(0);
        TypeText(box("Data1"), QStringLiteral("第4999"));
        // At 4998 records, add-and-continue succeeds without any message.
        command(1);
        QCOMPARE(m_state->RecCount, 4999);
        QVERIFY(m_boxes.boxes.isEmpty());

        TypeText(box("Data1"), QStringLiteral("第5000"));
        pressAt(centreOf("DAT2_5P"));
        // At 4999 records, add-and-continue is refused: an error box appears, nothing is stored,
        // and the editor keeps both the typed title and the chosen media.
        command(1);
        QCOMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.boxes[0].icon, MsgIcon::Error);
        QCOMPARE(m_boxes.boxes[0].buttons, MsgButtons::Ok);
        QCOMPARE(m_boxes.boxes[0].text, QStringLiteral("当前碟库已满，无法再添加新记录。"));
        QCOMPARE(m_boxes.boxes[0].title, QStringLiteral("碟库满"));
        QCOMPARE(m_state->RecCount, 4999);
        QVERIFY(m_ed->isVisible());
        QCOMPARE(box("Data1")->text(), QStringLiteral("第5000"));
        QVERIFY(!ctl("DAT2_5P")->isVisible());

        // Com2 can still add the 5000th record, carrying the text and choice left from the refused
        // attempt.
        command(2);
        QCOMPARE(m_state->RecCount, 5000);
        QCOMPARE(field(Field::Title, 5000), QStringLiteral("第5000"));
        QCOMPARE(field(Field::Media, 5000), QStringLiteral("CDROM"));
    }

    void refusalShowsARealBoxOverTheEditor()
    {
        // With the answerer set empty, command(1) is expected to open a real modal message box
        // owned by the editor.
        m_screen->setAnswerer({});
        m_state->RecCount = 4999;
        m_state->ViewMode = View::None;
        m_state->ListCount = 0;
        openToAdd(0);
        QVERIFY(QTest::qWaitForWindowExposed(m_ed));
        QString text, title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QWidget* owner = nullptr;
        // The timer must be armed before command(1), because the box's modal loop blocks that call
        // until the box is answered. If no modal box appears, the lambda returns early and the
        // comparisons below fail.
        QTimer::singleShot(50, [&] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!mb)
                return;
            text = mb->text();
            title = mb->windowTitle();
            icon = mb->icon();
            owner = mb->parentWidget();
            mb->button(QMessageBox::Ok)->click();
        });
        command(1);
        QCOMPARE(text, QStringLiteral("当前碟库已满，无法再添加新记录。"));
        QCOMPARE(title, QStringLiteral("碟库满"));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(owner, m_ed);
        QCOMPARE(m_state->RecCount, 4999);
    }

    void editShowsTheRecordAndBlocksAddNext()
    {
        // Selects the third record, the fully filled one, for editing.
        m_state->ListRow = 3;
        RefreshList(*m_state, *m_screen);
        EditRecord(*m_state, *m_screen);
        QVERIFY(QTest::qWaitForWindowExposed(m_ed));
        QCOMPARE(m_ed->windowTitle(), QStringLiteral("编辑 -「三」"));
        QCOMPARE(box("Data1")->text(), QStringLiteral("三"));
        QCOMPARE(box("Data3")->text(), QStringLiteral("12"));
        // 99 - 12 = 87.
        QCOMPARE(disc()->value(), 87);
        QCOMPARE(box("Data4")->text(), QStringLiteral("音乐"));
        QCOMPARE(box("Data8")->text(), QStringLiteral("M-3"));
        // The stored CR LF shows as a single line break.
        QCOMPARE(synopsis()->toPlainText(), QStringLiteral("第一行\n第二行"));
        for (const char* chosen : {"DAT1_4P", "DAT2_4P", "DAT3_2P"})
            QVERIFY2(!ctl(chosen)->isVisible(), chosen);
        // All 15 covers still exist, and exactly the three checked above are hidden because their
        // values match the record.
        QCOMPARE(m_ed->findChildren<PictureBox*>(QRegularExpression("^DAT\\d_\\dP$")).count(), 15);

        // Add and continue cannot be reached: its cover stays and takes no click.
        QVERIFY(!ctl("Com1P")->isEnabled());
        QVERIFY(!ctl("Com1")->isEnabled());
        // A disabled cover stays visible when hovered, so the click below reaches the cover and
        // not Com1, and no record is added.
        hover(ctl("Com1P"));
        QVERIFY(ctl("Com1P")->isVisible());
        clickAt(centreOf("Com1"));
        QCOMPARE(m_state->RecCount, 4);
        QVERIFY(m_ed->isVisible());

        box("Data1")->clear();
        TypeText(box("Data1"), QStringLiteral("三\"改\""));
        // The lower arrow takes one disc away: 12 becomes 11.
        clickDiscArrow(QStyle::SC_ScrollBarAddLine);
        // DAT2_4 lies uncovered because MUSIC is chosen, and pressing it clears the choice, so the
        // media field is saved empty.
        pressAt(centreOf("DAT2_4")); // the uncovered MUSIC: no media now
        command(2);
        QCOMPARE(m_state->RecCount, 4);
        QCOMPARE(field(Field::Title, 3), QStringLiteral("三'改'"));
        QCOMPARE(m_state->at(Field::Discs, 3), Cell(11));
        QCOMPARE(field(Field::Media, 3), QString());
        QCOMPARE(field(Field::Location, 3), QStringLiteral("C"));
        // Editing keeps the waiting flag and the spare field, since no control of the editor shows
        // either.
        QCOMPARE(m_state->at(Field::Waiting, 3), Cell(1));
        QCOMPARE(m_state->at(Field::Spare, 3), Cell(8));

        // Closing enables add and continue for the next opening.
        QVERIFY(ctl("Com1P")->isEnabled() && ctl("Com1")->isEnabled());
        // The next opening to add starts clean: no text from the edit, and the cover of the
        // previously chosen location is back.
        openToAdd(1);
        QCOMPARE(box("Data1")->text(), QString());
        QVERIFY(ctl("DAT1_4P")->isVisible());
    }

    // A text wider than its box shows its beginning, not its end: "A-1-203",
    // not "-1-203".
    void editShowsTheStartOfEachText()
    {
        m_state->at(Field::Title, 3) =
            Cell(QStringLiteral("Mobile Suit Gundam 機動戦士ガンダム 第08MS小隊 劇場版"));
        m_state->at(Field::Genre, 3) = Cell(QStringLiteral("科幻机甲战争"));
        m_state->at(Field::DiscNo, 3) = Cell(QStringLiteral("A-1-203"));
        m_state->at(Field::Synopsis, 3) = Cell(QStringLiteral("开头\r\n").repeated(30));
        m_state->ListRow = 3;
        RefreshList(*m_state, *m_screen);
        EditRecord(*m_state, *m_screen);
        QVERIFY(QTest::qWaitForWindowExposed(m_ed));
        for (const char* name : {"Data1", "Data4", "Data8"}) {
            QLineEdit* b = box(name);
            // The check only means something if each text is wider than its box.
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) > b->width(), name);
            QCOMPARE(b->cursorPosition(), 0);
            // A cursor rectangle at the left edge means the box is scrolled to the start of its
            // text and not to its end.
            QVERIFY2(b->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() <= 2, name);
        }
        QCOMPARE(synopsis()->textCursor().position(), 0);
        QCOMPARE(synopsis()->verticalScrollBar()->value(), 0);
        // 30 lines make the synopsis scrollable, so a scroll value of 0 means it shows its top.
        QVERIFY(synopsis()->verticalScrollBar()->maximum() > 0);
    }

    // In edit mode "下一记录" shows its own resting picture, drawn as it is,
    // not a greyed copy of the plain one.
    void addNextRestsInEditMode()
    {
        const auto shownAsDrawn = [](PictureBox* p) {
            // The grab is compared with the pixmap in one common format. Any greyed or otherwise
            // changed rendering would make the pixels differ.
            const QImage shown = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage drawn = p->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            return shown == drawn;
        };
        auto* cover = qobject_cast<PictureBox*>(ctl("Com1P"));
        QVERIFY(cover);
        m_state->ListRow = 2;
        RefreshList(*m_state, *m_screen);
        EditRecord(*m_state, *m_screen);
        QVERIFY(!cover->isEnabled());
        QCOMPARE(cover->pictureName(), QStringLiteral("form2/Com1D"));
        // The same cache key means the cover holds exactly the pixmap loaded from that resource,
        // not a converted copy.
        QCOMPARE(cover->pixmap().cacheKey(),
                 LoadPicture(QStringLiteral(":/form2/Com1D.jpg")).cacheKey());
        QVERIFY(shownAsDrawn(cover));

        // Escape closes the editor, so openToAdd below opens it afresh in add mode.
        QTest::keyClick(box("Data1"), Qt::Key_Escape);
        openToAdd(1);
        QVERIFY(cover->isEnabled());
        QCOMPARE(cover->pictureName(), QStringLiteral("form2/Com1P"));
        QVERIFY(shownAsDrawn(cover));
    }

    void choiceGroupsByMouse_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("location, left") << 1 << Qt::LeftButton;
        QTest::newRow("media, right") << 2 << Qt::RightButton;
        QTest::newRow("rating, middle") << 3 << Qt::MiddleButton;
    }
    void choiceGroupsByMouse()
    {
        QFETCH(int, group);
        QFETCH(Qt::MouseButton, button);
        openToAdd(1);
        // Builds names such as "DAT2_3" for a look or "DAT2_3P" for its cover.
        auto name = [group](int i, bool cover) {
            return QStringLiteral("DAT%1_%2%3")
                .arg(group)
                .arg(i)
                .arg(cover ? QStringLiteral("P") : QString());
        };
        // One character per cover in the group: '+' if it is visible, '-' if it is hidden.
        auto covers = [&] {
            QString shown;
            for (int i = 1; i <= 5; ++i)
                shown += m_ed->findChild<QWidget*>(name(i, true))->isVisible() ? u'+' : u'-';
            return shown;
        };
        auto at = [&](int i) {
            return m_ed->findChild<QWidget*>(name(i, true))->geometry().center();
        };
        // Pressing a cover chooses that value: the cover hides and its look comes on top.
        pressAt(at(1), button);
        QCOMPARE(covers(), QStringLiteral("-++++"));
        QCOMPARE(m_ed->childAt(at(1))->objectName(), name(1, false));
        // Choosing another value in the same group covers the previous choice again.
        pressAt(at(2), button);
        QCOMPARE(covers(), QStringLiteral("+-+++"));
        // The second press lands on the uncovered look and clears the choice, so every cover shows
        // again.
        pressAt(at(2), button); // now the chosen look lies on top
        QCOMPARE(covers(), QStringLiteral("+++++"));
        pressAt(at(5), button);
        QCOMPARE(covers(), QStringLiteral("++++-"));

        // Groups are numbered from 1 here but Choice from 0. Choosing the fifth picture selects
        // ChoiceValues(...).at(4), and the other two groups stay empty.
        const EditorFields f = m_ed->fields();
        const QString expected = ChoiceValues(Choice(group - 1)).at(4);
        QCOMPARE(Selected(f, Choice(group - 1)), expected);
        for (int other = 1; other <= 3; ++other) {
            if (other != group)
                QCOMPARE(Selected(f, Choice(other - 1)), QString());
        }
    }

    void discArrowsStopAtTheEnds_data()
    {
        QTest::addColumn<int>("discs");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("after");
        // Rows where the count is already at an end (99 or 0) check that the arrow leaves it
        // unchanged.
        QTest::newRow("up at 99") << 99 << true << 99;
        QTest::newRow("down at 0") << 0 << false << 0;
        QTest::newRow("up at 98") << 98 << true << 99;
        QTest::newRow("down at 1") << 1 << false << 0;
    }
    void discArrowsStopAtTheEnds()
    {
        QFETCH(int, discs);
        QFETCH(bool, up);
        QFETCH(int, after);
        m_state->at(Field::Discs, 2) = Cell(discs);
        m_state->ListRow = 2;
        RefreshList(*m_state, *m_screen);
        EditRecord(*m_state, *m_screen);
        QCOMPARE(box("Data3")->text(), QString::number(discs));
        // Up means the top arrow (SubLine), which lowers the bar's value and so raises the count.
        clickDiscArrow(up ? QStyle::SC_ScrollBarSubLine : QStyle::SC_ScrollBarAddLine);
        QCOMPARE(box("Data3")->text(), QString::number(after));
        // For example, "up at 98" ends at 99 discs, which is value 0.
        QCOMPARE(disc()->value(), 99 - after);
        // The keys of the focused counter agree with its arrows.
        disc()->setFocus();
        QTest::keyClick(disc(), up ? Qt::Key_Down : Qt::Key_Up);
        // Down on a vertical bar raises its value, which lowers the count, clamped to the range 0
        // to 99. From 99 that gives 98, and from 0 it gives 1.
        const int back = up ? qMax(after - 1, 0) : qMin(after + 1, 99);
        QCOMPARE(box("Data3")->text(), QString::number(back));
    }

    void escapeClosesFromAnyControl_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* c : {"Data1", "Data3", "Data4", "Data7", "Data8", "Disc"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }
    void escapeClosesFromAnyControl()
    {
        QFETCH(QString, control);
        openToAdd(1);
        // Typed text makes sure that Escape really discards input rather than finding nothing to
        // store.
        TypeText(box("Data1"), QStringLiteral("不存"));
        QWidget* w = m_ed->findChild<QWidget*>(control);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!m_ed->isVisible());
        QVERIFY(mainWindow()->isVisible());
        // Still the original four records.
        QCOMPARE(m_state->RecCount, 4);
    }

    void enterInTheSynopsisStartsALine()
    {
        openToAdd(1);
        TypeText(synopsis(), QStringLiteral("上"));
        QTest::keyClick(synopsis(), Qt::Key_Return);
        TypeText(synopsis(), QStringLiteral("下"));
        QVERIFY(m_ed->isVisible());
        // fields() gives the editor's current contents without storing them. The line break is
        // returned as CR LF, as in the stored record.
        QCOMPARE(m_ed->fields().data7, QStringLiteral("上\r\n下"));
    }

    void hoverScheme()
    {
        openToAdd(1);
        QVERIFY(QTest::qWaitForWindowExposed(m_ed));
        // One character per command: its number while its cover shows, '-' while the cover is
        // hidden.
        auto shown = [this] {
            QString s;
            for (int i = 1; i <= 3; ++i) {
                const bool visible = ctl(qPrintable(QStringLiteral("Com%1P").arg(i)))->isVisible();
                s += visible ? QString::number(i) : QStringLiteral("-");
            }
            return s;
        };
        QCOMPARE(shown(), QStringLiteral("123"));
        hover(ctl("Com1P"));
        // Hovering a cover hides only that cover.
        QCOMPARE(shown(), QStringLiteral("-23"));
        // Moving on over the uncovered picture keeps it uncovered.
        QTest::mouseMove(ctl("Com1"), QPoint(10, 10));
        QCOMPARE(shown(), QStringLiteral("-23"));
        // Moving on to another cover uncovers that command and covers the previous one again.
        QTest::mouseMove(ctl("Com2P"), ctl("Com2P")->rect().center());
        QCOMPARE(shown(), QStringLiteral("1-3"));
        QTest::mouseMove(ctl("Com3P"), ctl("Com3P")->rect().center());
        QCOMPARE(shown(), QStringLiteral("12-"));
        // With its cover hidden, the command itself is now on top.
        QCOMPARE(m_ed->childAt(centreOf("Com3"))->objectName(), QStringLiteral("Com3"));
        // The commands take the ordinary click only.
        clickAt(centreOf("Com3"), Qt::RightButton);
        QVERIFY(m_ed->isVisible());
        // (220, 20) lies left of the choice grid and above the commands, so it is over none of
        // them, and all three covers come back.
        QTest::mouseMove(m_ed, QPoint(220, 20));
        QCOMPARE(shown(), QStringLiteral("123"));

        // Com3 closes without storing.
        command(3);
        QVERIFY(!m_ed->isVisible());
        QCOMPARE(m_state->RecCount, 4);
    }
};

// Creates the application object that setupApplication configures, then runs each private slot as
// a test.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
