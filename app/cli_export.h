#pragma once

#include "cli_support.h"
#include "spreadsheet_csv.h"

// "mirelda export": the catalogue as CSV, HTML, JSON or an Excel workbook.
int RunExport(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args);

// "utf-8" (or none) and "gb18030", as export takes them.
bool ExportEncodingOf(const QString& value, Csv::Encoding* out);
