#include "windows_ahead.h"

#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "lifecycle.h"
#include "lists.h"
#include "pictures.h"
#include "skins.h"

#include <QImage>
#include <QTimer>

#include <utility>

WindowsAhead::WindowsAhead(State& state, Screens screens) : m_state(state), m_screens(screens) {}

WindowsAhead::~WindowsAhead()
{
    discard();
}

void WindowsAhead::start()
{
    if (std::exchange(m_started, true) || m_done)
        return;
    step();
}

template <typename W> W* WindowsAhead::take(QPointer<W>& ahead)
{
    m_done = true;
    W* w = ahead ? ahead.data() : new W(m_state, m_screens);
    ahead = nullptr;
    return w;
}

Form1* WindowsAhead::takeMain()
{
    return take(m_main);
}

Form2* WindowsAhead::takeEditor()
{
    return take(m_editor);
}

Form3* WindowsAhead::takeFind()
{
    return take(m_find);
}

void WindowsAhead::discard()
{
    m_done = true;
    delete m_main;
    delete m_editor;
    delete m_find;
}

std::array<QWidget*, 3> WindowsAhead::windows() const
{
    return {m_main.data(), m_find.data(), m_editor.data()};
}

void WindowsAhead::step()
{
    // Handed over meanwhile (a busy display can run the tick early), or ended.
    if (m_done)
        return;
    if (!m_main) {
        ReadAheadWhileSplashWaits(m_state);
        m_main = new Form1(m_state, m_screens);
    } else if (!m_find) {
        m_find = new Form3(m_state, m_screens);
    } else if (!m_editor) {
        m_editor = new Form2(m_state, m_screens);
    } else if (!m_dressed) {
        // Dressed in the skin of the hour, polished and with their native
        // windows, so that the hand-over finds the work done. The main
        // window's load event still applies the skin of its own moment.
        const SkinLook look = SkinLookOf(SkinAt(m_screens.clock.now()), m_state.FocusList);
        m_main->setBackground(look.background);
        m_main->setCoverPictures(look.comPad, look.animePad, look.subPad);
        if (m_find)
            m_find->applySkin(look.find);
        for (QWidget* w : windows()) {
            if (w) {
                w->ensurePolished();
                w->winId();
            }
        }
        // The synopsis's first page would otherwise open it.
        m_state.Widths.open();
        m_dressed = true;
    } else if (m_rendered < 3) {
        // Drawn once where nobody sees it: the fonts' glyphs, the pictures'
        // pixmaps and the layouts are ready for the first frame on the screen.
        if (QWidget* w = windows()[size_t(m_rendered++)]) {
            QImage frame(w->size(), QImage::Format_ARGB32_Premultiplied);
            w->render(&frame);
        }
    } else if (!m_rowsDecoded) {
        // The lists' rows are first drawn after the tick, the main window's
        // first frame; their pictures are decoded now instead.
        for (int p = int(RowPicture::A1); p <= int(RowPicture::WAIT); ++p)
            LoadPicture(QStringLiteral(":/%1.jpg").arg(RowPictureName(RowPicture(p))));
        m_rowsDecoded = true;
    } else {
        m_done = true;
        return;
    }
    QTimer::singleShot(0, this, &WindowsAhead::step);
}
