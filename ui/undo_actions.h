#pragma once

#include "command_screens.h"
#include "state.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;

// Undo and redo in the main window: their keys (commands/keys) work while the
// window is active, whichever of its controls has the focus; the popup menus
// get the same two items, named after the step they act on.
class UndoActions : public QObject
{
    Q_OBJECT
public:
    UndoActions(State& state, Screens screen, QWidget* window);

    // A separator and the two items at the end of `menu`.
    void addTo(QMenu* menu);
    // What the history says undo and redo would do; empty when nothing.
    void show(const QString& undoText, const QString& redoText);

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }

private:
    State& m_state;
    Screens m_screen;
    QAction* m_undo;
    QAction* m_redo;
};
