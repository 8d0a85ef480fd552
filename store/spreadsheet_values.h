#pragma once

#include "cell.h"

#include <QString>
#include <QStringView>

// A value another program wrote in a spreadsheet's column, as the field of a
// record it stands for takes it: the rules for what spreadsheets write (a
// number as "3.0", a line end as LF), decided once for every reader.
namespace SpreadsheetValues {

bool hasLineBreak(QStringView text);

// Every line end, CR LF, LF or CR, as CR LF: how a record keeps them,
// whatever the spreadsheet wrote.
QString withCrLf(const QString& text);

// A whole number 0..max in plain digits, a zero fraction allowed ("3.0", as
// spreadsheets write a number); empty reads as 0, as an empty record holds.
bool wholeNumber(QStringView text, int max, int* out);

// The value into `cell` as `field` (Field::Title..Field::Waiting) takes it,
// or the reason it does not fit, which quotes the value safely for a
// terminal. Its length is the caller's to check first. A text keeps its
// double quotes: what becomes of them is the editor's rule.
QString read(int field, const QString& text, Cell* cell);

} // namespace SpreadsheetValues
