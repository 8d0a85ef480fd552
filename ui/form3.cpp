/*
 * Builds the statistics and search window: fourteen figure labels, a search text box, a read-only
 * disc count box driven by a vertical scroll bar, four search-mode pads and a search button, all
 * drawn over a skin background. The window only shows values and reports input: each press, scroll
 * and key is handed to free commands (ChooseFindMode, DiscChange, DoFind, Form3_Close) together
 * with the shared State and the screen. Callers show results through the setters, and applySkin
 * swaps colours and pictures. Keys reach handleKey both through the event filter on the boxes and
 * scroll bar and through the window's own key handlers. showActivated records where the keyboard
 * came from, and hideReturningFocus gives it back.
 */
#include "form3.h"

#include "pictures.h"

#include "accessibility.h"

#include "find_window.h"
#include "fit_text.h"
#include "keys.h"
#include "picture_box.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {
// Text colour of both line edits, the same blue as the blue figures.
const QColor BoxText(0, 0, 192);

QFont boldSong18()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(18);
    f.setBold(true);
    return f;
}
} // namespace

Form3::Form3(State& state, Screens screen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_state(state), m_screen(screen)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("统计查询"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/form3.png")));
    // The cursor's hot spot sits at (6, 7) of its picture.
    setCursor(QCursor(LoadPicture(QStringLiteral(":/cursors/main.png")), 6, 7));
    // The same size as Form2's Width and Height.
    setFixedSize(580, 350);
    move(0, 0);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Built bottom first: a later sibling lies over an earlier one.
    struct Figure
    {
        QRect rect;
        QColor colour;
        const char* tip;
    };
    const QColor blue(0, 0, 192), red(255, 0, 0);
    // Each entry gives a label's place, colour and accessible name; entry i becomes List{i+1},
    // which setStatLabel addresses with index i+1.
    const Figure figures[14] = {
        {{88, 24, 73, 25}, blue, "总碟数"},     {{248, 24, 73, 25}, blue, "DVD 碟数"},
        {{88, 56, 57, 25}, blue, "等待区碟数"}, {{232, 56, 89, 25}, blue, "DVD 比例"},
        {{64, 104, 41, 25}, blue, "位置 A-1"},  {{136, 104, 41, 25}, blue, "位置 A-2"},
        {{208, 104, 41, 25}, blue, "位置 B"},   {{64, 136, 41, 25}, blue, "位置 C"},
        {{136, 136, 41, 25}, blue, "位置 D"},   {{208, 136, 41, 25}, red, "★★★★"},
        {{64, 168, 41, 25}, red, "★★★"},        {{136, 168, 41, 25}, red, "★★"},
        {{208, 168, 41, 25}, red, "★"},         {{280, 168, 41, 25}, red, "☆"},
    };
    for (int i = 0; i < 14; ++i) {
        // Up to six digits in a label made for three: the figure is drawn
        // smaller rather than cut.
        auto* l = new FitLabel(FitLabel::Fit::Shrink, this);
        l->setObjectName(QStringLiteral("List%1").arg(i + 1));
        l->setGeometry(figures[i].rect);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setFont(boldSong18());
        // Figures are never read as rich text, whatever string setStatLabel passes.
        l->setTextFormat(Qt::PlainText);
        l->setAccessibleName(QString::fromUtf8(figures[i].tip));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, figures[i].colour);
        l->setPalette(p);
        m_lists[i] = l;
    }

    // Every box gets this window as event filter, so keys meet handleKey before the box edits with
    // them.
    auto makeBox = [this](const char* name, QRect rect, const QString& tip) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(rect);
        box->setFrame(false);
        box->setFont(boldSong18());
        box->setToolTip(tip);
        box->setAccessibleName(tip);
        box->setTextMargins(0, 0, 0, 0);
        QPalette p = box->palette();
        p.setColor(QPalette::Text, BoxText);
        box->setPalette(p);
        // White until applySkin sets the skin's box colour.
        setBoxColour(box, Qt::white);
        box->installEventFilter(this);
        return box;
    };
    m_findMsg = makeBox("FindMsg", {112, 264, 105, 25}, QStringLiteral("输入查询信息"));
    m_findMsg->setMaxLength(32767);
    m_findDisc = makeBox("FindDisc", {272, 264, 33, 25}, QStringLiteral("选择碟数（按碟数查询）"));
    // The count is changed only through m_disc; the box just shows the text given to setFindDisc.
    m_findDisc->setReadOnly(true);
    m_findDisc->setText(QStringLiteral("0"));

    m_disc = new QScrollBar(Qt::Vertical, this);
    m_disc->setObjectName(QStringLiteral("Disc"));
    m_disc->setGeometry(304, 264, 17, 25);
    m_disc->setRange(0, FieldRules::MaxDiscs);
    m_disc->setSingleStep(1);
    // A page step of 1 makes a click on the track move one step, as the arrows do.
    m_disc->setPageStep(1);
    // Starts at the position FieldRules gives for zero discs, matching the "0" shown in FindDisc.
    m_disc->setValue(FieldRules::PositionOfDiscs(0));
    // A scroll bar takes no focus by default; this one is the only way to
    // set the count from the keyboard.
    m_disc->setFocusPolicy(Qt::StrongFocus);
    m_disc->setToolTip(QStringLiteral("选择碟数（按碟数查询）"));
    m_disc->setAccessibleName(QStringLiteral("碟数"));
    m_disc->installEventFilter(this);
    connect(m_disc, &QScrollBar::valueChanged, this, [this](int position) {
        // setFindDisc raises this flag while it moves the bar, so a position set from outside does
        // not run DiscChange again.
        if (!m_updatingDisc)
            DiscChange(m_state, m_screen, position);
    });

    // Drawn under m_findPad, which takes the same rectangle and is created later.
    m_findCom = new PictureBox(this);
    m_findCom->setObjectName(QStringLiteral("FindCom"));
    m_findCom->setGeometry(176, 304, 145, 25);

    static const char* const modeWords[4] = {"按片名查找", "按全部文字查找", "按碟数查找",
                                             "查找碟数大于所选数的记录"};
    const int modeLeft[4] = {48, 120, 192, 264};
    // These show the chosen look of each mode; the pads created next lie exactly over them, and
    // setFindMode hides the pad of the chosen mode so its chosen picture shows through.
    for (int k = 0; k < 4; ++k) {
        m_modes[k] = new PictureBox(this);
        m_modes[k]->setObjectName(QStringLiteral("FindMode%1").arg(k + 1));
        m_modes[k]->setGeometry(modeLeft[k], 224, 57, 25);
        m_modes[k]->describe(QString::fromUtf8(modeWords[k]) + QStringLiteral("（已选）"));
    }
    for (int k = 0; k < 4; ++k) {
        auto* pad = new PictureBox(this);
        pad->setObjectName(QStringLiteral("FindModePad%1").arg(k + 1));
        pad->setGeometry(modeLeft[k], 224, 57, 25);
        pad->describe(QString::fromUtf8(modeWords[k]));
        setPictureKind(pad, PictureKind::Choice);
        connect(pad, &PictureBox::pressed, this,
                [this, k](Qt::MouseButton) { ChooseFindMode(m_state, m_screen, k + 1); });
        m_modePads[k] = pad;
    }

    m_findPad = new PictureBox(this);
    m_findPad->setObjectName(QStringLiteral("FindPad"));
    m_findPad->setGeometry(176, 304, 145, 25);
    m_findPad->describe(QStringLiteral("按要求查找记录"));
    // The pad is lifted while pressed and dropped on release, and only the release runs the
    // search.
    connect(m_findPad, &PictureBox::pressed, this,
            [this](Qt::MouseButton) { m_findPad->setLifted(true); });
    connect(m_findPad, &PictureBox::released, this, [this](Qt::MouseButton, bool) {
        m_findPad->setLifted(false);
        DoFind(m_state, m_screen, m_findMsg->text(), m_findDisc->text());
    });

    // Tab goes FindMsg, then the scroll bar, then FindDisc.
    setTabOrder(m_findMsg, m_disc);
    setTabOrder(m_disc, m_findDisc);
    m_findMsg->setFocus();
}

void Form3::setBoxColour(QLineEdit* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

void Form3::setFindText(const QString& text)
{
    m_findMsg->setText(text);
}

void Form3::setFindDisc(const QString& text, int position)
{
    // The text and the bar position are set separately; the text is not derived from the position
    // here.
    m_findDisc->setText(text);
    m_updatingDisc = true;
    m_disc->setValue(position);
    m_updatingDisc = false;
}

void Form3::setFindMode(int mode)
{
    // Mode 2 hides pad 1 only; a mode outside 1..4 shows every pad, so no mode looks chosen.
    for (int k = 0; k < 4; ++k)
        m_modePads[k]->setVisible(k + 1 != mode);
}

void Form3::setStatLabel(int index, const QString& text)
{
    // Index is 1-based; anything outside 1..14 is ignored.
    if (index >= 1 && index <= 14)
        m_lists[index - 1]->setText(text);
}

void Form3::applySkin(const SkinScreen::FindSkin& skin)
{
    // The packed colour holds red in the low byte, then green, then blue: 0x00FF8000 gives red 0,
    // green 128, blue 255.
    const QColor colour(int(skin.colour & 0xff), int(skin.colour >> 8 & 0xff),
                        int(skin.colour >> 16 & 0xff));
    setBoxColour(m_findMsg, colour);
    setBoxColour(m_findDisc, colour);
    // This window's pictures live in a folder of their own: its backgrounds
    // share their names with the main window's.
    const QString dir = QStringLiteral("form3/");
    // Kept for backgroundName(); the picture itself is read from ":/form3/<name>.jpg".
    m_backgroundName = skin.background;
    m_background = LoadPicture(QStringLiteral(":/form3/%1.jpg").arg(skin.background));
    for (int k = 0; k < 4; ++k) {
        m_modes[k]->setPicture(dir + skin.modes[k]);
        m_modePads[k]->setPicture(dir + skin.modePads[k]);
    }
    m_findCom->setPicture(dir + skin.findCom);
    m_findPad->setPicture(dir + skin.findPad);
    update();
}

void Form3::showActivated(QWidget* returnTo)
{
    // A widget inside this window is not kept, since focus given back to it would land in a hidden
    // window.
    m_returnTo = returnTo && returnTo->window() != this ? returnTo : nullptr;
    show();
    raise();
    activateWindow();
    m_findMsg->setFocus(Qt::ActiveWindowFocusReason);
}

void Form3::hideReturningFocus(QWidget* otherwise)
{
    // Read before hide(), which takes the active state away.
    const bool hadKeyboard = isActiveWindow();
    hide();
    // m_returnTo is a QPointer, so a deleted widget reads as null and `otherwise` is used.
    QWidget* to = m_returnTo && m_returnTo->isVisible() ? m_returnTo.data() : otherwise;
    m_returnTo = nullptr;
    // The user went on elsewhere meanwhile: the keyboard stays there.
    if (!hadKeyboard || !to || !to->isVisible())
        return;
    to->activateWindow();
    // A window given back keeps the control it had.
    if (to != to->window())
        to->setFocus(Qt::ActiveWindowFocusReason);
}

void Form3::paintEvent(QPaintEvent*)
{
    // With no picture, the white palette filled by autoFillBackground shows.
    if (m_background.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

bool Form3::handleKey(QKeyEvent* e, bool press)
{
    // A key held down repeats its presses, but is released once.
    if (!press && e->isAutoRepeat())
        return false;
    // Presses are judged by the character they type, releases by key code with the keypad flag;
    // only Search and Close count as handled.
    const FindKeyCommand command =
        press ? FindKeyPress(CharCodeOf(e->key(), e->text()))
              : FindKeyUp(KeyCodeOf(e->key(), e->modifiers() & Qt::KeypadModifier));
    switch (command) {
    case FindKeyCommand::Search:
        DoFind(m_state, m_screen, m_findMsg->text(), m_findDisc->text());
        return true;
    case FindKeyCommand::Close:
        Form3_Close(m_state, m_screen);
        return true;
    case FindKeyCommand::None:
        break;
    }
    return false;
}

// The window sees every key before its controls.
bool Form3::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // A handled key is consumed here and never reaches the box or scroll bar.
        if (handleKey(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A close from the window manager runs the window's own close command, so
// that the main window's SUB button and FindOpen follow.
void Form3::closeEvent(QCloseEvent* e)
{
    // Qt never closes the window itself; Form3_Close decides, and a hidden window runs no close
    // command.
    e->ignore();
    if (isVisible())
        Form3_Close(m_state, m_screen);
}

void Form3::keyPressEvent(QKeyEvent* e)
{
    // Reached when the window itself, not a filtered control, has the key.
    if (!handleKey(e, true))
        QWidget::keyPressEvent(e);
}

void Form3::keyReleaseEvent(QKeyEvent* e)
{
    if (!handleKey(e, false))
        QWidget::keyReleaseEvent(e);
}
