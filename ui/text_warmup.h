#pragma once

#include "store/state.h"

class Form1;

// Draws, out of sight, the texts the first view is likely to show, so the
// glyphs are rasterised while the user has not clicked yet instead of inside
// the first refresh.
void WarmTextCaches(const State& s, const Form1& window);
