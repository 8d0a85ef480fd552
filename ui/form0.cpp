#include "form0.h"

#include "pictures.h"

#include "window_util.h"

#include <QCloseEvent>
#include <QPainter>

Form0::Form0(std::function<void()> load, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      m_load(std::move(load)), m_picture(LoadPicture(QStringLiteral(":/Splash.jpg")))
{
    setObjectName(QStringLiteral("Form0"));
    setFixedSize(500, 300);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setEnabled(false);
    centerOnScreen(this);

    m_timer.setInterval(100);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &Form0::Load);
    m_timer.start();
}

void Form0::setVisible(bool visible)
{
    m_inSetVisible = true;
    QWidget::setVisible(visible);
    m_inSetVisible = false;
}

void Form0::Load()
{
    m_timer.stop();
    // A busy display can run the event loop inside show(), and the tick with
    // it; the task may close this window, so it waits until show() is done.
    if (m_inSetVisible) {
        QTimer::singleShot(0, this, &Form0::Load);
        return;
    }
    if (m_load)
        m_load();
}

// Only the program closes the splash; a close request from outside would cut
// a load or a save short.
void Form0::closeEvent(QCloseEvent* e)
{
    e->ignore();
}

void Form0::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}
