/*
 * Turns Qt key events into the program's commands. CharCodeOf and KeyCodeOf map a Qt key to
 * numeric character and key codes, and the command functions map those codes to each window's
 * commands. TypeToFindChar, KeyEndsTyping and TypedText collect the letters typed to find a row.
 * ShortcutKeys and ShortcutText give the main window's shortcuts and the text its menus show.
 */
#include "keys.h"

#include "pinyin.h"

#include <Qt>

CharCode CharCodeOf(int qtKey, const QString& text)
{
    // A single-character text wins over the key, so a typed character gives its own code; Return
    // and Enter both give Enter.
    if (text.size() == 1)
        return CharCode(text.at(0).unicode());
    switch (qtKey) {
    case Qt::Key_Escape:
        return CharCode::Esc;
    case Qt::Key_Space:
        return CharCode::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return CharCode::Enter;
    default:
        return CharCode::None;
    }
}

KeyCode KeyCodeOf(int qtKey, bool keypad)
{
    // F1 to F5 run in order in both Qt::Key and KeyCode, so the offset carries over: F3 is Key_F1
    // plus 2, giving 112 + 2 = 114.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F5)
        return KeyCode(int(KeyCode::F1) + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_0:
        // Keypad 0 and the digit row's 0 share Qt::Key_0; only the keypad flag tells 96 from 48.
        return keypad ? KeyCode::Keypad0 : KeyCode::Digit0;
    case Qt::Key_Alt:
        return KeyCode::Alt;
    case Qt::Key_Delete:
        return KeyCode::Delete;
    default:
        return KeyCode::None;
    }
}

KeyCommand KeyPressCommand(ListBox list, CharCode code)
{
    // Space and Enter run commands only on the main list; Esc asks about exit there and unloads
    // from the other list.
    const bool main = list == ListBox::AnimeBox;
    switch (code) {
    case CharCode::Esc:
        return main ? KeyCommand::AskExit : KeyCommand::Unload;
    case CharCode::Space:
        return main ? KeyCommand::MCom1 : KeyCommand::None;
    case CharCode::Enter:
        return main ? KeyCommand::MCom2 : KeyCommand::None;
    default:
        return KeyCommand::None;
    }
}

KeyCommand KeyUpCommand(ListBox list, KeyCode code)
{
    switch (code) {
    case KeyCode::Keypad0:
        return KeyCommand::ToggleDrawer;
    case KeyCode::Alt:
        return KeyCommand::MCom4;
    case KeyCode::Delete:
        // Delete is the only key-up whose command depends on the list.
        return list == ListBox::AnimeBox ? KeyCommand::MCom3 : KeyCommand::RemoveWaiting;
    case KeyCode::F1:
        return KeyCommand::ACom1;
    case KeyCode::F2:
        return KeyCommand::ACom2;
    case KeyCode::F3:
        return KeyCommand::ACom3;
    case KeyCode::F4:
        return KeyCommand::ACom4;
    case KeyCode::F5:
        return KeyCommand::ACom5;
    default:
        return KeyCommand::None;
    }
}

char16_t TypeToFindChar(const QString& text, bool ctrlOrAlt, bool keypad)
{
    // Keys with Ctrl or Alt held, keypad keys, and text of other than one unit are not collected.
    if (ctrlOrAlt || keypad || text.size() != 1)
        return 0;
    const char16_t c = text.at(0).unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return c;
    // Capitals fold to lower case, so 'G' gives 'g'; any other character gives 0.
    if (c >= u'A' && c <= u'Z')
        return char16_t(c - u'A' + u'a');
    return 0;
}

bool KeyEndsTyping(int qtKey)
{
    return qtKey != Qt::Key_Shift && qtKey != Qt::Key_CapsLock;
}

bool TypedText::add(char16_t c, qint64 ms, int intervalMs)
{
    // The text grows only when it is non-empty and the gap is within intervalMs: with 500, keys at
    // 1000 and 1400 grow it, keys at 1000 and 1600 start afresh. m_last is updated either way, so
    // each gap is measured from the previous key.
    const bool grows = !m_text.isEmpty() && ms - m_last <= intervalMs;
    m_last = ms;
    if (!grows)
        m_text.clear();
    // Past MaxTyped further characters are dropped, yet add still reports growth.
    if (m_text.size() < MaxTyped)
        m_text += QChar(c);
    return grows;
}

QList<QKeyCombination> ShortcutKeys(WindowShortcut shortcut)
{
    switch (shortcut) {
    case WindowShortcut::Undo:
        return {Qt::CTRL | Qt::Key_Z};
    case WindowShortcut::Redo:
        return {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z};
    case WindowShortcut::Import:
        return {Qt::CTRL | Qt::Key_I};
    case WindowShortcut::Export:
        return {Qt::CTRL | Qt::Key_E};
    case WindowShortcut::Print:
        return {Qt::CTRL | Qt::Key_P};
    }
    // Reached only for a value outside the enum.
    return {};
}

QString ShortcutText(WindowShortcut shortcut)
{
    // Only the first key is written, so Redo reads Ctrl+Y; an empty list gives an empty
    // combination.
    const QKeyCombination key = ShortcutKeys(shortcut).value(0);
    QString text;
    // Modifiers are written in the order Ctrl, Alt, Shift, whatever order they were combined in.
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    if (mods & Qt::ControlModifier)
        text += QLatin1String("Ctrl+");
    if (mods & Qt::AltModifier)
        text += QLatin1String("Alt+");
    if (mods & Qt::ShiftModifier)
        text += QLatin1String("Shift+");
    // Letters and digits are all the shortcuts have.
    return text + QChar(char16_t(key.key()));
}

EditorKeyCommand EditorKeyPress(CharCode code)
{
    return code == CharCode::Esc ? EditorKeyCommand::Close : EditorKeyCommand::None;
}

FindKeyCommand FindKeyPress(CharCode code)
{
    switch (code) {
    case CharCode::Enter:
        return FindKeyCommand::Search;
    case CharCode::Esc:
        return FindKeyCommand::Close;
    default:
        return FindKeyCommand::None;
    }
}

FindKeyCommand FindKeyUp(KeyCode code)
{
    return code == KeyCode::Alt ? FindKeyCommand::Close : FindKeyCommand::None;
}
