// Each group registers its pictures with art::add().
#pragma once

namespace art {
void addMainWindow();
void addDrawer();
void addRowBars();
void addEditor();
void addStatistics();
void addEmblems(); // splash, icons, cursors
} // namespace art
