/*
 * Builds the main window's command drawer from stacked picture boxes and turns their mouse signals
 * into calls on the look and slide rules. Each handler first updates m_look through a rule
 * function, then applyLook shows or hides every upper picture to match. Where an upper picture is
 * hidden, the one beneath it at the same place shows through. The cover ComPad is moved by two
 * one-millisecond timers, and each tick advances m_slide until the rule reports the slide
 * finished. A click on the bare background closes the drawer, and a click on the cover opens it.
 */
#include "drawer.h"

#include "pictures.h"

#include "accessibility.h"

#include "lifecycle.h"
#include "picture_box.h"
#include "record_commands.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const char* const UpperNames[] = {"CEPad",    "Com1",   "Com2",     "Com3",     "Com4",
                                  "Com5",     "Com6",   "MainCom1", "MainCom2", "MainCom3",
                                  "MainCom4", "MCPad1", "MCPad2",   "MCPad3",   "MCPad4"};
static_assert(std::size(UpperNames) == size_t(DrawerPic::Count));

// Places inside the drawer, in pixels (twips / 15).
const QRect ExitPlace{88, 16, 113, 25};
// k runs from 1 to 6, with odd k on the upper row and even k on the lower; k = 4 gives the
// rectangle at (80, 96), 57 by 33.
QRect FilterPlace(int k) // Com1..Com6: A C ALL over B D SET
{
    static const QPoint at[] = {{16, 56}, {16, 96}, {80, 56}, {80, 96}, {144, 56}, {144, 96}};
    return {at[k - 1], QSize(57, 33)};
}
// k runs from 1 to 4 in a two-by-two grid; k = 3 gives (16, 184), 89 by 33.
QRect MainPlace(int k)
{
    static const QPoint at[] = {{16, 144}, {112, 144}, {16, 184}, {112, 184}};
    return {at[k - 1], QSize(89, 33)};
}

// k from 1 to 5 is also the function key, so k = 2 pressed reads "位置 B：再按一次取消（F2）".
QString FilterTip(int k, bool pressed)
{
    static const char* const what[] = {"位置 A", "位置 B", "位置 C", "位置 D", "全部记录"};
    const QString name = QString::fromUtf8(what[k - 1]);
    return pressed ? QStringLiteral("%1：再按一次取消（F%2）").arg(name).arg(k)
                   : QStringLiteral("%1（F%2）").arg(name).arg(k);
}
QString MainTip(int k)
{
    static const char* const what[] = {"新增记录（空格键）", "编辑记录（回车键）",
                                       "删除记录（Delete 键）", "统计查询（Alt 键）"};
    return QString::fromUtf8(what[k - 1]);
}

// Falls back to the arrow when the picture cannot be loaded; otherwise the hot spot is at (11, 5).
QCursor DrawerCursor()
{
    const QPixmap p = LoadPicture(QStringLiteral(":/cursors/drawer.png"));
    return p.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(p, 11, 5);
}

} // namespace

// The order matters: connectEvents looks up the pictures that build made, and placeCover needs
// m_comPad.
Drawer::Drawer(State& state, Screens screen, QWidget* parent)
    : QWidget(parent), m_state(state), m_screen(screen),
      m_background(LoadPicture(QStringLiteral(":/ComBox.jpg")))
{
    setObjectName(QStringLiteral("ComBox"));
    setGeometry(Place);
    setMouseTracking(true);
    setCursor(DrawerCursor());
    setAccessibleName(QStringLiteral("命令抽屉"));
    setToolTip(QStringLiteral("单击空白处收起命令抽屉（小键盘 0）"));

    m_open.setInterval(1);
    m_close.setInterval(1);
    connect(&m_open, &QTimer::timeout, this, &Drawer::openTick);
    connect(&m_close, &QTimer::timeout, this, &Drawer::closeTick);

    build();
    connectEvents();
    placeCover();
}

// The name serves as both the object name and the picture name, which is how picture() later finds
// the box among the drawer's direct children.
PictureBox* Drawer::addPicture(const QString& name, QRect rect, const QString& tip)
{
    auto* p = new PictureBox(this);
    p->setObjectName(name);
    p->setGeometry(rect);
    p->setPicture(name);
    p->describe(tip);
    // Only the drawer's background and its cover wear the drawer cursor.
    p->setCursor(Qt::ArrowCursor);
    return p;
}

void Drawer::build()
{
    // Bottom first at each place: a later sibling lies over an earlier one.
    addPicture(QStringLiteral("ComEND"), ExitPlace, QStringLiteral("结束"));
    // m_upper is indexed by DrawerPic and holds only the pictures that applyLook may hide; CEPad
    // covers ComEND at the same place.
    m_upper[size_t(DrawerPic::CEPad)] =
        addPicture(QStringLiteral("CEPad"), ExitPlace, QStringLiteral("结束"));

    // Com6 puts records in the waiting area and is a plain button; Com1 to Com5 toggle, and the
    // ComDown picture beneath each carries the pressed tip.
    for (int k = 1; k <= 6; ++k) {
        const bool waiting = k == 6;
        addPicture(QStringLiteral("ComDown%1").arg(k), FilterPlace(k),
                   waiting ? QStringLiteral("放入等待区") : FilterTip(k, true));
        m_upper[size_t(ComPic(k))] =
            addPicture(QStringLiteral("Com%1").arg(k), FilterPlace(k),
                       waiting ? QStringLiteral("放入等待区") : FilterTip(k, false));
        if (!waiting)
            setPictureKind(m_upper[size_t(ComPic(k))], PictureKind::Toggle);
    }
    // Three layers per place: MCDown at the bottom, MainCom above it and MCPad on top. MCDown4's
    // tip turns the statistics query off.
    for (int k = 1; k <= 4; ++k) {
        addPicture(QStringLiteral("MCDown%1").arg(k), MainPlace(k),
                   k == 4 ? QStringLiteral("关闭统计查询（Alt 键）") : MainTip(k));
        m_upper[size_t(MainComPic(k))] =
            addPicture(QStringLiteral("MainCom%1").arg(k), MainPlace(k), MainTip(k));
        m_upper[size_t(MCPadPic(k))] =
            addPicture(QStringLiteral("MCPad%1").arg(k), MainPlace(k), MainTip(k));
    }

    // The cover lies over everything in the drawer; the skins give its picture.
    m_comPad =
        addPicture(QStringLiteral("ComPad"), rect(), QStringLiteral("打开命令抽屉（小键盘 0）"));
    // The cover starts with no picture until a skin calls setCoverPicture.
    m_comPad->setPicture(QString());
    m_comPad->setCursor(DrawerCursor());
}

void Drawer::connectEvents()
{
    auto up = [this](DrawerPic p) { return m_upper[size_t(p)]; };

    connect(up(DrawerPic::CEPad), &PictureBox::moved, this, [this] {
        HoverCEPad(m_look);
        applyLook();
    });
    // ComEND is the bottom picture, so its click arrives only while CEPad is hidden.
    connect(picture(QStringLiteral("ComEND")), &PictureBox::clicked, this,
            [this] { AskExit(m_state, m_screen); });

    for (int k = 1; k <= 4; ++k) {
        connect(up(MCPadPic(k)), &PictureBox::moved, this, [this, k] {
            HoverMCPad(m_look, m_state, k);
            applyLook();
        });
        PictureBox* main = up(MainComPic(k));
        // The press holds the picture so it stays under the mouse even if the look hides it, and
        // the release can still reach it.
        connect(main, &PictureBox::pressed, this, [this, main, k] {
            hold(main);
            PressMainCom(m_look, k);
            applyLook();
        });
        connect(main, &PictureBox::released, this, [this, k] {
            letGo();
            ReleaseMainCom(m_look, k);
            applyLook();
            // The command runs after the release look has been applied.
            switch (k) {
            case 1:
                MCom1(m_state, m_screen);
                break;
            case 2:
                MCom2(m_state, m_screen);
                break;
            case 3:
                MCom3(m_state, m_screen);
                break;
            default:
                MCom4(m_state, m_screen);
                break;
            }
        });
    }
    // MCDown4 lies beneath MainCom4 and runs the same command when it is clicked.
    connect(picture(QStringLiteral("MCDown4")), &PictureBox::clicked, this,
            [this] { MCom4(m_state, m_screen); });

    // Com1 to Com5 act on the press, and their release only reapplies the look; the ComDown
    // picture beneath runs the same ACom on its click.
    for (int k = 1; k <= 5; ++k) {
        PictureBox* com = up(ComPic(k));
        connect(com, &PictureBox::pressed, this, [this, com, k] {
            hold(com);
            ACom(k);
        });
        connect(com, &PictureBox::released, this, [this] {
            letGo();
            applyLook();
        });
        connect(picture(QStringLiteral("ComDown%1").arg(k)), &PictureBox::clicked, this,
                [this, k] { ACom(k); });
    }
    PictureBox* com6 = up(DrawerPic::Com6);
    connect(com6, &PictureBox::pressed, this, [this, com6] {
        hold(com6);
        PressCom6(m_look);
        applyLook();
    });
    connect(com6, &PictureBox::released, this, [this] {
        letGo();
        ReleaseCom6(m_look);
        applyLook();
        // The waiting-area command runs on the release, after the look is restored.
        SetWaiting(m_state, m_screen);
    });

    connect(m_comPad, &PictureBox::clicked, this, &Drawer::ComBoxON);
}

PictureBox* Drawer::picture(const QString& name) const
{
    return findChild<PictureBox*>(name, Qt::FindDirectChildrenOnly);
}

// Only one picture is held at a time; a new press replaces it.
void Drawer::hold(PictureBox* p)
{
    m_holder = p;
}

void Drawer::letGo()
{
    m_holder = nullptr;
}

void Drawer::applyLook()
{
    for (size_t i = 0; i < size_t(DrawerPic::Count); ++i) {
        PictureBox* p = m_upper[i];
        const bool shown = m_look.shown(DrawerPic(i));
        // A held picture that the look hides is kept visible but lifted, so its release is still
        // delivered; every other picture loses its lift and follows the look.
        if (!shown && p == m_holder) {
            p->setLifted(true);
            p->setVisible(true);
            continue;
        }
        if (p->isLifted())
            p->setLifted(false);
        p->setVisible(shown);
    }
}

void Drawer::placeCover()
{
    // Only the vertical position changes, taken from the slide's offset through CoverTopPixels.
    m_comPad->move(0, CoverTopPixels(m_slide.offset));
}

void Drawer::ComBoxON()
{
    // The timer starts only when the rule accepts the opening; the qualified name calls the free
    // rule function and not this member.
    if (::ComBoxON(m_slide))
        m_open.start();
}

void Drawer::ComBoxOFF()
{
    if (::ComBoxOFF(m_slide))
        m_close.start();
}

void Drawer::openTick()
{
    // The cover is placed on every tick, including the last, so it ends exactly where the rule
    // leaves it.
    if (!ComBoxOpenTick(m_slide))
        m_open.stop();
    placeCover();
}

void Drawer::closeTick()
{
    if (!ComBoxCloseTick(m_slide))
        m_close.stop();
    placeCover();
}

void Drawer::ACom(int k)
{
    ::ACom(m_state, m_screen, m_look, k);
    applyLook();
}

void Drawer::ComUP()
{
    ::ComUP(m_look);
    applyLook();
}

void Drawer::setFindWindowOpen(bool open)
{
    FindWindowOpen(m_look, open);
    applyLook();
}

void Drawer::setCoverPicture(const QString& name)
{
    m_comPad->setPicture(name);
}

void Drawer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Without the background picture, the drawer is filled with a plain colour instead.
    if (m_background.isNull())
        p.fillRect(rect(), QColor(233, 222, 196));
    else
        p.drawPixmap(0, 0, m_background);
}

void Drawer::mousePressEvent(QMouseEvent* e)
{
    m_pressedHere = true;
    e->accept();
}

void Drawer::mouseReleaseEvent(QMouseEvent* e)
{
    // A click counts only if it was pressed on the drawer itself and released inside it, and the
    // flag is cleared either way.
    const bool click = m_pressedHere && rect().contains(e->position().toPoint());
    m_pressedHere = false;
    e->accept();
    if (click)
        ComBoxOFF();
}

void Drawer::mouseMoveEvent(QMouseEvent* e)
{
    // A picture's move that nobody took comes up here; only moves over the
    // drawer's own background count.
    if (childAt(e->position().toPoint()))
        return;
    HoverComBox(m_look, m_state);
    applyLook();
}
