#pragma once

#include "state.h"
#include "view_screens.h"

// Day and night skins by the clock.

// Skin for an hour: 1 day (07:00 to 16:59), 2 night.
int SkinForHour(int hour);
// The skin of the moment `now`, its hour read from the fixed 24-hour form.
int SkinAt(const QDateTime& now);

// The pictures and colours a skin puts on the windows, by picture name.
struct SkinLook
{
    QString background; // the main window's, for the active list given
    QString comPad;
    QString animePad;
    QString subPad;
    SkinScreen::FindSkin find;
};
SkinLook SkinLookOf(int skin, ActiveList focusList);
// Everything a skin change paints: the main window's background and covers,
// the find window and the clock label.
struct SkinTargets
{
    const Clock& clock;
    SkinScreen& skin;
    MainWindowScreen& main;
};

// Applies the skin of the current hour.
void CheckSkin(State& s, const SkinTargets& screen);
// Apply skin 1 or 2 unless it is in force already.
void SkinDay(State& s, const SkinTargets& screen);
void SkinNight(State& s, const SkinTargets& screen);
// One tick of the main window's clock: the time text, then CheckSkin.
void ClockTick(State& s, const SkinTargets& screen);
// The main window's load event: applies the skin in full.
void MainWindowLoad(State& s, const SkinTargets& screen);

// Text-box colours of the find window, as stored colour numbers.
inline constexpr unsigned DayBoxColour = 9555622;
inline constexpr unsigned NightBoxColour = 7775964;
