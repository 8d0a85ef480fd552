#pragma once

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

// --- the record editor: Esc closes it without storing ---

enum class EditorKeyCommand { None, Close };
EditorKeyCommand EditorKeyPress(CharCode code);

// --- the find window: Enter searches, Esc or letting go of Alt closes it ---

enum class FindKeyCommand { None, Search, Close };
FindKeyCommand FindKeyPress(CharCode code);
FindKeyCommand FindKeyUp(KeyCode code);
