#pragma once

#include "command_screens.h"
#include "main_window_rules.h"
#include "state.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class PictureBox;

// The command drawer ComBox of the main window: its background, the eleven
// picture buttons and the cover ComPad that slides up to uncover them. The
// rules are main_window_rules'; this only turns events into them and shows
// what they decide.
class Drawer : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRect Place{16, 232, 217, 233};

    Drawer(State& state, Screens screen, QWidget* parent);

    // The main window's public procedures that act on the drawer.
    void ComBoxON();
    void ComBoxOFF();
    void ACom(int k);
    void ComUP();
    // MainCom4 and MCPad4 stay hidden while the find window is open.
    void setFindWindowOpen(bool open);
    // The cover's picture, set by the skins.
    void setCoverPicture(const QString& name);

    // One tick of the ComBoxOpen or ComBoxClose timer.
    void openTick();
    void closeTick();
    QTimer* openTimer() { return &m_open; }
    QTimer* closeTimer() { return &m_close; }
    const DrawerSlide& slide() const { return m_slide; }
    const DrawerLook& look() const { return m_look; }

    PictureBox* comPad() const { return m_comPad; }
    // The picture drawn behind the controls, as loaded for this screen.
    QPixmap backgroundPicture() const { return m_background; }
    // Any picture of the drawer by its name: "ComPad", "MainCom1", "ComDown3" ...
    PictureBox* picture(const QString& name) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    PictureBox* addPicture(const QString& name, QRect rect, const QString& tip);
    void build();
    void connectEvents();
    void applyLook();
    void placeCover();
    // Presses keep their picture under the mouse until the release, drawn as
    // hidden, so the release stays with it as the look demands.
    void hold(PictureBox* p);
    void letGo();

    State& m_state;
    Screens m_screen;
    DrawerSlide m_slide;
    DrawerLook m_look;
    QTimer m_open;
    QTimer m_close;
    QPixmap m_background;
    PictureBox* m_comPad = nullptr;
    PictureBox* m_upper[size_t(DrawerPic::Count)] = {};
    PictureBox* m_holder = nullptr;
    bool m_pressedHere = false;
};
