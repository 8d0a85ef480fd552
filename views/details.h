#pragma once

#include "state.h"
#include "view_screens.h"

// The details panel and its synopsis pager.

// Show the current record of the main list (ListIndex(ListRow)) or of the
// waiting list (WaitIndex(WaitRow)) from the first synopsis page; blank the
// panel when there is no record.
void ShowListDetails(State& s, MainWindowScreen& screen);
void ShowWaitDetails(State& s, MainWindowScreen& screen);
// Blanks all ten labels; the pager counters keep their values.
void ClearDetails(State& s, MainWindowScreen& screen);
// Shows the next three lines of `text`, continuing from SynStart/SynShown.
void ShowSynopsis(State& s, MainWindowScreen& screen, const QString& text);
// Click on any of the three synopsis lines: pages the active list's record.
void Data7Click(State& s, MainWindowScreen& screen);
