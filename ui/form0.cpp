#include "form0.h"

#include "pictures.h"

#include "window_util.h"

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

void Form0::Load()
{
    m_timer.stop();
    if (m_load)
        m_load();
}

void Form0::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!m_picture.isNull())
        p.drawPixmap(0, 0, m_picture);
}
