/*
 * Runs the find window: opening resets the search text, the disc slider and the mode and recounts
 * the statistics, and DoFind stores the typed values with a view mode built from the find mode,
 * then rebuilds the main list from them.
 */
#include "find_window.h"

#include "lists.h"
#include "statistics.h"

#include <algorithm>

void Form3_Open(State& s, Screen& screen)
{
    s.FindOpen = 1;
    screen.setFindText(QString());
    s.DiscPosition = 99;
    screen.setFindDisc(QStringLiteral("0"), 99);
    CountStats(s, screen);
    ChooseFindMode(s, screen, 1);
    screen.setFindWindowShown(true);
    screen.setMainCom4Hidden(true);
}

void Form3_Close(State& s, Screen& screen)
{
    s.FindOpen = 0;
    screen.setFindWindowShown(false);
    screen.setMainCom4Hidden(false);
}

void ChooseFindMode(State& s, Screen& screen, int mode)
{
    if (mode < 1 || mode > 4)
        return;
    s.FindMode = mode;
    screen.setFindMode(mode);
}

void DiscChange(State& s, Screen& screen, int position)
{
    s.DiscPosition = std::clamp(position, 0, 99);
    // The slider runs 0..99 and the number shown is its reverse, so position 99 shows 0 and
    // position 90 shows 9.
    screen.setFindDisc(QString::number(99 - s.DiscPosition), s.DiscPosition);
}

void DoFind(State& s, Screen& screen, const QString& findMsg, const QString& findDisc)
{
    // Find modes 1 to 4 become view modes 6 to 9.
    s.ViewMode = 5 + s.FindMode;
    s.FindMsgValue = findMsg;
    s.FindDiscValue = findDisc;
    screen.ComUP();
    RefreshList(s, screen);
}
