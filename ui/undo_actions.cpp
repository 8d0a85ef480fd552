#include "undo_actions.h"

#include "undo.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

UndoActions::UndoActions(State& state, Screens screen, QWidget* window)
    : QObject(window), m_state(state), m_screen(screen), m_undo(new QAction(window)),
      m_redo(new QAction(window))
{
    m_undo->setObjectName(QStringLiteral("MenuUndo"));
    m_redo->setObjectName(QStringLiteral("MenuRedo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The first is the one the menu shows.
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* a : {m_undo, m_redo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // These menus are popups; their items still show their keys.
        a->setShortcutVisibleInContextMenu(true);
        window->addAction(a);
    }
    connect(m_undo, &QAction::triggered, this, [this] { Undo(m_state, m_screen); });
    connect(m_redo, &QAction::triggered, this, [this] { Redo(m_state, m_screen); });
    refresh();
}

void UndoActions::addTo(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_undo);
    menu->addAction(m_redo);
}

void UndoActions::refresh()
{
    // A title's "&" is shown as it is, not taken for a mnemonic.
    m_undo->setText(QString(Text::UndoItem(m_state)).replace(u'&', QStringLiteral("&&")));
    m_undo->setEnabled(m_state.History.canUndo());
    m_redo->setText(QString(Text::RedoItem(m_state)).replace(u'&', QStringLiteral("&&")));
    m_redo->setEnabled(m_state.History.canRedo());
}
