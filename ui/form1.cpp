#include "form1.h"

#include "app_screen.h"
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

    buildDetails();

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

void Form1::fillMainList(int) {}
void Form1::setMainCurrentRow(int) {}
void Form1::fillWaitList(int) {}
void Form1::setWaitCurrentRow(int) {}
void Form1::setAnimePadVisible(bool) {}
void Form1::setSubPadVisible(bool) {}
void Form1::focusWaitList() {}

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
