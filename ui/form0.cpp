#include "form0.h"

#include "pictures.h"

#include "window_util.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>

#include <utility>

Form0::Form0(std::function<void()> load, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      m_load(std::move(load)), m_raw(RawPicture(QStringLiteral(":/Splash.jpg")))
{
    setObjectName(QStringLiteral("Form0"));
    if (m_raw.isNull())
        m_picture = LoadPicture(QStringLiteral(":/Splash.jpg"));
    setFixedSize(500, 300);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setEnabled(false);
    centerOnScreen(this);
    // A splash shows its icon nowhere, but a platform window is made with the
    // program's icon, decoding all six sizes, before it takes its own. Made
    // with a plain one of its own and without the program's, the first frame
    // waits for none of that.
    // Only at the start: the program's icon is not taken away from windows
    // already open.
    QPixmap plain(16, 16);
    plain.fill(Qt::transparent);
    setWindowIcon(QIcon(plain));
    if (QApplication::topLevelWidgets() == QWidgetList{this}) {
        const QIcon program = QGuiApplication::windowIcon();
        QGuiApplication::setWindowIcon(QIcon());
        winId();
        QGuiApplication::setWindowIcon(program);
    }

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

QPixmap Form0::backgroundPicture() const
{
    return m_raw.isNull() ? m_picture : QPixmap::fromImage(m_raw);
}

void Form0::paintEvent(QPaintEvent*)
{
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (!m_raw.isNull())
            p.drawImage(0, 0, m_raw);
        else if (!m_picture.isNull())
            p.drawPixmap(0, 0, m_picture);
    }
    if (!std::exchange(m_painted, true))
        emit firstPainted();
}
