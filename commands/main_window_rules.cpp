#include "main_window_rules.h"

#include "find_window.h"
#include "lists.h"
#include "record_commands.h"

#include <Qt>

namespace {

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
    d.SlideStep = 0;
    return true;
}

bool ComBoxOFF(DrawerSlide& d)
{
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

int CoverTopPixels(int offsetTwips)
{
    // Round half away from zero, the same on the way up and down.
    return offsetTwips >= 0 ? (offsetTwips + 7) / 15 : -((-offsetTwips + 7) / 15);
}

void HoverMCPad(DrawerLook& look, const State& s, int k)
{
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

void FindWindowShown(DrawerLook& look, bool open)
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
    if (s.ViewMode == k) {
        s.ViewMode = 0;
        s.ListCount = 0;
        look.show(ComPic(k));
        RefreshList(s, screen.main);
        return;
    }
    s.ViewMode = k;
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
    if (s.FindOpen == 0)
        Form3_Open(s, screen);
    else if (s.FindOpen == 1)
        Form3_Close(s, screen);
}

MenuComStates MenuComStatesOf(const State& s)
{
    MenuComStates m;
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

KeyCommand KeyPressCommand(ListBox list, int charCode)
{
    switch (charCode) {
    case 27:
        return list == ListBox::AnimeBox ? KeyCommand::AskExit : KeyCommand::Unload;
    case 32:
        return list == ListBox::AnimeBox ? KeyCommand::MCom1 : KeyCommand::None;
    case 13:
        return list == ListBox::AnimeBox ? KeyCommand::MCom2 : KeyCommand::None;
    default:
        return KeyCommand::None;
    }
}

KeyCommand KeyUpCommand(ListBox list, int keyCode)
{
    switch (keyCode) {
    case 96:
        return KeyCommand::ToggleDrawer;
    case 18:
        return KeyCommand::MCom4;
    case 46:
        return list == ListBox::AnimeBox ? KeyCommand::MCom3 : KeyCommand::RemoveWaiting;
    case 112:
        return KeyCommand::ACom1;
    case 113:
        return KeyCommand::ACom2;
    case 114:
        return KeyCommand::ACom3;
    case 115:
        return KeyCommand::ACom4;
    case 116:
        return KeyCommand::ACom5;
    default:
        return KeyCommand::None;
    }
}

int CharCodeOf(int qtKey, const QString& text)
{
    if (text.size() == 1)
        return text.at(0).unicode();
    switch (qtKey) {
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    default:
        return 0;
    }
}

int KeyCodeOf(int qtKey, bool keypad)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F5)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_0:
        return keypad ? 96 : 48;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}
