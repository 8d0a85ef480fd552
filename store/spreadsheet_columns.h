#pragma once

#include "spreadsheet_csv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The columns of a spreadsheet's CSV: the names the export writes and every
// name the import takes for the same field, decided once for both.
namespace CsvColumns {

inline constexpr int Count = 9; // fields 1..9, title to waiting flag

// Names as the export writes them, and the English keys (JSON's too), in
// field order.
const QStringList& Chinese();
const QStringList& English();

// The field (Field::Title..Field::Waiting) a header name stands for, or 0.
// Surrounding spaces and the case of Latin letters do not count.
int fieldOf(QStringView name);

// The header of a field's n-th continuation column, n from 1: "简介（续）",
// "简介（续2）": where a workbook keeps the rest of a value longer than a
// cell takes.
QString continuationName(int field, int n);
// The field a continuation column's header continues, or 0.
int continuedField(QStringView name);

// Every name taken for a field: the Chinese name, the English key, then the
// other names collectors write.
QStringList acceptedNames(int field);

// "片名（title、标题、名称）、载体（…）…", for messages and the help text.
QString acceptedText();

// A file's first row read as the names of its columns.
struct Header
{
    QStringList names; // as written
    QList<int> fields; // the field each column fills; 0 for one left out
};

// The header of a file's rows, the first of them, with every problem it has
// added to `problems`. The rows below it tell whether a column with no name
// is only what a spreadsheet leaves of a column it once had. A name that is
// none of the fields' is a problem unless `takeUnknown`.
Header readHeader(const QList<Csv::Row>& rows, QList<Csv::ParseError>* problems,
                  bool takeUnknown = false);

} // namespace CsvColumns
