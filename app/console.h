#pragma once

#include <QString>

#include <cstdio>

// The console a command was typed in, on Windows. Mirelda.exe is a windowed
// program there, which Windows starts with no console of its own: a command
// attaches to the one of the program that started it (cmd.exe, PowerShell),
// and its text goes there as UTF-16, whatever code page that console uses.
// Elsewhere, and when the output goes to a file or a pipe, the text is bytes
// as on Linux.
namespace Console {

// Reaches the starting program's console for the output streams that have
// no file or pipe of their own. Before anything is printed.
void attach();

// Writes `text` to the console behind `stream`; false when it is no console,
// and nothing was written.
bool write(FILE* stream, const QString& text);

// Whether `stream` reaches a terminal or console rather than a file or pipe.
bool isTerminal(FILE* stream);

} // namespace Console
