#pragma once

#include "command_screens.h"
#include "state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

class PictureBox;

// The statistics and search window: fourteen figures above, four searches
// below. It never blocks the main window.
class Form3 : public QWidget
{
    Q_OBJECT
public:
    Form3(State& state, Screens screen, QWidget* parent = nullptr);

    void setFindText(const QString& text);
    void setFindDisc(const QString& text, int position);
    void setFindMode(int mode);
    void setStatLabel(int index, const QString& text);
    void applySkin(const SkinScreen::FindSkin& skin);

    // Shows the window with the keyboard in FindMsg, also where no window
    // manager hands it over; `returnTo` gets the keyboard back at the close.
    void showActivated(QWidget* returnTo);
    // Hides the window. If it had the keyboard, the keyboard goes back to
    // where it came from, or to `otherwise` when that is out of sight.
    void hideReturningFocus(QWidget* otherwise);

    QLineEdit* findMsg() const { return m_findMsg; }
    QLineEdit* findDisc() const { return m_findDisc; }
    QScrollBar* disc() const { return m_disc; }
    QLabel* list(int index) const { return m_lists[index - 1]; }
    PictureBox* findPad() const { return m_findPad; }
    PictureBox* findModePad(int mode) const { return m_modePads[mode - 1]; }
    QString backgroundName() const { return m_backgroundName; }
    // The picture drawn behind the controls, as loaded for this screen.
    QPixmap backgroundPicture() const { return m_background; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* e, bool press);
    void setBoxColour(QLineEdit* box, const QColor& colour);

    State& m_state;
    Screens m_screen;
    QLabel* m_lists[14] = {};
    QLineEdit* m_findMsg = nullptr;
    QLineEdit* m_findDisc = nullptr;
    QScrollBar* m_disc = nullptr;
    PictureBox* m_findCom = nullptr;
    PictureBox* m_modes[4] = {};
    PictureBox* m_modePads[4] = {};
    PictureBox* m_findPad = nullptr;
    QPixmap m_background;
    QString m_backgroundName;
    bool m_updatingDisc = false;
    QPointer<QWidget> m_returnTo;
};
