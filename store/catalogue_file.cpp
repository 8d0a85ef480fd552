#include "catalogue_file.h"

// Placeholder until the reader and writer land.
void LoadDatabase(State&, Screen&) {}
void SaveDatabase(State&, Screen&) {}
bool WriteEmptyFile(State&) { return false; }
