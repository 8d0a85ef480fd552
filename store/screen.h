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

    // --- record editor ---
    // The caption the platform shows with the editor's task-bar entry.
    virtual void setEditorCaption(const QString& caption) { (void)caption; }
    // Hides the main window and shows the editor, cleared, or loaded from
    // EditRec when EditFlag is 1.
    virtual void Form2_Open() {}
    // Hides the editor and shows the main window again.
    virtual void Form2_Close() {}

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

    // --- skins ---
    // Pictures of the drawer cover, the main list's cover and the waiting
    // list's cover ("SkinCom1", "SkinAnime1", "SkinSub1" ...).
    virtual void setCoverPictures(const QString& comPad, const QString& animePad,
                                  const QString& subPad)
    {
        (void)comPad;
        (void)animePad;
        (void)subPad;
    }
    // The statistics window's skin: its text boxes' colour (RGB), background
    // and mode and search-button pictures, applied whether it is shown or not.
    struct FindSkin
    {
        unsigned colour = 0; // lowest byte red, then green, then blue
        QString background;
        QString modes[4];
        QString modePads[4];
        QString findCom;
        QString findPad;
    };
    virtual void setFindSkin(const FindSkin& skin) { (void)skin; }
    // The clock label on the main list's cover.
    virtual void setClockText(const QString& text) { (void)text; }

    // --- statistics and search window ---
    // Shows the window without blocking others, or hides it.
    virtual void setFindWindowShown(bool shown) { (void)shown; }
    // The search text box FindMsg.
    virtual void setFindText(const QString& text) { (void)text; }
    // The disc box FindDisc and the position of its spinner Disc.
    virtual void setFindDisc(const QString& text, int position)
    {
        (void)text;
        (void)position;
    }
    // Search mode k (1..4) chosen: its cover hidden, the other three shown.
    virtual void setFindMode(int mode) { (void)mode; }
    // The main window's MainCom4 and MCPad4 hidden while the window is open.
    virtual void setMainCom4Hidden(bool hidden) { (void)hidden; }
    // The main window's ComUP: no filter button looks pressed.
    virtual void ComUP() {}
    // Text of the figure label List1..List14 (index 1 to 14).
    virtual void setStatLabel(int index, const QString& text)
    {
        (void)index;
        (void)text;
    }
};
