#pragma once

#include "cli_support.h"

// "mirelda repair": a damaged catalogue mended, or the readable records of
// another file made the catalogue or added to it.
int RunRepair(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args);
