#pragma once

#include <QDateTime>
#include <QString>

// What the views ask of the screen, one small interface per window or
// concern. ui/ implements them with Qt Widgets; tests with a recording fake.
// The views never decide anything here: they only say what to show.

// The labels of the details panel.
enum class DetailLabel {
    Data1,
    Data2,
    Data3,
    Data4,
    Data5,
    Data6,
    Data7_0,
    Data7_1,
    Data7_2,
    Data8
};

// The local date and time; tests set it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The main window: both lists, their covers, the details panel, the
// background and the drawer pictures that follow the state.
class MainWindowScreen
{
public:
    virtual ~MainWindowScreen() = default;

    // The main list now has `rows` rows; their text and picture are read back
    // through RowText and MainRowPicture over ListIndex.
    virtual void fillMainList(int rows) = 0;
    virtual void setMainCurrentRow(int gridRow) = 0;
    virtual void fillWaitList(int rows) = 0;
    virtual void setWaitCurrentRow(int gridRow) = 0;
    virtual void setAnimePadVisible(bool visible) = 0;
    virtual void setSubPadVisible(bool visible) = 0;
    virtual void focusWaitList() = 0;
    // Background by picture name ("SkinMain1A" ...).
    virtual void setBackground(const QString& picture) = 0;
    virtual void setDetail(DetailLabel label, const QString& text) = 0;
    // The find window opened or closed: its drawer button (MainCom4, MCPad4)
    // stays hidden while it is open.
    virtual void setFindWindowOpen(bool open) = 0;
    // No filter button looks pressed.
    virtual void ComUP() = 0;
    // What the undo and redo items would do ("撤销删除《晨光列车》"); empty
    // when there is nothing to take back or to do again.
    virtual void showHistory(const QString& undoText, const QString& redoText) = 0;
    // A few words over the window that ask nothing and block nothing: they
    // go by themselves after a while, or at the next key or click. A new
    // notice takes the place of the one shown.
    virtual void showNotice(const QString& text) = 0;
};

// The statistics and search window ("find window", Form3).
class FindWindowScreen
{
public:
    virtual ~FindWindowScreen() = default;

    // Shows the window without blocking others, or hides it.
    virtual void setFindWindowShown(bool shown) = 0;
    // The search text box FindMsg.
    virtual void setFindText(const QString& text) = 0;
    // The disc box FindDisc and the position of its spinner Disc.
    virtual void setFindDisc(const QString& text, int position) = 0;
    // Search mode k (1..4) chosen: its cover hidden, the other three shown.
    virtual void setFindMode(int mode) = 0;
    // Text of the figure label List1..List14 (index 1 to 14).
    virtual void setStatLabel(int index, const QString& text) = 0;
};

// The pictures and colours that change with the skin, and the clock label.
class SkinScreen
{
public:
    virtual ~SkinScreen() = default;

    // Covers of the drawer, the main list and the waiting list
    // ("SkinCom1", "SkinAnime1", "SkinSub1" ...).
    virtual void setCoverPictures(const QString& comPad, const QString& animePad,
                                  const QString& subPad) = 0;
    // The find window's skin, applied whether it is shown or not.
    struct FindSkin
    {
        unsigned colour = 0; // text boxes' colour: lowest byte red, then green, then blue
        QString background;
        QString modes[4];
        QString modePads[4];
        QString findCom;
        QString findPad;
    };
    virtual void setFindSkin(const FindSkin& skin) = 0;
    // The clock label on the main list's cover.
    virtual void setClockText(const QString& text) = 0;
};
