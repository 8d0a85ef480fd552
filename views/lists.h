#pragma once

#include "state.h"
#include "view_screens.h"

#include <QList>

// The main list (AnimeBox) and the waiting list (SubBox).

// Rebuilds the main list from the current view, keeps its current row,
// shows the current record, makes the main list active when it has rows and
// rebuilds the waiting list.
void RefreshList(State& s, MainWindowScreen& screen);
// Rebuilds the waiting list from the main list's rows; leaves the details
// panel and FocusList alone.
void RefreshWaitList(State& s, MainWindowScreen& screen);
// Tell the screen the new row counts; the rows' text and picture are read
// back through RowText and MainRowPicture/WaitRowPicture.
void FillAnimeBox(State& s, MainWindowScreen& screen);
void FillSubBox(State& s, MainWindowScreen& screen);
// Main window background for SkinNo and FocusList; nothing with SkinNo 0.
void SetBackground(State& s, MainWindowScreen& screen);
// "SkinMain1A" and so on; empty when no picture applies.
QString BackgroundPicture(int skinNo, ActiveList focusList);

// Responses of the lists. gridRow is the grid's current row, counted from 0
// (-1 when it has none).
void AnimeBoxSelChange(State& s, MainWindowScreen& screen, int gridRow);
void SubBoxSelChange(State& s, MainWindowScreen& screen, int gridRow);
void AnimeBoxMouseDown(State& s, MainWindowScreen& screen, int gridRow);
void SubBoxMouseDown(State& s, MainWindowScreen& screen, int gridRow);

// The picture behind a row.
enum class RowPicture { None, A1, A2, B, C, D, ST, REG, WAIT };

// " 7.   《title》": the same text in both lists. With `titleAtMost` the title
// is cut to that many characters (never half a surrogate pair), for a row
// that shows only the start of a huge one.
QString RowText(const State& s, int slot, qsizetype titleAtMost = -1);
// Where the title part of a row text begins: its first "《" (-1 if none).
inline qsizetype RowTitleStart(QStringView rowText)
{
    return rowText.indexOf(u'《');
}
RowPicture MainRowPicture(const State& s, int slot);
inline RowPicture WaitRowPicture()
{
    return RowPicture::WAIT;
}
// "RowSkin_A1" ... "RowSkin_WAIT"; empty for None.
QString RowPictureName(RowPicture picture);

// Slot shown in a grid row (from 0); 0 outside the list.
int MainRowSlot(const State& s, int gridRow);
int WaitRowSlot(const State& s, int gridRow);
// Slot of the current record, ListIndex(ListRow) or WaitIndex(WaitRow);
// 0 when there is none.
int CurrentListSlot(const State& s);
int CurrentWaitSlot(const State& s);

// Type to find: the grid row (from 0) of `list` (Main or Wait) that typing
// `typed` leads to, or -1 when no row answers. Digits alone name the row with
// that number; anything else finds the first title that begins with it
// (TitleBeginsWithTyped), from the row after `gridRow`, or from `gridRow`
// itself while the typing `grows`, wrapping round at the end.
int TypedRow(const State& s, ActiveList list, QStringView typed, int gridRow, bool grows);

// Slots of the first `rows` rows of each location filter and of all records,
// in slot order: what the first view the user picks will show first.
QList<int> FirstRowsOfEachView(const State& s, int rows);
