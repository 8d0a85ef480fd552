#pragma once

#include "csv.h"
#include "state.h"

#include <QDate>
#include <QList>
#include <QString>

class CatalogueWriter;

// Records brought in from a spreadsheet's CSV: every value checked against
// the record editor's rules, all or nothing.

enum class ImportMode { Append, Replace };

struct ImportError
{
    QString file;   // the file the problem is in
    int line = 0;   // 0 when the problem has no one place
    int column = 0; // 0 for a whole row or file
    QString reason;

    // "<file>：第 3 行第 5 列：<reason>", as standard error shows it.
    QString text() const;
};

// Columns are found by the header row's names, Chinese as the export writes
// them or the English keys; other columns are ignored, missing ones are empty.
// Adds the records after the table's own (Append) or puts them in their place
// (Replace). On false the table is as it was and `error` says why (its file
// left empty).
bool ImportCsvRows(State& s, const QList<Csv::Row>& rows, ImportMode mode, ImportError* error);

struct ImportRequest
{
    QString csvPath;
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    ImportMode mode = ImportMode::Append;
    QString catalogueDir; // the folder of "Anime.ini"
    QDate date;           // for the catalogue's header line
};

// The whole import: refused while a running program holds the catalogue;
// reads the CSV (and, to append, the catalogue), checks it all, then saves
// with the program's own safe save. Nothing is written unless all is well.
// `imported` and `total` are the records read and the catalogue's count after.
bool ImportCsvFile(const ImportRequest& request, CatalogueWriter& writer, ImportError* error,
                   int* imported = nullptr, int* total = nullptr);
