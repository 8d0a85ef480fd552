/*
 * Starts and ends the program through one splash window: SplashMode, set before each showSplash,
 * tells the splash's timer tick (Form0Load) whether to load the database (0) or save it (1). The
 * exit questions either show the save splash or end the program at once.
 */
#include "lifecycle.h"

#include "catalogue_file.h"

void Main(State& s, Screen& screen)
{
    s.SplashMode = 0;
    screen.showSplash();
}

void Form0Load(State& s, Screen& screen)
{
    if (s.SplashMode == 0)
        LoadDatabase(s, screen);
    else if (s.SplashMode == 1)
        SaveDatabase(s, screen);
}

void AskExit(State& s, Screen& screen)
{
    switch (screen.message(MsgIcon::Question, MsgButtons::YesNoCancel, Text::AskExitText,
                           Text::SaveTitle)) {
    case Answer::Yes:
        s.SplashMode = 1;
        screen.showSplash();
        break;
    case Answer::No:
        screen.endProgram();
        break;
    // Cancel leaves everything as it was.
    default:
        break;
    }
}

void UnloadQuestion(State& s, Screen& screen)
{
    if (screen.message(MsgIcon::Question, MsgButtons::YesNo, Text::UnloadText, Text::SaveTitle) ==
        Answer::Yes) {
        s.SplashMode = 1;
        screen.showSplash();
    } else {
        screen.endProgram();
    }
}
