#pragma once

#include <QString>

// "mirelda --help": every subcommand and option, and the column names an
// import takes.
QString HelpText();
