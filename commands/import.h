#pragma once

#include "csv.h"
#include "state.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class CatalogueWriter;

// Records brought in from a spreadsheet's CSV, in two steps that write no file
// and take no lock, so that the window and the command line share them:
// CheckCsvFile reads and checks a file and changes nothing; ApplyImport puts
// the checked records into a table in memory. ImportCsvFile is the command
// line's whole import around them.

enum class ImportMode { Append, Replace };

struct ImportError
{
    QString file;   // the file the problem is in; empty for bytes with no file
    int line = 0;   // 0 when the problem has no one place
    int column = 0; // 0 for a whole row or file
    QString reason;

    // "<file>：第 3 行第 5 列：<reason>", as standard error shows it.
    QString text() const;
};

// Every error of a file, the first MaxShown kept and the rest counted.
struct ImportErrors
{
    static constexpr int MaxShown = 100;

    QList<ImportError> shown; // in file order
    int more = 0;             // beyond those

    bool isEmpty() const { return shown.isEmpty(); }
    int count() const { return int(shown.size()) + more; }
    void add(ImportError error);
    // One error a line, then "……另有 N 处错误未列出" when some were left out.
    QString text() const;
};

// One row of the file as the editor would store it: fields 1..10 filled,
// field 0 left for the slot it gets.
struct ImportRecord
{
    std::array<Cell, State::Fields> fields;
    int line = 0; // where its row starts in the file
};

// What reading and checking a file found; nothing in it depends on a table.
struct CheckedCsv
{
    QList<ImportRecord> records; // every record row in file order; empty on errors
    ImportErrors errors;

    Csv::Encoding encoding = Csv::Encoding::Utf8; // the one the file was read in
    bool encodingFound = false;                   // from the bytes, not given
    QChar separator = u',';                       // or a tab
    QStringList columns;                          // the header's names as written
    QList<int> fieldOfColumn;                     // Field::Title.. per column
    int rowsRead = 0;                             // rows under the header
    int blankRows = 0;                            // rows of empty values only, which hold no record
    int quotesChanged = 0;                        // values whose double quote became an apostrophe

    bool ok() const { return errors.isEmpty(); }
};

// Step 1. Decodes the bytes (the encoding found from them unless one is given),
// finds the separator and the columns, checks every value by the editor's
// rules and against the longest text its field takes (FieldRules::MaxTextOf),
// takes off the apostrophe an export puts before a formula, and reports
// every problem with its line and column. A file of more rows than a
// catalogue holds is refused here, whatever the mode.
CheckedCsv CheckCsvBytes(QByteArrayView bytes, std::optional<Csv::Encoding> encoding = {});
// The same for a file; errors carry its path, "找不到文件" when it is missing.
CheckedCsv CheckCsvFile(const QString& path, std::optional<Csv::Encoding> encoding = {});

struct ImportSummary
{
    ImportMode mode = ImportMode::Append;
    int added = 0;
    int skippedDuplicates = 0;
    int blankRows = 0;
    int quotesChanged = 0;
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    bool encodingFound = false;
    int firstSlot = 0;      // the slot of the first record added; 0 when none
    int total = 0;          // records in the table afterwards
    bool unchanged = false; // the records are as they were

    // What was done, in a few lines of Chinese, for the window's message and
    // the command line's standard output.
    QString text() const;
};

// Step 2. Puts checked records into the table: Append after the table's own,
// skipping a record whose title, media and disc number equal those of a
// record already there or of an earlier record of the file, unless
// `keepDuplicates`; Replace makes them the whole table and skips nothing.
// Slots 1..RecCount, ids = slots, State::Changes one more. The caller
// refreshes the lists. An import that leaves every record as it was changes
// nothing, State::Changes included. False, with the table untouched and
// `error` saying why, when the checked file has errors or the result would
// pass State::MaxRecords.
bool ApplyImport(State& s, const CheckedCsv& checked, ImportMode mode, bool keepDuplicates,
                 ImportSummary* summary, ImportError* error);

struct ImportRequest
{
    QString csvPath;
    std::optional<Csv::Encoding> encoding; // found from the bytes when empty
    ImportMode mode = ImportMode::Append;
    bool keepDuplicates = false;
    QString catalogueDir; // the folder of "Anime.ini"
    QDate date;           // for the catalogue's header line
};

// The command line's import: refused while a running program holds the
// catalogue; checks the CSV, loads the catalogue, applies, then saves with
// the program's own safe save. Nothing is written unless all is well, nor
// when the records stay as they were; on false `errors` says why.
bool ImportCsvFile(const ImportRequest& request, CatalogueWriter& writer, ImportErrors* errors,
                   ImportSummary* summary = nullptr);
