#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

class QWidget;

// The frame the window system draws around a top-level window.

// Asks for a caption and a border and nothing else: no system menu, no
// minimise, maximise or close button, no resizing. Qt's window flags say so
// on every platform but X11, where the hints it sends for a caption without
// buttons name no decorations, and window managers then draw all of them.
// Call it once the window exists, before it is shown.
void AskForNoCaptionButtons(QWidget* window);

// The Motif hints of `window` as the X server holds them: flags, functions,
// decorations. Empty off X11 or when the window has none.
std::optional<std::array<quint32, 3>> MotifHintsOf(QWidget* window);

namespace Motif {
// The bits of the Motif window manager hints that are used here.
constexpr quint32 HintsFunctions = 1, HintsDecorations = 2;
constexpr quint32 FuncAll = 1, FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16,
                  FuncClose = 32;
constexpr quint32 DecorAll = 1, DecorBorder = 2, DecorResizeHandle = 4, DecorTitle = 8,
                  DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64;
} // namespace Motif
