#pragma once

#include "command_screens.h"
#include "keys.h"
#include "state.h"

#include <bitset>

// The main window's rules that are not drawing: the command drawer's slide,
// which of its pictures show, the commands its buttons, keys and popup menus
// run, and the states of the popup menus.

// --- the drawer's slide ---

// Where the cover ComPad stands inside ComBox. The offset is in twips and held
// exactly: the requests compare it with exactly 0 and exactly OpenOffset.
struct DrawerSlide
{
    static constexpr int OpenOffset = -3486;
    static constexpr int MovesPerTick = 6;
    static constexpr int LastStep = 84; // SlideStep at which a slide ends
    static constexpr int TicksPerSlide = LastStep / MovesPerTick;

    int offset = 0;
    int SlideStep = 0;
};

// Start opening when the cover is closed and at rest; true when the
// ComBoxOpen timer is to start. Anything else is ignored.
bool ComBoxON(DrawerSlide& d);
// Start closing when the cover is open and at rest; true when the
// ComBoxClose timer is to start.
bool ComBoxOFF(DrawerSlide& d);
// One tick of ComBoxOpen or ComBoxClose: six moves of SlideStep twips, each
// followed by SlideStep + 1. False when the timer is to stop.
bool ComBoxOpenTick(DrawerSlide& d);
bool ComBoxCloseTick(DrawerSlide& d);
// The cover's top in pixels, for display only.
int CoverTopPixels(int offsetTwips);

// --- which upper pictures of the drawer show ---

// The pictures that hide to uncover the one beneath. The lower pictures
// (ComEND, ComDown1..6, MCDown1..4) always show; what lies over them decides.
enum class DrawerPic {
    CEPad,
    Com1,
    Com2,
    Com3,
    Com4,
    Com5,
    Com6,
    MainCom1,
    MainCom2,
    MainCom3,
    MainCom4,
    MCPad1,
    MCPad2,
    MCPad3,
    MCPad4,
    Count
};
inline DrawerPic ComPic(int k)
{
    return DrawerPic(int(DrawerPic::Com1) + k - 1);
}
inline DrawerPic MainComPic(int k)
{
    return DrawerPic(int(DrawerPic::MainCom1) + k - 1);
}
inline DrawerPic MCPadPic(int k)
{
    return DrawerPic(int(DrawerPic::MCPad1) + k - 1);
}

// Every upper picture shows when the window is loaded.
struct DrawerLook
{
    std::bitset<size_t(DrawerPic::Count)> hidden;

    bool shown(DrawerPic p) const { return !hidden.test(size_t(p)); }
    void show(DrawerPic p) { hidden.reset(size_t(p)); }
    void hide(DrawerPic p) { hidden.set(size_t(p)); }
};

// Mouse move over MCPad k (1..4), over CEPad, over the drawer's background.
void HoverMCPad(DrawerLook& look, const State& s, int k);
void HoverCEPad(DrawerLook& look);
void HoverComBox(DrawerLook& look, const State& s);

// Mouse down on MainCom k (1..4): its pressed picture shows.
void PressMainCom(DrawerLook& look, int k);
// Mouse up on MainCom k: 1..3 show again; MainCom4 stays hidden, its command
// keeps it so while the find window is open. The caller then runs MCom k.
void ReleaseMainCom(DrawerLook& look, int k);
// Mouse down and up on Com6; after the release the caller runs SetWaiting.
void PressCom6(DrawerLook& look);
void ReleaseCom6(DrawerLook& look);
// The find window opened or closed: MainCom4 and MCPad4 hidden while open.
void FindWindowOpen(DrawerLook& look, bool open);

// Filter k (1 A, 2 B, 3 C, 4 D, 5 all) switched on, or off when it is the
// current view. Com k shows exactly while the filter is off.
void ACom(State& s, const Screens& screen, DrawerLook& look, int k);
// No filter button looks pressed (after a search).
void ComUP(DrawerLook& look);

// --- the commands ---
void MCom1(State& s, const Screens& screen); // add
void MCom2(State& s, const Screens& screen); // edit
void MCom3(State& s, const Screens& screen); // delete
void MCom4(State& s, const Screens& screen); // open or close the find window

// --- popup menus ---

// "粘贴" enabled, "等待状态" checked, "统计查询" enabled: set on every mouse
// release over the main list, whatever the button and whether it pops or not.
struct MenuComStates
{
    bool pasteEnabled = false;
    bool waitingChecked = false;
    bool findEnabled = false;
};
MenuComStates MenuComStatesOf(const State& s);
// MenuCom pops up on a right release over a main list with rows; MenuSub on a
// right release over a waiting list with rows.
bool PopsMenuCom(const State& s, bool rightButton);
bool PopsMenuSub(const State& s, bool rightButton);
// "等待状态" clicked while checked or not. It acts on the main list's current
// record, never on the waiting list's. Returns whether it is checked now.
bool WaitingToggle(State& s, const Screens& screen, bool wasChecked);
