/*
 * Keeps State's find-window fields in step with the window. Opening resets the text and disc
 * counter to zero, recounts the statistics and picks mode 1. DoFind stores the typed values, turns
 * FindMode into a find view and rebuilds the main list.
 */
#include "find_window.h"

#include "field_rules.h"

#include "lists.h"
#include "statistics.h"

#include <algorithm>

void Form3_Open(State& s, const Screens& screen)
{
    s.FindOpen = 1;
    screen.find.setFindText(QString());
    s.DiscPosition = FieldRules::PositionOfDiscs(0);
    screen.find.setFindDisc(QStringLiteral("0"), s.DiscPosition);
    CountStats(s, screen.find);
    ChooseFindMode(s, screen, 1);
    screen.find.setFindWindowShown(true);
    screen.main.setFindWindowOpen(true);
}

void Form3_Close(State& s, const Screens& screen)
{
    s.FindOpen = 0;
    screen.find.setFindWindowShown(false);
    screen.main.setFindWindowOpen(false);
}

void ChooseFindMode(State& s, const Screens& screen, int mode)
{
    // Out-of-range modes are ignored, so DoFind always maps FindMode to one of the four find
    // views.
    if (mode < 1 || mode > 4)
        return;
    s.FindMode = mode;
    screen.find.setFindMode(mode);
}

void DiscChange(State& s, const Screens& screen, int position)
{
    // For example, a position past MaxDiscs is held at MaxDiscs, and a negative one at 0.
    s.DiscPosition = std::clamp(position, 0, FieldRules::MaxDiscs);
    screen.find.setFindDisc(QString::number(FieldRules::DiscsAtPosition(s.DiscPosition)),
                            s.DiscPosition);
}

void DoFind(State& s, const Screens& screen, const QString& findMsg, const QString& findDisc)
{
    // Modes 1..4 are the four searches, in the order of the views.
    s.ViewMode = View(int(View::FindTitle) + s.FindMode - 1);
    s.FindMsgValue = findMsg;
    s.FindDiscValue = findDisc;
    screen.main.ComUP();
    RefreshList(s, screen.main);
}
