#pragma once

// The program as a command-line tool: export, import and check a catalogue
// without opening a window. Returns the exit status: 0 done, 1 damaged or
// invalid input (or a file that could not be written), 2 a usage error.
int RunCommandLine(int argc, char* argv[]);
