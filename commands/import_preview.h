#pragma once

#include "import.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the window's import shows before it changes anything: the file's rows
// as they will be stored, what each column fills, what an append and a
// replace would do, and every error. The window's dialog only shows it and
// hands the user's choices back; every rule stays here.
class ImportPreview
{
public:
    // `table` is the catalogue as it is now; it must outlive the preview.
    ImportPreview(const State& table, ImportSource source);

    const State& table() const { return m_table; }
    const ImportSource& source() const { return m_source; }
    const CheckedCsv& checked() const { return m_checked; }

    // The file's columns, as its header row names them.
    int columnCount() const { return int(m_uses.size()); }
    QString header(int column) const;
    // What the column fills: a field (Field::Title..Field::Waiting) or a
    // ColumnUse. Known names and their synonyms preset a field, any other
    // name ColumnUse::Synopsis; a column with no name is left out unless it
    // holds values.
    int use(int column) const { return m_uses.at(column); }
    // Whether the column's name is none of the fields', so that its values
    // would be lost unless the user says where they go.
    bool unknown(int column) const;
    // A field another column fills moves here: that column is left out.
    // Checks the rows again by the new uses.
    void setUse(int column, int use);

    // The rows below the header, each as the sheet numbers it.
    int rowCount() const { return int(m_source.rows.size() - 1); }
    int sheetRow(int row) const { return m_source.rows.at(row + 1).row; }
    // The value as the record will hold it (a synopsis line break as a line
    // break); a left-out column's value as the file has it.
    QString storedText(int row, int column) const;
    // Whether the row holds an error and is left out.
    bool refused(int row) const;
    // The row of the preview a row of the sheet is, or -1.
    int rowOfSheetRow(int sheetRow) const { return m_rowOf.value(sheetRow, -1); }

    // What an import in `mode` would do now.
    struct Outcome
    {
        int added = 0;
        int duplicates = 0; // skipped, appending
        int removed = 0;    // the catalogue's records a replace drops
        bool fits = true;   // within the records a catalogue holds
    };
    Outcome outcome(ImportMode mode) const;
    // Whether anything can go in: no error concerns the whole file and some
    // row is good.
    bool canImport() const;
    // A few lines: rows read, added or skipped either way, changed by the
    // reading rules, refused.
    QString summaryText() const;

    // The value at an error's place, as the file has it.
    QString valueAt(const Where& where) const;
    // Every error as a spreadsheet's CSV (UTF-8 with its byte-order mark):
    // 行, 列, 值, 原因.
    QByteArray errorsCsv() const;

    // The rows that can go in, as a checked file of their own.
    CheckedCsv accepted() const;

private:
    void check();

    const State& m_table;
    ImportSource m_source;
    QList<int> m_uses;
    CheckedCsv m_checked;
    QHash<int, int> m_rowOf;
};

enum class ImportChoice { Append, Replace, Cancel };

// The preview window.
class ImportPreviewScreen
{
public:
    virtual ~ImportPreviewScreen() = default;
    // Shows the preview, lets the user change what the columns fill, and
    // answers how to import, or Cancel.
    virtual ImportChoice choose(ImportPreview& preview) = 0;
};

// The window's import of the file at `path`: read, previewed, and on the
// user's word appended or, asked once more when records would go, replaced,
// as one undo step; then says what it did. A file that cannot be read at all
// is said in one box. True when the import was made.
bool ImportFromFile(State& s, const Screens& screen, ImportPreviewScreen& preview,
                    const QString& path);

namespace Text {
inline const QString ImportPreviewTitle = QStringLiteral("导入预览");
inline const QString UseIgnore = QStringLiteral("忽略");
inline const QString UseSynopsis = QStringLiteral("附加到简介");
inline const QString UseSynopsisContinued = QStringLiteral("接续简介");
// What a column fills, as its choice reads: a field's name or the two above.
QString ColumnUseName(int use);
// "保存错误清单" and the rest of the error file's words.
inline const QString SaveErrorsTitle = QStringLiteral("保存错误清单");
} // namespace Text

// Writes the preview's errors (errorsCsv) to `path` whole, or leaves it as it
// was; never onto the catalogue's own files. On false `why` says why.
bool SaveImportErrors(const ImportPreview& preview, const QString& path, QString* why);
