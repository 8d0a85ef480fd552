#pragma once

#include "state.h"
#include "view_screens.h"

#include <QList>

// Disc figures of the whole collection for List1..List14 of the statistics
// window: total, DVD, waiting, DVD share, five locations, five ratings.
void CountStats(State& s, FindWindowScreen& screen);

// The discs of these records added up as the figures above count them.
QString DiscTotal(const State& s, const QList<int>& records);

// The DVD share as List4 shows it: "33.33%", "7%", "0%" for no discs.
QString ShareText(long long dvdDiscs, long long totalDiscs);
