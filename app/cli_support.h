#pragma once

#include "open_catalogue.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

// What every subcommand of the command line shares: its options, how it
// speaks, and how it opens the catalogue before it acts.
namespace Cli {

enum Exit { Done = 0, BadInput = 1, Usage = 2 };

struct Options
{
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QString()};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")}, QString()};
    QCommandLineOption format{QStringLiteral("format"), QString(), QStringLiteral("format")};
    QCommandLineOption encoding{QStringLiteral("encoding"), QString(), QStringLiteral("encoding")};
    QCommandLineOption output{QStringLiteral("output"), QString(), QStringLiteral("file")};
    QCommandLineOption mode{QStringLiteral("mode"), QString(), QStringLiteral("mode")};
    QCommandLineOption keepDuplicates{QStringLiteral("keep-duplicates"), QString()};
    QCommandLineOption unknownColumns{QStringLiteral("unknown-columns"), QString(),
                                      QStringLiteral("rule")};
    QCommandLineOption maxErrors{QStringLiteral("max-errors"), QString(), QStringLiteral("n")};
    QCommandLineOption strict{QStringLiteral("strict"), QString()};
    QCommandLineOption append{QStringLiteral("append"), QString()};

    QList<QCommandLineOption> all() const
    {
        return {help,           version,        format,    encoding, output, mode,
                keepDuplicates, unknownColumns, maxErrors, strict,   append};
    }
};

// A subcommand: the parsed options and its own arguments to an exit status.
using Command = int (*)(const QCommandLineParser& p, const Options& o, const QStringList& args);

void printTo(FILE* stream, const QString& text);
// Said on standard error; the exit status to return.
int usageError(const QString& why);
int inputError(const QString& why);

// "Anime.ini" itself or the folder that holds it; ./Anime.ini when empty.
QString cataloguePathOf(const QString& arg);

// Opens the catalogue for `purpose` and hands it to `act`; one that does not
// open is said on standard error and ends with BadInput.
int openThen(const QString& path, OpenPurpose purpose,
             const std::function<int(OpenedCatalogue& catalogue)>& act);

} // namespace Cli
