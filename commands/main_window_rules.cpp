/*
 * Keeps the main window's command drawer in step with its input. A slide is started only from rest
 * and then moves a twip offset tick by tick. Hover and press handlers hide and show pictures in a
 * DrawerLook bitset. Filter, command and menu handlers change State and refresh the lists. Several
 * handlers read FindOpen, so the fourth pad and the find entry follow the find window.
 */
#include "main_window_rules.h"

#include "find_window.h"
#include "lists.h"
#include "record_commands.h"

namespace {

// From SlideStep 0 the first tick moves 0+1+2+3+4+5 = 15 twips. The 14th tick ends at SlideStep
// 84, after 0+1+…+83 = 3486 twips, which is exactly OpenOffset. So an opening stops at -3486 and a
// closing at 0.
bool SlideTick(DrawerSlide& d, int direction)
{
    for (int i = 0; i < DrawerSlide::MovesPerTick; ++i) {
        d.offset += direction * d.SlideStep;
        d.SlideStep += 1;
    }
    return d.SlideStep != DrawerSlide::LastStep;
}

} // namespace

bool ComBoxON(DrawerSlide& d)
{
    if (d.offset != 0)
        return false;
    // Starting every slide from step zero is what makes the sum land exactly on OpenOffset.
    d.SlideStep = 0;
    return true;
}

bool ComBoxOFF(DrawerSlide& d)
{
    // Mid-slide the cover is at neither rest offset, so both starters ignore requests until the
    // slide ends.
    if (d.offset != DrawerSlide::OpenOffset)
        return false;
    d.SlideStep = 0;
    return true;
}

bool ComBoxOpenTick(DrawerSlide& d)
{
    return SlideTick(d, -1);
}

bool ComBoxCloseTick(DrawerSlide& d)
{
    return SlideTick(d, +1);
}

// Fifteen twips make a pixel: -3486 gives -((3486 + 7) / 15) = -232.
int CoverTopPixels(int offsetTwips)
{
    // Round half away from zero, the same on the way up and down.
    return offsetTwips >= 0 ? (offsetTwips + 7) / 15 : -((-offsetTwips + 7) / 15);
}

void HoverMCPad(DrawerLook& look, const State& s, int k)
{
    // Pointing at the fourth pad uncovers it without looking at FindOpen.
    if (k == 4) {
        look.hide(DrawerPic::MCPad4);
        for (int i = 1; i <= 3; ++i)
            look.show(MCPadPic(i));
        return;
    }
    if (k < 1 || k > 3)
        return;
    for (int i = 1; i <= 3; ++i) {
        if (i == k)
            look.hide(MCPadPic(i));
        else
            look.show(MCPadPic(i));
    }
    // The fourth pad comes back only while the find window is closed.
    if (s.FindOpen == 0)
        look.show(DrawerPic::MCPad4);
}

void HoverCEPad(DrawerLook& look)
{
    look.hide(DrawerPic::CEPad);
}

void HoverComBox(DrawerLook& look, const State& s)
{
    for (int i = 1; i <= 3; ++i)
        look.show(MCPadPic(i));
    look.show(DrawerPic::CEPad);
    if (s.FindOpen == 0)
        look.show(DrawerPic::MCPad4);
}

void PressMainCom(DrawerLook& look, int k)
{
    if (k >= 1 && k <= 4)
        look.hide(MainComPic(k));
}

void ReleaseMainCom(DrawerLook& look, int k)
{
    if (k >= 1 && k <= 3)
        look.show(MainComPic(k));
}

void PressCom6(DrawerLook& look)
{
    look.hide(DrawerPic::Com6);
}

void ReleaseCom6(DrawerLook& look)
{
    look.show(DrawerPic::Com6);
}

void FindWindowOpen(DrawerLook& look, bool open)
{
    if (open) {
        look.hide(DrawerPic::MainCom4);
        look.hide(DrawerPic::MCPad4);
    } else {
        look.show(DrawerPic::MainCom4);
        look.show(DrawerPic::MCPad4);
    }
}

void ACom(State& s, const Screens& screen, DrawerLook& look, int k)
{
    if (k < 1 || k > 5)
        return;
    // Pressing the filter already in force clears the view and the list count before refreshing.
    if (s.ViewMode == FilterView(k)) {
        s.ViewMode = View::None;
        s.ListCount = 0;
        look.show(ComPic(k));
        RefreshList(s, screen.main);
        return;
    }
    s.ViewMode = FilterView(k);
    RefreshList(s, screen.main);
    // A location view forgets the copied record; the view of all keeps it.
    if (k <= 4)
        s.ClipData[0] = Cell(0);
    for (int i = 1; i <= 5; ++i) {
        if (i == k)
            look.hide(ComPic(i));
        else
            look.show(ComPic(i));
    }
}

void ComUP(DrawerLook& look)
{
    for (int i = 1; i <= 5; ++i)
        look.show(ComPic(i));
}

void MCom1(State& s, const Screens& screen)
{
    AddRecord(s, screen);
}

void MCom2(State& s, const Screens& screen)
{
    EditRecord(s, screen);
}

void MCom3(State& s, const Screens& screen)
{
    DeleteRecord(s, screen);
}

void MCom4(State& s, const Screens& screen)
{
    // Any FindOpen other than 0 or 1 leaves the find window as it is.
    if (s.FindOpen == 0)
        Form3_Open(s, screen);
    else if (s.FindOpen == 1)
        Form3_Close(s, screen);
}

MenuComStates MenuComStatesOf(const State& s)
{
    MenuComStates m;
    // ClipData[0] holds 1 only after CopyRecord has filled the clip.
    m.pasteEnabled = s.ClipData[0].number() == 1;
    m.waitingChecked = s.at(Field::Waiting, CurrentListSlot(s)).number() == 1;
    m.findEnabled = s.FindOpen != 1;
    return m;
}

bool PopsMenuCom(const State& s, bool rightButton)
{
    return rightButton && s.ListCount != 0;
}

bool PopsMenuSub(const State& s, bool rightButton)
{
    return rightButton && s.WaitCount != 0;
}

bool WaitingToggle(State& s, const Screens& screen, bool wasChecked)
{
    if (wasChecked) {
        RemoveWaiting(s, screen, WaitTarget::MainList);
        return false;
    }
    SetWaiting(s, screen);
    return true;
}
