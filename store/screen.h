#pragma once

#include <QDateTime>
#include <QString>

enum class MsgIcon { Error, Question, Information };
enum class MsgButtons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// The labels of the details panel.
enum class DetailLabel { Data1, Data2, Data3, Data4, Data5, Data6, Data7_0, Data7_1, Data7_2, Data8 };

// Everything the core asks of the screen. ui/ implements it with Qt Widgets;
// tests implement it with a recorder that answers questions from a script.
// The core never decides anything here: it only says what to show.
class Screen
{
public:
    virtual ~Screen() = default;

    // A modal message box; the first button is the default.
    virtual Answer message(MsgIcon icon, MsgButtons buttons, const QString& text,
                           const QString& title) = 0;
    // The current local date and time (injectable for tests).
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }

    // --- lifecycle ---
    // Shows a new splash window whose single timer tick runs Form0Load.
    virtual void showSplash() {}
    virtual void closeSplash() {}
    // Creates the statistics and editor windows, hidden.
    virtual void createHiddenWindows() {}
    // Shows the main window, creating it anew when it was closed; its load
    // event runs before it becomes visible.
    virtual void showMain() {}
    // Ends the process at once: no close handlers, no further events.
    virtual void endProgram() {}

    // --- lists and details panel ---
    // The main list now has `rows` rows; their text and picture come from the
    // core (RowText/RowPicture) over ListIndex.
    virtual void fillMainList(int rows) { (void)rows; }
    virtual void setMainCurrentRow(int gridRow) { (void)gridRow; }
    virtual void fillWaitList(int rows) { (void)rows; }
    virtual void setWaitCurrentRow(int gridRow) { (void)gridRow; }
    virtual void setAnimePadVisible(bool visible) { (void)visible; }
    virtual void setSubPadVisible(bool visible) { (void)visible; }
    virtual void focusWaitList() {}
    // Main window background by picture name ("SkinMain1A" ...).
    virtual void setBackground(const QString& picture) { (void)picture; }
    virtual void setDetail(DetailLabel label, const QString& text)
    {
        (void)label;
        (void)text;
    }
};
