/*
 * Chooses skin 1 (day) or skin 2 (night) from the clock and paints it on the windows. State's
 * SkinNo remembers the skin in force, so a tick within the same skin paints nothing.
 * MainWindowLoad sets SkinNo to 0 first, so the first check always paints.
 */
#include "skins.h"

#include "lists.h"

int SkinForHour(int hour)
{
    // Hours 7 to 16 give day; hours 6 and 17 give night.
    return hour > 6 && hour < 17 ? 1 : 2;
}

int SkinAt(const QDateTime& now)
{
    // The hour is read from the fixed 24-hour form whatever the locale says.
    return SkinForHour(now.time().toString(QStringLiteral("hh:mm:ss")).left(2).toInt());
}

void CheckSkin(State& s, const SkinTargets& screen)
{
    if (SkinAt(screen.clock.now()) == 1)
        SkinDay(s, screen);
    else
        SkinNight(s, screen);
}

SkinLook SkinLookOf(int skin, ActiveList focusList)
{
    const QString n = QString::number(skin);
    SkinLook look;
    look.background = BackgroundPicture(skin, focusList);
    look.comPad = QStringLiteral("SkinCom") + n;
    look.animePad = QStringLiteral("SkinAnime") + n;
    look.subPad = QStringLiteral("SkinSub") + n;
    SkinScreen::FindSkin& find = look.find;
    find.colour = skin == 1 ? DayBoxColour : NightBoxColour;
    find.background = QStringLiteral("SkinMain") + n;
    // Each find mode's pictures pair a letter with the skin number: skin 2, mode C gives
    // "SkinModeC2" and "SkinModePadC2".
    const char letters[] = "ABCD";
    for (int i = 0; i < 4; ++i) {
        find.modes[i] = QStringLiteral("SkinMode%1%2").arg(QChar(letters[i])).arg(n);
        find.modePads[i] = QStringLiteral("SkinModePad%1%2").arg(QChar(letters[i])).arg(n);
    }
    find.findCom = QStringLiteral("SkinFindCom") + n;
    find.findPad = QStringLiteral("SkinFindPad") + n;
    return look;
}

static void applySkin(State& s, const SkinTargets& screen, int skin)
{
    // An equal SkinNo returns here, so ClockTick repaints only when the hour crosses into the
    // other skin. The background follows the FocusList current at that moment.
    if (s.SkinNo == skin)
        return;
    s.SkinNo = skin;
    const SkinLook look = SkinLookOf(skin, s.FocusList);
    screen.main.setBackground(look.background);
    screen.skin.setCoverPictures(look.comPad, look.animePad, look.subPad);
    screen.skin.setFindSkin(look.find);
}

void SkinDay(State& s, const SkinTargets& screen)
{
    applySkin(s, screen, 1);
}

void SkinNight(State& s, const SkinTargets& screen)
{
    applySkin(s, screen, 2);
}

void ClockTick(State& s, const SkinTargets& screen)
{
    screen.skin.setClockText(screen.clock.now().time().toString(QStringLiteral("HH:mm:ss")));
    CheckSkin(s, screen);
}

void MainWindowLoad(State& s, const SkinTargets& screen)
{
    s.SkinNo = 0;
    CheckSkin(s, screen);
}
