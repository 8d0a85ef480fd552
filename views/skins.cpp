#include "skins.h"

#include "lists.h"

int SkinForHour(int hour)
{
    return hour > 6 && hour < 17 ? 1 : 2;
}

void CheckSkin(State& s, const SkinTargets& screen)
{
    // The hour is read from the fixed 24-hour form whatever the locale says.
    const int hour = screen.clock.now().time().toString(QStringLiteral("hh:mm:ss")).left(2).toInt();
    if (SkinForHour(hour) == 1)
        SkinDay(s, screen);
    else
        SkinNight(s, screen);
}

static void applySkin(State& s, const SkinTargets& screen, int skin)
{
    if (s.SkinNo == skin)
        return;
    s.SkinNo = skin;
    const QString n = QString::number(skin);
    screen.main.setBackground(BackgroundPicture(skin, s.FocusList));
    screen.skin.setCoverPictures(QStringLiteral("SkinCom") + n, QStringLiteral("SkinAnime") + n,
                                 QStringLiteral("SkinSub") + n);
    SkinScreen::FindSkin find;
    find.colour = skin == 1 ? DayBoxColour : NightBoxColour;
    find.background = QStringLiteral("SkinMain") + n;
    const char letters[] = "ABCD";
    for (int i = 0; i < 4; ++i) {
        find.modes[i] = QStringLiteral("SkinMode%1%2").arg(QChar(letters[i])).arg(n);
        find.modePads[i] = QStringLiteral("SkinModePad%1%2").arg(QChar(letters[i])).arg(n);
    }
    find.findCom = QStringLiteral("SkinFindCom") + n;
    find.findPad = QStringLiteral("SkinFindPad") + n;
    screen.skin.setFindSkin(find);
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
