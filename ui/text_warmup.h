#pragma once

#include "state.h"

#include <QFont>

// The fonts of the main list's rows, the title label and the synopsis lines.
struct WarmupFonts
{
    QFont row;
    QFont title;
    QFont detail;
};

// Draws, out of sight, the texts the first view is likely to show, so the
// glyphs are rasterised while the user has not clicked yet instead of inside
// the first refresh.
void WarmTextCaches(const State& s, const WarmupFonts& fonts, int visibleRows);
