/*
 * The record editor is a frameless picture surface. It holds line edits, a synopsis box, a disc
 * scroll bar, and clickable pictures for three commands and three groups of five choices. The
 * values being edited live in m_fields. showFields pushes them into the controls, and fields()
 * reads the controls back into a copy; every field has to appear in both. Each choice is a pair of
 * pictures, a cover over a chosen one, and showChoices hides or shows covers from m_fields.
 * Command covers hide while the pointer is over them. Closing hides the window and shows the main
 * one.
 */
#include "form2.h"

#include "pictures.h"

#include "accessibility.h"
#include "keys.h"
#include "picture_box.h"
#include "window_util.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include <functional>
#include <limits>

namespace {

// Column x and row y of the choice grid. Group g uses row ChoiceTop[g], Groups[g] and
// GroupWord[g].
constexpr int ChoiceLeft[5] = {240, 304, 368, 432, 496};
constexpr int ChoiceTop[3] = {24, 64, 104};
constexpr Choice Groups[3] = {Choice::Place, Choice::Media, Choice::Rating};
const char16_t* const GroupWord[3] = {u"位置", u"载体", u"等级"};

void StyleBox(QWidget* box, int points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(points);
    f.setBold(true);
    box->setFont(f);
    QPalette pal = box->palette();
    // The same colours in all three groups, so a read-only, inactive or disabled box looks like an
    // active one.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, QColor(244, 255, 244));
        pal.setColor(group, QPalette::Text, QColor(255, 192, 128));
    }
    box->setPalette(pal);
    box->setAutoFillBackground(true);
}

QLineEdit* LineBox(const QString& name, const QRect& r, const QString& tip, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(r);
    box->setFrame(false);
    box->setTextMargins(0, 0, 0, 0);
    // This lifts QLineEdit's default 32767-character limit, so long values are not cut on entry.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setToolTip(tip);
    // The tooltip text doubles as the name a screen reader announces.
    box->setAccessibleName(tip);
    StyleBox(box, 18);
    return box;
}

} // namespace

Form2::Form2(State& state, Screens screen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_state(state), m_screen(screen),
      m_background(LoadPicture(QStringLiteral(":/form2/Form2.jpg")))
{
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(Width, Height);
    setWindowIcon(QIcon(QStringLiteral(":/icons/form2.png")));
    setCursor(QCursor(LoadPicture(QStringLiteral(":/cursors/pen.png")), 5, 5));
    setMouseTracking(true);
    build();
    // The controls start from cleared fields before the first open.
    DataClear();
}

void Form2::build()
{
    // Created from the bottom of the stacking order up: a later sibling lies
    // over an earlier one, so each cover lies over the picture it hides.
    auto picture = [this](const QString& name, const QRect& r, const QString& text) {
        auto* p = new PictureBox(this);
        p->setObjectName(name);
        p->setGeometry(r);
        p->setPicture(QStringLiteral("form2/") + name);
        p->describe(text);
        // Moves over a picture are its own; only the bare surface shows the covers.
        p->setAttribute(Qt::WA_NoMousePropagation);
        return p;
    };
    const QString comTip[3] = {QStringLiteral("下一记录：保存这条记录，接着添加下一条"),
                               QStringLiteral("编辑终了：保存记录并关闭编辑窗口"),
                               QStringLiteral("关闭：不保存，关闭编辑窗口")};
    const QRect comRect[3] = {{24, 112, 177, 33}, {24, 168, 177, 33}, {16, 232, 185, 105}};
    auto command = [&](int i) {
        m_com[i] = picture(QStringLiteral("Com%1").arg(i + 1), comRect[i], comTip[i]);
    };
    // With covers false this makes the chosen pictures; with true it makes the covers at the same
    // rects. The covers must be made later to lie on top.
    auto choices = [&](int g, bool covers) {
        const QStringList& values = ChoiceValues(Groups[g]);
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("DAT%1_%2").arg(g + 1).arg(i + 1) +
                                 (covers ? QStringLiteral("P") : QString());
            // values must hold at least five entries for each group.
            const QString what = QString::fromUtf16(GroupWord[g]) + u' ' + values[i];
            const QRect r(ChoiceLeft[i], ChoiceTop[g], 57, 25);
            auto* c = picture(
                name, r, (covers ? QStringLiteral("选择") : QStringLiteral("取消选择")) + what);
            // A press changes m_fields first, then redraws only that group's covers from it.
            connect(c, &PictureBox::pressed, this, [this, g, i, covers] {
                if (covers)
                    PressCover(m_fields, Groups[g], i);
                else
                    PressChosen(m_fields, Groups[g], i);
                showChoices(Groups[g]);
            });
            (covers ? m_cover : m_chosen)[g][i] = c;
            if (covers) {
                // A screen reader hears the value; the state says whether it is chosen.
                c->setAccessibleName(what);
                setPictureKind(c, PictureKind::Choice);
            }
        }
    };

    // Creation order is stacking order. Com3 goes under everything; each group's covers follow its
    // chosen pictures, and the command covers come last.
    command(2);
    m_data1 =
        LineBox(QStringLiteral("Data1"), {296, 144, 257, 25}, QStringLiteral("输入片名"), this);
    m_data4 =
        LineBox(QStringLiteral("Data4"), {448, 208, 105, 25}, QStringLiteral("输入类型"), this);
    m_data7 = new QPlainTextEdit(this);
    m_data7->setObjectName(QStringLiteral("Data7"));
    m_data7->setGeometry(240, 240, 313, 89);
    m_data7->setFrameShape(QFrame::NoFrame);
    m_data7->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_data7->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_data7->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_data7->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_data7->setTabChangesFocus(true);
    m_data7->document()->setDocumentMargin(1);
    m_data7->setToolTip(QStringLiteral("编辑简介"));
    m_data7->setAccessibleName(QStringLiteral("编辑简介"));
    StyleBox(m_data7, 12);
    m_data3 =
        LineBox(QStringLiteral("Data3"), {504, 176, 33, 25}, QStringLiteral("输入碟数"), this);
    // The disc count changes only through the scroll bar, which writes this box.
    m_data3->setReadOnly(true);
    m_disc = new QScrollBar(Qt::Vertical, this);
    m_disc->setObjectName(QStringLiteral("Disc"));
    m_disc->setGeometry(536, 176, 17, 25);
    // Positions run from 0 to MaxDiscs; DiscText turns the position into the shown count.
    m_disc->setRange(0, FieldRules::MaxDiscs);
    m_disc->setSingleStep(1);
    m_disc->setPageStep(1);
    m_disc->setFocusPolicy(Qt::StrongFocus);
    m_disc->setAccessibleName(QStringLiteral("碟数"));
    m_disc->setToolTip(QStringLiteral("上箭头加一张碟，下箭头减一张"));
    m_data8 =
        LineBox(QStringLiteral("Data8"), {368, 176, 73, 25}, QStringLiteral("输入碟号"), this);

    choices(0, false);
    choices(0, true);
    choices(2, false);
    command(0);
    command(1);
    choices(1, false);
    choices(1, true);
    choices(2, true);
    for (int i = 0; i < 3; ++i) {
        m_comCover[i] = picture(QStringLiteral("Com%1P").arg(i + 1), comRect[i], comTip[i]);
        // A move over a command cover hides that cover, uncovering the command below.
        // mouseMoveEvent on the bare surface restores all three, which needs the mouse tracking
        // set in the constructor.
        connect(m_comCover[i], &PictureBox::moved, this, [this, i] { hover(i); });
    }

    // The commands answer the ordinary click: left button, released inside.
    const std::function<void()> run[3] = {[this] { com1Click(); }, [this] { com2Click(); },
                                          [this] { Form2_Close(); }};
    for (int i = 0; i < 3; ++i) {
        connect(m_com[i], &PictureBox::released, this,
                [action = run[i]](Qt::MouseButton button, bool inside) {
                    if (button == Qt::LeftButton && inside)
                        action();
                });
    }
    connect(m_disc, &QScrollBar::valueChanged, this, [this](int position) {
        // The position goes into m_fields at once, so the read-only box always matches it.
        m_fields.discPosition = position;
        m_data3->setText(DiscText(m_fields));
    });

    // Tab goes title, disc number, scroll bar, type, synopsis, disc count.
    setTabOrder(m_data1, m_data8);
    setTabOrder(m_data8, m_disc);
    setTabOrder(m_disc, m_data4);
    setTabOrder(m_data4, m_data7);
    setTabOrder(m_data7, m_data3);
    // Key preview: the window sees Escape before any of its controls.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_data1, m_data3, m_data4, m_data7, m_data8, m_disc})
        w->installEventFilter(this);
}

void Form2::Form2_Open(QWidget* owner)
{
    if (owner && owner->isVisible()) {
        // The editor takes the owner's place, centred on its frame, and the owner is hidden until
        // Form2_Close shows the main window.
        move(owner->frameGeometry().center() - QPoint(Width / 2, Height / 2));
        owner->hide();
    } else {
        centerOnScreen(this);
    }
    // All command covers are shown, so no command looks hovered from an earlier visit.
    hover(-1);
    show();
    raise();
    activateWindow();
    // Cleared first, then EditMode loads the current record over the empty fields.
    DataClear();
    if (IsEditMode(m_state))
        EditMode();
    m_data1->setFocus();
}

void Form2::Form2_Close()
{
    hide();
    m_screen.program.showMain();
    // The next open starts in add mode with "next record" usable again.
    setAddNextEnabled(true);
}

void Form2::EditMode()
{
    DataLoad();
    setAddNextEnabled(false);
}

void Form2::setAddNextEnabled(bool enabled)
{
    // Its own resting picture: Qt's greyed copy turns the sky around it grey.
    m_comCover[0]->setPicture(enabled ? QStringLiteral("form2/Com1P")
                                      : QStringLiteral("form2/Com1D"));
    // The command and its cover are switched together, so the hidden command cannot take a click
    // either.
    for (PictureBox* p : {m_comCover[0], m_com[0]}) {
        p->setEnabled(enabled);
        // Disabled, it passes the mouse on to the surface like any disabled control.
        p->setAttribute(Qt::WA_NoMousePropagation, enabled);
    }
}

void Form2::DataClear()
{
    ::DataClear(m_fields);
    showFields();
}

void Form2::DataLoad()
{
    ::DataLoad(m_state, m_fields);
    showFields();
}

void Form2::DataPut()
{
    ::DataPut(m_state, fields());
}

EditorFields Form2::fields() const
{
    // Choice selections and other state come from m_fields; the typed values come from the
    // controls.
    EditorFields f = m_fields;
    f.data1 = m_data1->text();
    f.data4 = m_data4->text();
    f.data8 = m_data8->text();
    // Raw text keeps what was typed (no-break spaces included); blocks are lines.
    QString synopsis = m_data7->document()->toRawText();
    // Qt's document keeps line and paragraph breaks as Unicode separators; they are turned into
    // '\n' before SynopsisFromBox.
    synopsis.replace(QChar::ParagraphSeparator, u'\n');
    synopsis.replace(QChar::LineSeparator, u'\n');
    f.data7 = SynopsisFromBox(synopsis);
    f.discPosition = m_disc->value();
    return f;
}

void Form2::showFields()
{
    // A text wider than its box shows its beginning ("A-1-203", not "-1-203").
    const auto show = [](QLineEdit* box, const QString& text) {
        box->setText(text);
        // The cursor moves to the start without selecting, which scrolls the box to its beginning.
        box->home(false);
    };
    show(m_data1, m_fields.data1);
    show(m_data4, m_fields.data4);
    show(m_data8, m_fields.data8);
    m_data7->setPlainText(SynopsisForBox(m_fields.data7));
    // setValue emits valueChanged only on a change, so the count box is written again on the next
    // line.
    m_disc->setValue(m_fields.discPosition);
    show(m_data3, DiscText(m_fields));
    for (Choice g : Groups)
        showChoices(g);
}

void Form2::showChoices(Choice group)
{
    const int g = int(group);
    for (int i = 0; i < 5; ++i)
        m_cover[g][i]->setVisible(CoverShown(m_fields, group, i));
}

void Form2::hover(int which)
{
    // Pass -1 to show all three covers.
    for (int i = 0; i < 3; ++i)
        m_comCover[i]->setVisible(i != which);
}

void Form2::com1Click()
{
    EditorFields f = fields();
    // f is written back only on success. After a failed add, the controls keep what was typed and
    // m_fields is untouched.
    if (!EditorAddNext(m_state, m_screen, f))
        return;
    m_fields = f;
    showFields();
    m_data1->setFocus();
}

void Form2::com2Click()
{
    // EditorSave gets a snapshot of the controls; m_fields is not updated here.
    EditorSave(m_state, m_screen, fields());
}

bool Form2::handleKey(QKeyEvent* e)
{
    switch (EditorKeyPress(CharCodeOf(e->key(), e->text()))) {
    case EditorKeyCommand::Close:
        Form2_Close();
        return true;
    case EditorKeyCommand::None:
        break;
    }
    return false;
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    // A handled key is consumed, so the control under focus never sees it.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void Form2::keyPressEvent(QKeyEvent* e)
{
    // Keys handled nowhere else reach the window itself when it has focus.
    if (!handleKey(e))
        QWidget::keyPressEvent(e);
}

// A close from the window manager is Esc: leave without storing and bring the
// main window back, rather than hide the one window there is.
void Form2::closeEvent(QCloseEvent* e)
{
    // Ignored so the window survives. A hidden window does nothing, so the main window is not
    // shown twice.
    e->ignore();
    if (isVisible())
        Form2_Close();
}

void Form2::mouseMoveEvent(QMouseEvent*)
{
    hover(-1);
}

void Form2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The palette fill covers any area the picture leaves bare, or everything if the picture
    // failed to load.
    p.fillRect(rect(), palette().window());
    p.drawPixmap(0, 0, m_background);
}
