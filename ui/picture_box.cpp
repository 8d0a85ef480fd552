/*
 * Shows a picture loaded by name from resources and turns mouse events into signals. setLifted
 * blanks the pixmap but keeps the name, so lowering the picture again reloads it. setPicture while
 * lifted only records the name. activate emits the same three signals a main-button click inside
 * would.
 */
#include "picture_box.h"

#include "pictures.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
}

void PictureBox::setPicture(const QString& name)
{
    m_name = name;
    // While lifted, only the name is kept, for setLifted(false).
    if (!m_lifted)
        setPixmap(name.isEmpty() ? QPixmap() : LoadPicture(QStringLiteral(":/%1.jpg").arg(name)));
}

void PictureBox::setLifted(bool lifted)
{
    m_lifted = lifted;
    if (lifted)
        setPixmap(QPixmap());
    else
        setPicture(m_name);
}

void PictureBox::describe(const QString& text)
{
    setToolTip(text);
    setAccessibleName(text);
}

bool PictureBox::answersMouse() const
{
    // The result is true if any of the three signals has a receiver.
    return isSignalConnected(QMetaMethod::fromSignal(&PictureBox::pressed)) ||
           isSignalConnected(QMetaMethod::fromSignal(&PictureBox::released)) ||
           isSignalConnected(QMetaMethod::fromSignal(&PictureBox::clicked));
}

void PictureBox::activate()
{
    emit pressed(Qt::LeftButton);
    emit released(Qt::LeftButton, true);
    emit clicked();
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    emit pressed(e->button());
    e->accept();
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Inside is judged where the button is released, and clicked follows only then.
    const bool inside = rect().contains(e->position().toPoint());
    emit released(e->button(), inside);
    if (inside)
        emit clicked();
    e->accept();
}

void PictureBox::mouseMoveEvent(QMouseEvent* e)
{
    emit moved();
    QLabel::mouseMoveEvent(e);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    const QPixmap picture = pixmap();
    // With no pixmap nothing is drawn. Otherwise the pixmap is drawn unscaled at the top left,
    // skipping QLabel's own painting.
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, picture);
}
