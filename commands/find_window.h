#pragma once

#include "command_screens.h"
#include "state.h"

// The statistics and search window's rules.

// Opens it afresh: new figures, empty text, 0 discs, mode 1.
void Form3_Open(State& s, const Screens& screen);
void Form3_Close(State& s, const Screens& screen);
// Mode k (1..4) chosen; a mode can be replaced, never cleared.
void ChooseFindMode(State& s, const Screens& screen, int mode);
// The spinner moved to `position` (0 at the top = 99 discs).
void DiscChange(State& s, const Screens& screen, int position);
// Searches with the window's current texts; the result fills the main list.
void DoFind(State& s, const Screens& screen, const QString& findMsg, const QString& findDisc);
