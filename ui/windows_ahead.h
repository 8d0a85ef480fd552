#pragma once

#include "command_screens.h"
#include "state.h"

#include <QObject>
#include <QPointer>

#include <array>

class Form1;
class Form2;
class Form3;
class QWidget;

// The main, find and editor windows, built hidden while the splash window of
// the first load waits for its tick: one step a pass of the event loop, so
// that the splash answers the display in between. Their pictures, and the
// lists' rows', are decoded meanwhile. The load takes them; those never taken
// go unseen with this object.
class WindowsAhead : public QObject
{
    Q_OBJECT
public:
    WindowsAhead(State& state, Screens screens);
    ~WindowsAhead() override;

    // Starts the steps once (the splash's first frame is on the screen).
    void start();
    // The window built ahead, or a new one when none was. The first one taken
    // ends the steps: the load is handing over.
    Form1* takeMain();
    Form2* takeEditor();
    Form3* takeFind();
    // The program ends: no window built ahead is left.
    void discard();

private:
    void step();
    template <typename W> W* take(QPointer<W>& ahead);
    std::array<QWidget*, 3> windows() const;

    State& m_state;
    Screens m_screens;
    QPointer<Form1> m_main;
    QPointer<Form2> m_editor;
    QPointer<Form3> m_find;
    bool m_started = false;
    bool m_dressed = false;
    int m_rendered = 0; // of main, find, editor
    bool m_rowsDecoded = false;
    bool m_done = false;
};
