// The start's windows: the splash window, and the main, find and editor
// windows built hidden while it waits for its tick.

#include "app_screen.h"

#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lifecycle.h"

#include <QImage>
#include <QTimer>

void AppScreen::showSplash()
{
    if (m_ended)
        return;
    if (m_splash)
        m_splash->deleteLater();
    // The timer runs from creation and show() may run the event loop (a busy
    // display): the load can hand over and close this splash before show()
    // returns.
    const QPointer<Form0> splash = new Form0([this] { Form0Load(m_state, *this); });
    m_splash = splash;
    // The windows are built while the splash waits for its tick, once it is
    // on the screen. Only the first load: a later splash saves.
    if (m_state.SplashMode == 0 && !m_main && !m_ahead.main)
        connect(splash, &Form0::firstPainted, this, &AppScreen::buildAhead, Qt::QueuedConnection);
    splash->show();
    if (splash && splash == m_splash)
        splash->raise();
}

void AppScreen::closeSplash()
{
    if (m_splash) {
        Form0* s = m_splash;
        m_splash = nullptr;
        s->hide();
        s->deleteLater();
    }
}

void AppScreen::buildAhead()
{
    // Handed over meanwhile (a busy display can run the tick early), or ended.
    if (m_ended || m_main || m_ahead.ready)
        return;
    // One window a pass, so that the splash answers the display in between.
    if (!m_ahead.main) {
        ReadAheadWhileSplashWaits(m_state);
        m_ahead.main = new Form1(m_state, *this);
    } else if (!m_ahead.find && !m_find) {
        m_ahead.find = new Form3(m_state, *this);
    } else if (!m_ahead.editor && !m_editor) {
        m_ahead.editor = new Form2(m_state, *this);
    } else if (!m_ahead.dressed) {
        // Dressed in the skin of the hour, polished and with their native
        // windows, so that the hand-over finds the work done. The main
        // window's load event still applies the skin of its own moment.
        const SkinLook look = SkinLookOf(SkinAt(now()), m_state.FocusList);
        m_ahead.main->setBackground(look.background);
        m_ahead.main->setCoverPictures(look.comPad, look.animePad, look.subPad);
        if (m_ahead.find)
            m_ahead.find->applySkin(look.find);
        for (QWidget* w : aheadWindows()) {
            if (w) {
                w->ensurePolished();
                w->winId();
            }
        }
        // The synopsis's first page would otherwise open it.
        m_state.Widths.open();
        m_ahead.dressed = true;
    } else if (m_ahead.rendered < 3) {
        // Drawn once where nobody sees it: the fonts' glyphs, the pictures'
        // pixmaps and the layouts are ready for the first frame on the screen.
        if (QWidget* w = aheadWindows()[size_t(m_ahead.rendered++)]) {
            QImage frame(w->size(), QImage::Format_ARGB32_Premultiplied);
            w->render(&frame);
        }
    } else {
        m_ahead.ready = true;
        return;
    }
    QTimer::singleShot(0, this, &AppScreen::buildAhead);
}

std::array<QWidget*, 3> AppScreen::aheadWindows() const
{
    return {m_ahead.main.data(), m_ahead.find.data(), m_ahead.editor.data()};
}

void AppScreen::createHiddenWindows()
{
    if (m_ended)
        return;
    if (!m_find) {
        m_find = takeAhead(m_ahead.find);
        if (m_findSkin)
            m_find->applySkin(*m_findSkin);
    }
    if (!m_editor) {
        m_editor = takeAhead(m_ahead.editor);
    }
}
