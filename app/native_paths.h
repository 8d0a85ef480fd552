#pragma once

#include <QString>
#include <QStringList>

// File names from the command line as the system spells them. Qt decodes an
// argument as UTF-8, so on Linux a name in an old code page (a folder copied
// from a Windows disk) would become U+FFFD and name another file, or none.
// Such an argument is handed on as a path through a descriptor held open on
// its folder or file, which reaches the very bytes typed. Elsewhere, and for
// every name that is UTF-8, the arguments are Qt's own.
namespace NativePaths {

// The program's arguments, the program's name first.
QStringList arguments(int argc, char* argv[]);

// `text` with every such path written as the name typed, its bytes that are
// not UTF-8 as \xB5.
QString shown(const QString& text);

// Where an export to `path` is written: itself, or for a name the file
// functions cannot spell, a new file beside it that finishWrite() moves into
// place.
QString writable(const QString& path);
// Moves what was written to writable(path) into place; false with the reason.
bool finishWrite(const QString& path, QString* error);

} // namespace NativePaths
