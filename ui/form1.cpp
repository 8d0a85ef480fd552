#include "form1.h"

#include "app_screen.h"
#include "record_list.h"
#include "views/details.h"
#include "views/lists.h"
#include "window_util.h"

#include <QCloseEvent>
#include <QPainter>

Form1::Form1(State& state, AppScreen& screen, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_screen(screen)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Mirelda 2.10"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created bottom first: a later sibling lies over an earlier one.
    buildDetails();
    buildLists();

    // The load event: every new main window applies the skin of the hour.
    m_state.SkinNo = 0;

    centerOnScreen(this);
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
    static const char* const names[] = {"Data1",   "Data2",   "Data3",   "Data4",   "Data5",
                                        "Data6",   "Data7_0", "Data7_1", "Data7_2", "Data8"};
    for (const Spec& sp : specs) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(names[int(sp.label)]));
        l->setGeometry(sp.rect);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setTextFormat(Qt::PlainText);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, sp.colour);
        l->setPalette(p);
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
        m_details[int(sp.label)] = l;
    }
}

void Form1::buildLists()
{
    m_animeBox = new RecordList(m_state, RecordListModel::Kind::Main, this);
    m_animeBox->setObjectName(QStringLiteral("AnimeBox"));
    m_animeBox->setGeometry(256, 56, 353, 305);
    m_subBox = new RecordList(m_state, RecordListModel::Kind::Wait, this);
    m_subBox->setObjectName(QStringLiteral("SubBox"));
    m_subBox->setGeometry(256, 392, 353, 57);

    m_animePad = new QLabel(this);
    m_animePad->setObjectName(QStringLiteral("AnimePad"));
    m_animePad->setGeometry(m_animeBox->geometry());
    m_toke = new QLabel(m_animePad);
    m_toke->setObjectName(QStringLiteral("Toke"));
    m_toke->setGeometry(288, 8, 57, 17);
    m_toke->setAttribute(Qt::WA_TranslucentBackground);
    QFont clock(QStringLiteral("System"));
    clock.setPointSize(12);
    clock.setBold(true);
    m_toke->setFont(clock);
    QPalette tp = m_toke->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    m_toke->setPalette(tp);

    m_subPad = new QLabel(this);
    m_subPad->setObjectName(QStringLiteral("SubPad"));
    m_subPad->setGeometry(m_subBox->geometry());

    connect(m_animeBox, &RecordList::userRowChanged, this,
            [this](int row) { AnimeBoxSelChange(m_state, m_screen, row); });
    connect(m_subBox, &RecordList::userRowChanged, this,
            [this](int row) { SubBoxSelChange(m_state, m_screen, row); });
    connect(m_animeBox, &RecordList::mousePressed, this,
            [this](Qt::MouseButton, int row) { AnimeBoxMouseDown(m_state, m_screen, row); });
    connect(m_subBox, &RecordList::mousePressed, this,
            [this](Qt::MouseButton, int row) { SubBoxMouseDown(m_state, m_screen, row); });

    for (DetailLabel l : {DetailLabel::Data7_0, DetailLabel::Data7_1, DetailLabel::Data7_2})
        m_details[int(l)]->installEventFilter(this);
}

void Form1::setCoverPictures(const QString& comPad, const QString& animePad,
                             const QString& subPad)
{
    (void)comPad; // the drawer's cover
    m_animePad->setPixmap(QPixmap(QStringLiteral(":/%1.jpg").arg(animePad)));
    m_subPad->setPixmap(QPixmap(QStringLiteral(":/%1.jpg").arg(subPad)));
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        for (DetailLabel l : {DetailLabel::Data7_0, DetailLabel::Data7_1, DetailLabel::Data7_2}) {
            if (watched == m_details[int(l)]) {
                Data7Click(m_state, m_screen);
                return true;
            }
        }
    }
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
    if (picture == m_backgroundName)
        return;
    m_backgroundName = picture;
    m_background = QPixmap(QStringLiteral(":/%1.jpg").arg(picture));
    update();
}

void Form1::setDetail(DetailLabel label, const QString& text)
{
    if (QLabel* l = m_details[int(label)])
        l->setText(text);
}

void Form1::closeEvent(QCloseEvent* e)
{
    // Ending the program closes nothing through here; any other close request
    // asks whether to save, and the window closes whatever the answer.
    if (!m_screen.ended())
        emit unloadRequested();
    e->accept();
}

void Form1::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}
