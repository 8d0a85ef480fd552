#pragma once

#include "keys.h"

#include <QKeySequence>
#include <QList>

// A shortcut's keys as QAction takes them.
inline QList<QKeySequence> ShortcutSequences(WindowShortcut shortcut)
{
    QList<QKeySequence> sequences;
    for (QKeyCombination key : ShortcutKeys(shortcut))
        sequences << QKeySequence(key);
    return sequences;
}
