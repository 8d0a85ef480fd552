#pragma once

// Paths for the Windows file functions this program calls itself.

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QString>

#include <string>

// `path` made whole and put in the long form, "\\?\C:\..." or
// "\\?\UNC\server\share\...": without it those functions refuse a path of
// MAX_PATH (260) characters or more, and the names made beside a catalogue
// pass that before the catalogue's own does. Qt makes its own calls' paths
// the same way, so that both reach the same file.
std::wstring LongPath(const QString& path);
#endif
