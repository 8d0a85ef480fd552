#pragma once

#include "screen.h"
#include "state.h"

// Start, hand-over and end of the program.

// Start of the program: shows the splash window in load mode.
void Main(State& s, Screen& screen);
// The splash window's single timer tick.
void Form0Load(State& s, Screen& screen);
// Three-way exit question of the drawer's end button and Esc on the main list.
void AskExit(State& s, Screen& screen);
// The question asked when the main window is closed. The window closes
// whatever the answer; on No the program has already ended.
void UnloadQuestion(State& s, Screen& screen);

namespace Text {
inline const QString AskExitText = QStringLiteral("结束前是否保存当前资料库？");
inline const QString UnloadText = QStringLiteral("是否保存当前资料库？");
inline const QString SaveTitle = QStringLiteral("保存提示");
} // namespace Text
