#pragma once

#include "cli_support.h"

// "mirelda import": records from a CSV file or a spreadsheet's Unicode text.
int RunImport(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args);
