/*
 * Builds the main window from absolutely placed children, created bottom first so later ones lie
 * on top. The detail labels come first, then the two record lists with picture covers over them, a
 * Drawer, the menus, the import/export/print items and a notice banner. Each list event, cover
 * click, key and menu action is forwarded to a free function that takes the shared State and the
 * Screens. The window itself keeps only widgets and a few UI flags. Load runs after construction:
 * it applies the skin and starts the one-second clock, which must not tick before that.
 */
#include "form1.h"

#include "pictures.h"

#include "details.h"
#include "drawer.h"
#include "find_window.h"
#include "fit_text.h"
#include "import_export_print.h"
#include "lifecycle.h"
#include "lists.h"
#include "notice_banner.h"
#include "picture_box.h"
#include "record_commands.h"
#include "record_list.h"
#include "skins.h"
#include "text_warmup.h"
#include "undo_actions.h"
#include "window_frame.h"
#include "window_util.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <utility>

// The default popper shows a menu modally with exec at the given global point; setMenuPopper can
// replace it.
Form1::Form1(State& state, Screens screen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_screen(screen),
      m_popper([](QMenu* menu, const QPoint& at) { menu->exec(at); })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Mirelda 2.10"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The size is fixed because every child is placed at fixed pixel coordinates inside
    // ClientWidth x ClientHeight.
    setFixedSize(ClientWidth, ClientHeight);
    // The white fill shows wherever paintEvent draws no picture, including when the background
    // failed to load.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    const QIcon icon(QStringLiteral(":/icons/mirelda-32.png"));
    if (!icon.isNull())
        setWindowIcon(icon);
    const QPixmap pointer = LoadPicture(QStringLiteral(":/cursors/main.png"));
    // The pointer's hotspot is pixel (6,7) of the picture. Children that set the arrow cursor
    // override it.
    if (!pointer.isNull())
        setCursor(QCursor(pointer, 6, 7));

    // Created bottom first: a later sibling lies over an earlier one.
    buildDetails();
    // The order matters. buildMenus must run before ImportExportPrint, which is handed m_menuCom.
    // connectLists needs the lists, the covers, the menus and m_drawer to exist. The banner is
    // created last so it lies over everything.
    buildLists();
    m_drawer = new Drawer(m_state, m_screen, this);
    buildMenus();
    m_files = new ImportExportPrint(m_state, m_screen, this, m_menuCom);
    connectLists();
    m_notice = new NoticeBanner(this);

    // The clock timer is only configured here; Load starts it after MainWindowLoad, so ClockTick
    // never runs before the first skin is applied.
    m_skin.setInterval(1000);
    connect(&m_skin, &QTimer::timeout, this,
            [this] { ClockTick(m_state, SkinTargetsOf(m_screen)); });

    centerOnScreen(this);
}

void Form1::Load()
{
    MainWindowLoad(m_state, SkinTargetsOf(m_screen));
    m_skin.start();
    // Just after the window is up, sooner than any first click can come.
    QTimer::singleShot(50, this, [this] {
        // The warm-up takes the list font, the title font and the first synopsis line's font, plus
        // the number of visible rows. The +1 counts a partly shown row at the bottom of the list.
        WarmTextCaches(m_state,
                       {m_animeBox->font(), detailLabel(DetailLabel::Data1)->font(),
                        detailLabel(DetailLabel::Data7_0)->font()},
                       m_animeBox->height() / RecordList::RowHeight + 1);
    });
}

void Form1::buildDetails()
{
    struct Spec
    {
        DetailLabel label;
        QRect rect;
        QColor colour;
    };
    const QColor blue(0, 0, 192);
    const QColor green(0, 128, 0);
    // Array order is creation order, and so stacking order. It differs from the enum order that
    // names and m_details are indexed by.
    const Spec specs[] = {
        {DetailLabel::Data1, {16, 64, 217, 17}, QColor(255, 0, 0)},
        {DetailLabel::Data4, {104, 88, 49, 12}, blue},
        {DetailLabel::Data6, {184, 88, 41, 12}, blue},
        {DetailLabel::Data5, {104, 112, 49, 12}, blue},
        {DetailLabel::Data3, {184, 112, 41, 12}, blue},
        {DetailLabel::Data2, {104, 136, 49, 12}, blue},
        {DetailLabel::Data8, {184, 136, 41, 12}, blue},
        {DetailLabel::Data7_0, {24, 160, 201, 12}, green},
        {DetailLabel::Data7_1, {24, 176, 201, 12}, green},
        {DetailLabel::Data7_2, {24, 192, 201, 12}, green},
    };
    // Indexed by int(DetailLabel), so these ten names must follow the enum's values. The count
    // must match m_details.
    static const char* const names[] = {"Data1", "Data2",   "Data3",   "Data4",   "Data5",
                                        "Data6", "Data7_0", "Data7_1", "Data7_2", "Data8"};
    for (const Spec& sp : specs) {
        // A long title is cut with "…" rather than mid-word at the edge.
        QLabel* l = sp.label == DetailLabel::Data1 ? new FitLabel(FitLabel::Fit::Elide, this)
                                                   : new QLabel(this);
        l->setObjectName(QString::fromLatin1(names[int(sp.label)]));
        l->setGeometry(sp.rect);
        // Translucent so that the window's background picture shows behind the text.
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setTextFormat(Qt::PlainText);
        // The arrow replaces the window's custom pointer while over the label.
        l->setCursor(Qt::ArrowCursor);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, sp.colour);
        l->setPalette(p);
        // The title is sized in points and the other labels in pixels, so only the title's height
        // follows the screen's DPI.
        if (sp.label == DetailLabel::Data1) {
            QFont f(QStringLiteral("宋体"));
            f.setPointSize(12);
            f.setBold(true);
            l->setFont(f);
        } else {
            QFont f(QStringLiteral("宋体"));
            f.setPixelSize(12);
            l->setFont(f);
        }
        // Stored by enum value; detailLabel, setDetail and eventFilter look labels up this way.
        m_details[int(sp.label)] = l;
    }
}

void Form1::buildLists()
{
    m_animeBox = new RecordList(m_state, RecordListModel::Kind::Main, this);
    m_animeBox->setObjectName(QStringLiteral("AnimeBox"));
    m_animeBox->setGeometry(256, 56, 353, 305);
    m_animeBox->setCursor(Qt::ArrowCursor);
    m_animeBox->setAccessibleName(QStringLiteral("收藏目录"));
    m_subBox = new RecordList(m_state, RecordListModel::Kind::Wait, this);
    m_subBox->setObjectName(QStringLiteral("SubBox"));
    m_subBox->setGeometry(256, 392, 353, 57);
    m_subBox->setCursor(Qt::ArrowCursor);
    m_subBox->setAccessibleName(QStringLiteral("等待区"));

    // The cover takes the list's exact geometry and is created after it, so it lies over the list
    // and hides it while visible.
    m_animePad = new PictureBox(this);
    m_animePad->setObjectName(QStringLiteral("AnimePad"));
    m_animePad->setGeometry(m_animeBox->geometry());
    m_animePad->setCursor(Qt::ArrowCursor);
    m_animePad->describe(QStringLiteral("打开命令抽屉，显示全部记录"));
    // A child of the cover, so the clock hides and shows with it.
    m_toke = new QLabel(m_animePad);
    m_toke->setObjectName(QStringLiteral("Toke"));
    m_toke->setGeometry(288, 8, 57, 17);
    m_toke->setAttribute(Qt::WA_TranslucentBackground);
    // The clock is part of the cover: a click on it is a click on the cover.
    m_toke->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont clock(QStringLiteral("System"));
    clock.setPointSize(12);
    clock.setBold(true);
    // The label is 57 px wide, made for a narrow bitmap font; squeeze a wider
    // substitute so the seconds stay in view.
    const int wide = QFontMetrics(clock).horizontalAdvance(QStringLiteral("00:00:00"));
    // Example: if "00:00:00" measures 70 px against 56 px of room, stretch = 100 * 56 / 70 = 80.
    // The stretch never goes below 50.
    if (wide > m_toke->width() - 1)
        clock.setStretch(std::max(50, 100 * (m_toke->width() - 1) / wide));
    m_toke->setFont(clock);
    m_toke->setAlignment(Qt::AlignCenter);
    QPalette tp = m_toke->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    m_toke->setPalette(tp);

    m_subPad = new PictureBox(this);
    m_subPad->setObjectName(QStringLiteral("SubPad"));
    m_subPad->setGeometry(m_subBox->geometry());
    m_subPad->setCursor(Qt::ArrowCursor);
    m_subPad->describe(QStringLiteral("等待区：当前没有等待的记录"));

    // Selections and presses pass only the row and m_screen.main; the handlers read everything
    // else from State.
    connect(m_animeBox, &RecordList::userRowChanged, this,
            [this](int row) { AnimeBoxSelChange(m_state, m_screen.main, row); });
    connect(m_subBox, &RecordList::userRowChanged, this,
            [this](int row) { SubBoxSelChange(m_state, m_screen.main, row); });
    connect(m_animeBox, &RecordList::mousePressed, this,
            [this](Qt::MouseButton, int row) { AnimeBoxMouseDown(m_state, m_screen.main, row); });
    connect(m_subBox, &RecordList::mousePressed, this,
            [this](Qt::MouseButton, int row) { SubBoxMouseDown(m_state, m_screen.main, row); });

    // These three labels make up the synopsis; eventFilter turns a release on any of them into
    // Data7Click.
    for (DetailLabel l : {DetailLabel::Data7_0, DetailLabel::Data7_1, DetailLabel::Data7_2})
        m_details[int(l)]->installEventFilter(this);
}

void Form1::buildMenus()
{
    m_menuCom = new QMenu(QStringLiteral("功能菜单"), this);
    m_menuCom->setObjectName(QStringLiteral("MenuCom"));
    // Each action gets an object name so it can be found by name, separately from its caption.
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction* edit = item(m_menuCom, "MenuCom2", QStringLiteral("编辑"));
    connect(edit, &QAction::triggered, this, [this] { EditRecord(m_state, m_screen); });
    QAction* del = item(m_menuCom, "MenuCom3", QStringLiteral("删除"));
    connect(del, &QAction::triggered, this, [this] { DeleteRecord(m_state, m_screen); });
    m_menuCom->addSeparator();
    QAction* copy = item(m_menuCom, "MenuCom4", QStringLiteral("复制"));
    connect(copy, &QAction::triggered, this, [this] { CopyRecord(m_state); });
    m_paste = item(m_menuCom, "MenuCom5", QStringLiteral("粘贴"));
    connect(m_paste, &QAction::triggered, this, [this] { PasteRecord(m_state, m_screen); });
    m_menuCom->addSeparator();
    m_waiting = item(m_menuCom, "MenuCom6", QStringLiteral("等待状态"));
    m_waiting->setCheckable(true);
    // Qt has already flipped the check mark; the toggle decides from the old one.
    connect(m_waiting, &QAction::triggered, this, [this](bool checked) {
        // The check mark shown is whatever WaitingToggle returns, not Qt's own flip.
        m_waiting->setChecked(WaitingToggle(m_state, m_screen, !checked));
    });
    m_menuCom->addSeparator();
    // These five are enabled and disabled together by setMenuComStates. The find item is left out
    // because it follows the State alone.
    m_recordItems = {edit, del, copy, m_paste, m_waiting};
    m_find = item(m_menuCom, "MenuCom7", QStringLiteral("统计查询"));
    connect(m_find, &QAction::triggered, this, [this] { Form3_Open(m_state, m_screen); });
    // The same undo items are added to both menus.
    m_undo = new UndoActions(m_state, m_screen, this);
    m_undo->addTo(m_menuCom);

    m_menuSub = new QMenu(QStringLiteral("辅助菜单"), this);
    m_menuSub->setObjectName(QStringLiteral("MenuSub"));
    connect(item(m_menuSub, "MenuSub1", QStringLiteral("移出")), &QAction::triggered, this,
            [this] { RemoveWaiting(m_state, m_screen, WaitTarget::WaitList); });
    m_undo->addTo(m_menuSub);
}

void Form1::connectLists()
{
    connect(m_animeBox, &RecordList::doubleClicked, this,
            [this] { EditRecord(m_state, m_screen); });
    connect(m_animeBox, &RecordList::mouseReleased, this,
            [this](Qt::MouseButton button, QPoint at) {
                // The states are refreshed on every release, before the decision to pop, so the
                // menu matches the current record.
                setMenuComStates();
                if (PopsMenuCom(m_state, button == Qt::RightButton))
                    m_popper(m_menuCom, at);
            });
    connect(m_subBox, &RecordList::mouseReleased, this, [this](Qt::MouseButton button, QPoint at) {
        if (PopsMenuSub(m_state, button == Qt::RightButton))
            m_popper(m_menuSub, at);
    });
    connect(m_animeBox, &RecordList::keyPressed, this,
            [this](QKeyEvent* e) { listKey(ListBox::AnimeBox, e, true); });
    connect(m_animeBox, &RecordList::keyReleased, this,
            [this](QKeyEvent* e) { listKey(ListBox::AnimeBox, e, false); });
    connect(m_subBox, &RecordList::keyPressed, this,
            [this](QKeyEvent* e) { listKey(ListBox::SubBox, e, true); });
    connect(m_subBox, &RecordList::keyReleased, this,
            [this](QKeyEvent* e) { listKey(ListBox::SubBox, e, false); });
    // The cover's click does what it always did; a right click on the cover
    // of an empty catalogue then also opens the menu, to reach the import.
    // With records the rows it uncovers carry the menu.
    connect(m_animePad, &PictureBox::released, this, [this](Qt::MouseButton button, bool inside) {
        // The flag only records the release; the click handler below reads it and clears it.
        m_coverRightClick = inside && button == Qt::RightButton;
    });
    connect(m_animePad, &PictureBox::clicked, this, [this] {
        ComBoxON();
        ACom(5);
        // exchange clears the flag on every click, so an earlier right click cannot open the menu
        // on a later left click.
        if (std::exchange(m_coverRightClick, false) && m_state.RecCount == 0) {
            // The menu is shown over the cover, so the record items are disabled even though the
            // catalogue has no rows.
            setMenuComStates(false);
            m_popper(m_menuCom, QCursor::pos());
        }
    });
}

void Form1::setMenuComStates(bool overList)
{
    // With overList false, every record item is off; paste and the waiting check then also stay
    // off, whatever the State says.
    for (QAction* a : std::as_const(m_recordItems))
        a->setEnabled(overList);
    const MenuComStates m = MenuComStatesOf(m_state);
    m_paste->setEnabled(overList && m.pasteEnabled);
    m_waiting->setChecked(overList && m.waitingChecked);
    m_find->setEnabled(m.findEnabled);
}

void Form1::listKey(ListBox list, QKeyEvent* e, bool press)
{
    if (press) {
        // A press is classified by key and typed text; a release below is classified by key code
        // and keypad flag.
        run(KeyPressCommand(list, CharCodeOf(e->key(), e->text())));
        return;
    }
    // A key held down repeats its presses, but is released once.
    if (e->isAutoRepeat())
        return;
    run(KeyUpCommand(list, KeyCodeOf(e->key(), e->modifiers() & Qt::KeypadModifier)));
}

void Form1::run(KeyCommand command)
{
    switch (command) {
    case KeyCommand::None:
        break;
    case KeyCommand::AskExit:
        AskExit(m_state, m_screen);
        break;
    case KeyCommand::Unload:
        // close() goes through closeEvent, so an Unload key raises unloadRequested like any other
        // close request.
        close();
        break;
    case KeyCommand::MCom1:
        MCom1(m_state, m_screen);
        break;
    case KeyCommand::MCom2:
        MCom2(m_state, m_screen);
        break;
    case KeyCommand::MCom3:
        MCom3(m_state, m_screen);
        break;
    case KeyCommand::MCom4:
        MCom4(m_state, m_screen);
        break;
    case KeyCommand::ToggleDrawer:
        // Whichever applies: only one of the two finds the cover at its rest.
        ComBoxON();
        ComBoxOFF();
        break;
    case KeyCommand::ACom1:
    case KeyCommand::ACom2:
    case KeyCommand::ACom3:
    case KeyCommand::ACom4:
    case KeyCommand::ACom5:
        // This relies on ACom1 to ACom5 being consecutive enum values. For ACom3: ACom3 - ACom1 +
        // 1 = 3.
        ACom(int(command) - int(KeyCommand::ACom1) + 1);
        break;
    case KeyCommand::RemoveWaiting:
        RemoveWaiting(m_state, m_screen, WaitTarget::WaitList);
        break;
    }
}

void Form1::ComBoxON()
{
    // The cover and command actions live in the Drawer; these public procedures only forward to
    // it.
    m_drawer->ComBoxON();
}

void Form1::ComBoxOFF()
{
    m_drawer->ComBoxOFF();
}

void Form1::ACom(int k)
{
    m_drawer->ACom(k);
}

void Form1::ComUP()
{
    m_drawer->ComUP();
}

void Form1::setFindWindowOpen(bool open)
{
    m_drawer->setFindWindowOpen(open);
}

QLabel* Form1::animePad() const
{
    return m_animePad;
}

QLabel* Form1::subPad() const
{
    return m_subPad;
}

void Form1::setCoverPictures(const QString& comPad, const QString& animePad, const QString& subPad)
{
    m_drawer->setCoverPicture(comPad);
    m_animePad->setPicture(animePad);
    m_subPad->setPicture(subPad);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (DetailLabel l : {DetailLabel::Data7_0, DetailLabel::Data7_1, DetailLabel::Data7_2}) {
            if (watched == m_details[int(l)]) {
                Data7Click(m_state, m_screen.main);
                // Returning true consumes the release, so the label does nothing more with it.
                return true;
            }
        }
    }
    // Every other event and object keeps the default handling.
    return QWidget::eventFilter(watched, event);
}

void Form1::fillMainList(int rows)
{
    m_animeBox->fill(rows);
}

void Form1::setMainCurrentRow(int gridRow)
{
    m_animeBox->setCurrentGridRow(gridRow);
}

void Form1::fillWaitList(int rows)
{
    m_subBox->fill(rows);
}

void Form1::setWaitCurrentRow(int gridRow)
{
    m_subBox->setCurrentGridRow(gridRow);
}

void Form1::setAnimePadVisible(bool visible)
{
    m_animePad->setVisible(visible);
}

void Form1::setSubPadVisible(bool visible)
{
    m_subPad->setVisible(visible);
}

void Form1::focusWaitList()
{
    m_subBox->setFocus();
}

void Form1::setBackground(const QString& picture)
{
    // The active list changed with it: the current rows show which one it is.
    m_animeBox->viewport()->update();
    m_subBox->viewport()->update();
    // The picture is reloaded only when the name changes. A failed load leaves a null pixmap, and
    // then only the white fill shows.
    if (picture == m_backgroundName)
        return;
    m_backgroundName = picture;
    m_background = LoadPicture(QStringLiteral(":/%1.jpg").arg(picture));
    update();
}

void Form1::setDetail(DetailLabel label, const QString& text)
{
    QLabel* l = m_details[int(label)];
    // A label stays null if buildDetails made none for that value.
    if (!l)
        return;
    // The title's label cuts its text itself; the others show what fits of
    // one line, so they need no more than one line could show.
    l->setText(label == DetailLabel::Data1 ? text : OneLinePart(text));
}

void Form1::showNotice(const QString& text)
{
    m_notice->showOver(text, m_animeBox->geometry());
}

void Form1::showEvent(QShowEvent* e)
{
    // The window exists now and is not yet mapped: the window manager reads
    // the hints as it frames it.
    AskForNoCaptionButtons(this);
    // The hints are requested before the base show handling, while the window is still unmapped.
    QWidget::showEvent(e);
}

void Form1::closeEvent(QCloseEvent* e)
{
    // Ending the program closes nothing through here; any other close request
    // asks whether to save, and the window closes whatever the answer.
    emit unloadRequested();
    // Accepted unconditionally; with WA_DeleteOnClose the window is then deleted.
    e->accept();
}

void Form1::paintEvent(QPaintEvent*)
{
    // With no picture, nothing is drawn and the white auto-fill stays.
    if (m_background.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}
