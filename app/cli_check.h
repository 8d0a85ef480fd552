#pragma once

#include "cli_support.h"

// "mirelda check": how the catalogue reads, and what looks wrong in it.
int RunCheck(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args);
