#pragma once

#include "spreadsheet_csv.h"
#include "state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The catalogue in forms other programs read: a spreadsheet's CSV, a shelf
// list to print, JSON for scripts. Records in slot order unless said otherwise.
namespace Export {

// Column names of the CSV header, in the order the columns stand, and the
// English keys of the same fields (the JSON keys), index for index.
const QStringList& CsvColumns();
const QStringList& JsonKeys();
// The record field of each column (Field::Title ...).
int FieldOfColumn(int column);

QByteArray ToCsv(const State& s, Csv::Encoding encoding);
QByteArray ToJson(const State& s);
// The shelf list as one self-contained page, made to print on A4. `name` is
// shown in the page title (the catalogue's file name).
QByteArray ToHtml(const State& s, const QString& name);

} // namespace Export
