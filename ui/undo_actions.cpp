#include "undo_actions.h"

#include "shortcuts.h"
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
    m_undo->setShortcuts(ShortcutSequences(WindowShortcut::Undo));
    m_redo->setShortcuts(ShortcutSequences(WindowShortcut::Redo));
    for (QAction* a : {m_undo, m_redo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // These menus are popups; their items still show their keys.
        a->setShortcutVisibleInContextMenu(true);
        window->addAction(a);
    }
    connect(m_undo, &QAction::triggered, this, [this] { Undo(m_state, m_screen); });
    connect(m_redo, &QAction::triggered, this, [this] { Redo(m_state, m_screen); });
    // Built ahead of the load: whatever the history holds by then.
    show(m_state.History.canUndo() ? Text::UndoItem(m_state) : QString(),
         m_state.History.canRedo() ? Text::RedoItem(m_state) : QString());
}

void UndoActions::addTo(QMenu* menu)
{
    menu->addSeparator();
    menu->addAction(m_undo);
    menu->addAction(m_redo);
}

void UndoActions::show(const QString& undoText, const QString& redoText)
{
    // A title's "&" is shown as it is, not taken for a mnemonic.
    m_undo->setText(QString(undoText.isEmpty() ? Text::UndoWord : undoText)
                        .replace(u'&', QStringLiteral("&&")));
    m_undo->setEnabled(!undoText.isEmpty());
    m_redo->setText(QString(redoText.isEmpty() ? Text::RedoWord : redoText)
                        .replace(u'&', QStringLiteral("&&")));
    m_redo->setEnabled(!redoText.isEmpty());
}
