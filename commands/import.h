#pragma once

#include "command_screens.h"
#include "spreadsheet_csv.h"
#include "spreadsheet_where.h"
#include "state.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class CatalogueWriter;

// Records brought in from a spreadsheet (its CSV or text, or a workbook), in
// two steps that write no file and take no lock, so that the window and the
// command line share them: CheckCsvFile reads (import_read.cpp) and checks a
// file and changes nothing (import_check.cpp); ApplyImport puts the checked
// records into a table in memory (import_apply.cpp). Around them, the command
// line's whole import, ImportCsvFile (import_apply.cpp), and the window's,
// ImportFromFile with its preview (import_preview.h, import_window.cpp). How
// the file itself reads is store's business (spreadsheet_*.h, workbook_*.h).

enum class ImportMode { Append, Replace };

struct ImportError
{
    QString file; // the file the problem is in; empty for bytes with no file
    Where where;  // no row when the problem has no one place
    QString reason;

    // "<file>：第 7 行 C 列（存放位置）：<reason>", as standard error shows it.
    QString text() const;
};

// Every error of a file, the first `maxShown` kept and the rest counted.
struct ImportErrors
{
    static constexpr int MaxShown = 100; // unless told otherwise

    QList<ImportError> shown;   // in file order
    int more = 0;               // beyond those
    int maxShown = MaxShown;    // 0 keeps every one
    QStringList unknownColumns; // names of the columns refused for being unknown, as shown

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
    int row = 0; // its row as the spreadsheet shows it
};

// What a column of the file fills, when it is not a field (Field::Title..
// Field::Waiting) of the records.
namespace ColumnUse {
inline constexpr int Ignore = 0;
inline constexpr int Synopsis = -1; // appended to the synopsis as "name：value"
// The rest of a synopsis longer than a workbook's cell ("简介（续）"): appended
// to it as it stands.
inline constexpr int SynopsisContinued = -2;
} // namespace ColumnUse

// What becomes of a column whose name is none of the fields'.
enum class UnknownColumns {
    Refuse,   // an error each, and nothing is imported
    Ignore,   // left out
    Synopsis, // each value appended to the synopsis as "name：value", a line each
};

// How a file is checked, beyond what it holds.
struct CheckRules
{
    std::optional<Csv::Encoding> encoding; // found from the bytes when empty
    UnknownColumns unknownColumns = UnknownColumns::Refuse;
    int maxErrors = ImportErrors::MaxShown; // listed; 0 for every one
    // When not empty, what each column fills (a field or a ColumnUse), in
    // place of what its name says; unknownColumns then has no say.
    QList<int> columnUses;
    // Keep the rows without errors in `records` even when others have them.
    bool keepGoodRows = false;
};

// A value a reading rule changed ("dvd9" into "DVD-9"), and in how many rows.
struct ValueChange
{
    int field = 0;
    QString from; // as a message shows it
    QString to;
    int rows = 0;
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
    QList<int> fieldOfColumn;                     // Field::Title.. per column, else 0
    QList<int> columnUses;                        // a field or a ColumnUse per column
    bool workbook = false;                        // an .xlsx or .ods, not a text file
    int rowsRead = 0;                             // rows under the header
    int blankRows = 0;                            // rows of empty values only, which hold no record
    int quotesChanged = 0;                        // values whose double quote became an apostrophe
    int rowsAppended = 0;          // rows that added a column's value to the synopsis
    QList<ValueChange> changes;    // the reading rules' changes, most rows first
    QList<int> refusedRows;        // record rows with errors, ascending
    bool wholeFileRefused = false; // an error that no one record row holds

    bool ok() const { return errors.isEmpty(); }
    // Whether the rows without errors could go in without the others.
    bool goodRowsUsable() const { return !wholeFileRefused; }
};

// Step 1. Decodes the bytes (the encoding found from them unless one is given),
// finds the separator and the columns, checks every value by the editor's
// rules and against the longest text its field takes (FieldRules::MaxTextOf),
// takes off the apostrophe an export puts before a formula, and reports
// every problem at its place (Where). A file of more rows than a catalogue
// holds is refused here, whatever the mode.
CheckedCsv CheckCsvBytes(QByteArrayView bytes, const CheckRules& rules);
CheckedCsv CheckCsvBytes(QByteArrayView bytes, std::optional<Csv::Encoding> encoding = {});
// The same for a file; errors carry its path, "找不到文件" when it is missing.
CheckedCsv CheckCsvFile(const QString& path, const CheckRules& rules);
CheckedCsv CheckCsvFile(const QString& path, std::optional<Csv::Encoding> encoding = {});

// A file read into rows, nothing checked yet: what a preview keeps while the
// user changes what the columns fill. A workbook (.xlsx, .ods) is read by its
// first sheet, any other file as a spreadsheet's text (CSV, "Unicode text").
struct ImportSource
{
    QString path; // empty for bytes
    bool workbook = false;
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    bool encodingFound = false;
    QChar separator = u',';
    QList<Csv::Row> rows;            // the header first; at most a catalogue's records and one more
    QList<Csv::ParseError> problems; // the reading's, in file order
    qsizetype dropped = 0;           // problems beyond maxErrors
    ImportErrors failure;            // why nothing could be read, when so

    bool read() const { return failure.isEmpty(); }
};
ImportSource ReadImportBytes(QByteArrayView bytes, const CheckRules& rules);
ImportSource ReadImportFile(const QString& path, const CheckRules& rules);
// Step 1 on what was read; errors carry the source's path.
CheckedCsv CheckImportSource(const ImportSource& source, const CheckRules& rules);

struct ImportSummary
{
    ImportMode mode = ImportMode::Append;
    int added = 0;
    int skippedDuplicates = 0;
    int blankRows = 0;
    int quotesChanged = 0;
    int refusedRows = 0; // rows with errors left out
    Csv::Encoding encoding = Csv::Encoding::Utf8;
    bool encodingFound = false;
    bool workbook = false;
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

// What ApplyImport would put in, with nothing changed.
struct ImportCount
{
    int added = 0;
    int skippedDuplicates = 0;
};
ImportCount CountImport(const State& s, const CheckedCsv& checked, ImportMode mode,
                        bool keepDuplicates);

struct ImportRequest
{
    QString csvPath;
    CheckRules rules;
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

// The window's import into the catalogue in memory. The file "Anime.ini" is
// the save's business, as after any other command.

// The one place an import changes the catalogue in memory: puts the checked
// records in (duplicates skipped when appending) as one undo step named after
// `name` (the file's name), and refreshes the lists with the view
// re-evaluated. False, with nothing changed and no step, as ApplyImport.
bool ImportIntoCatalogue(State& s, const Screens& screen, const CheckedCsv& checked,
                         ImportMode mode, const QString& name, ImportSummary* summary,
                         ImportError* error);

namespace Text {
inline const QString ImportTitle = QStringLiteral("导入碟库");
inline const QString ReplaceTitle = QStringLiteral("替换确认");
// "替换将删除碟库中现有的 12 条记录……"
QString ReplaceQuestion(int removed, const QString& path, int records);
// "“名单.csv”中有 3 处错误，……" and the first errors.
QString ImportErrorsText(const QString& path, const ImportErrors& errors);
// Every error, a line each, without the file's name.
QString ImportErrorsDetail(const ImportErrors& errors);
} // namespace Text
