#pragma once

#include "store/screen.h"
#include "store/state.h"

// Day and night skins by the clock.

// Skin for an hour: 1 day (07:00 to 16:59), 2 night.
int SkinForHour(int hour);
// Applies the skin of the current hour (Screen::now()).
void CheckSkin(State& s, Screen& screen);
// Apply skin 1 or 2 unless it is in force already.
void SkinDay(State& s, Screen& screen);
void SkinNight(State& s, Screen& screen);
// One tick of the main window's clock: the time text, then CheckSkin.
void ClockTick(State& s, Screen& screen);
// The main window's load event: applies the skin in full.
void MainWindowLoad(State& s, Screen& screen);

// Text-box colours of the statistics window, as stored colour numbers.
inline constexpr unsigned DayBoxColour = 9555622;
inline constexpr unsigned NightBoxColour = 7775964;
