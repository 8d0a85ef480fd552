#pragma once

#include "screen.h"
#include "state.h"

// The catalogue file "Anime.ini" in the current directory (GBK text).

// Reads the catalogue and hands over to the main window, or ends the program.
void LoadDatabase(State& s, Screen& screen);
// Backs up and writes the catalogue, then ends the program; on failure tells
// the user and returns to the main window.
void SaveDatabase(State& s, Screen& screen);
// Creates or overwrites the file with the empty catalogue; false on failure.
bool WriteEmptyFile(State& s);
