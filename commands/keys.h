#pragma once

#include <QKeyCombination>
#include <QList>
#include <QString>

// Which command each key runs, in every window. The windows only turn Qt's
// key events into these codes and run what comes back.

// Character keys arrive with the key press and their character code.
enum class CharCode : int { None = 0, Enter = 13, Esc = 27, Space = 32 };
// The other keys arrive with the key up and their key code.
enum class KeyCode : int {
    None = 0,
    Alt = 18,
    Delete = 46,
    Digit0 = 48,
    Keypad0 = 96,
    F1 = 112,
    F2 = 113,
    F3 = 114,
    F4 = 115,
    F5 = 116
};

// Those codes from Qt's key (Qt::Key), its text and whether it came from
// the keypad; None for keys that have none.
CharCode CharCodeOf(int qtKey, const QString& text);
KeyCode KeyCodeOf(int qtKey, bool keypad);

// --- the two lists of the main window ---

enum class ListBox { AnimeBox, SubBox };

enum class KeyCommand {
    None,
    AskExit, // the three-way exit question
    Unload,  // close the main window, which asks the unload question
    MCom1,
    MCom2,
    MCom3,
    MCom4,
    ToggleDrawer, // ComBoxON, then ComBoxOFF
    ACom1,
    ACom2,
    ACom3,
    ACom4,
    ACom5,
    RemoveWaiting // the waiting list's current record
};

KeyCommand KeyPressCommand(ListBox list, CharCode code);
KeyCommand KeyUpCommand(ListBox list, KeyCode code);

// Type to find, on either list. The letter or digit a key press adds to what
// is being typed ('a'..'z', '0'..'9'), or 0 when the key is not collected:
// with Ctrl or Alt held, from the keypad, or not a letter or digit.
char16_t TypeToFindChar(const QString& text, bool ctrlOrAlt, bool keypad);

// Whether a key press that adds nothing ends what is being typed, so that
// the next letter starts afresh: every key but those that only change case.
bool KeyEndsTyping(int qtKey);

// What is being typed to find a row: letters and digits that follow each
// other within the keyboard's input interval.
class TypedText
{
public:
    // Adds `c`, typed at `ms` on a steady clock; after a longer pause than
    // `intervalMs` the text starts afresh. True when it grew, false when it
    // started anew.
    bool add(char16_t c, qint64 ms, int intervalMs);
    void clear() { m_text.clear(); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    qint64 m_last = 0;
};

// --- the main window's shortcuts: they work whichever of its controls has
// the focus, and its popup menus show them beside their items ---

enum class WindowShortcut { Undo, Redo, Import, Export, Print };
// The keys of a shortcut; the first is the one a menu shows.
QList<QKeyCombination> ShortcutKeys(WindowShortcut shortcut);
// The first of them as a menu writes it: "Ctrl+Y".
QString ShortcutText(WindowShortcut shortcut);

// --- the record editor: Esc closes it without storing ---

enum class EditorKeyCommand { None, Close };
EditorKeyCommand EditorKeyPress(CharCode code);

// --- the find window: Enter searches, Esc or letting go of Alt closes it ---

enum class FindKeyCommand { None, Search, Close };
FindKeyCommand FindKeyPress(CharCode code);
FindKeyCommand FindKeyUp(KeyCode code);
