#pragma once

#include "state.h"

// The nine builders of the main list's index. Each one rescans all slots and
// leaves ListIndex(1..ListCount) holding the listed ids in slot order and the
// rest of ListIndex(1..5000) at 0.
void FilterA(State& s);
void FilterB(State& s);
void FilterC(State& s);
void FilterD(State& s);
void FilterAll(State& s);
void FindTitle(State& s);
void FindText(State& s);
void FindDiscEqual(State& s);
void FindDiscMore(State& s);

// Set FindMatch to 1 when FindMsgValue occurs in the examined fields of the
// slot (title only; or title, media, genre, rating, location, synopsis).
void MatchTitle(State& s, int slot);
void MatchText(State& s, int slot);

// Runs the builder that belongs to ViewMode; none for 0.
void RunViewBuilder(State& s);

// Exact, case-sensitive substring test counted in characters: a match never
// starts or ends inside a surrogate pair. An empty needle matches nothing.
bool ContainsText(QStringView haystack, QStringView needle);
