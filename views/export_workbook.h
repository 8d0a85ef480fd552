#pragma once

#include "state.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The catalogue as an Excel workbook of one sheet: the CSV export's columns,
// header names and record order, each value as the catalogue holds it. Only
// 碟数 becomes a number; codes such as 碟号 "0017" stay text as typed, and a
// value that looks like a formula ("=1+1") is a text cell, never run, so it
// needs none of the CSV's apostrophes.
namespace Export {

// A value longer than one cell takes (Workbook::MaxCellText). Its first part
// stays in its column, the rest goes on in continuation columns to the right
// of the last field's.
struct SplitValue
{
    int slot = 0;
    int row = 0; // the record's row as the spreadsheet shows it, the header row 1
    int field = 0;
    qsizetype length = 0; // characters in the whole value
};

// False, with `error`, when the workbook cannot be made (no room for its
// temporary folder). `split` gets the values that needed continuation
// columns, in record order.
bool ToXlsx(const State& s, QByteArray* bytes, QString* error, QList<SplitValue>* split);

} // namespace Export
