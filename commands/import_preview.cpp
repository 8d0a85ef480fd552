/*
 * Builds what the import preview shows and hands on. The constructor reads the first row of the
 * source as column names, presets each column's use, and maps sheet row numbers to preview rows.
 * It then checks the whole source into m_checked. setUse changes a use and checks again, so
 * m_checked follows m_uses after every change. The other methods read only m_source, m_uses and
 * m_checked: storedText and refused for cells and rows, outcome and summaryText for counts,
 * errorsCsv for the error list, and accepted for the records handed to the import.
 */
#include "import_preview.h"

#include "catalogue_file.h"
#include "editor.h"
#include "export_catalogue.h"
#include "spreadsheet_columns.h"
#include "spreadsheet_values.h"

namespace {

// The reading rules' changes listed one by one; the rest only counted.
constexpr int ChangesListed = 8;

// These fields' values pass through CheckTxt in storedText; the others are shown as the reader
// returns them.
bool isText(int field)
{
    return field == Field::Title || field == Field::Genre || field == Field::Synopsis ||
           field == Field::DiscNo;
}

bool holdsValues(const QList<Csv::Row>& rows, qsizetype column)
{
    // Starts at 1 to skip the header row. A row too short to reach the column counts as empty
    // there, and so does a value that is only whitespace.
    for (qsizetype r = 1; r < rows.size(); ++r)
        if (column < rows.at(r).fields.size() &&
            !rows.at(r).fields.at(column).text.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

QString Text::ColumnUseName(int use)
{
    if (use == ColumnUse::Synopsis)
        return UseSynopsis;
    if (use == ColumnUse::SynopsisContinued)
        return UseSynopsisContinued;
    // Positive uses up to CsvColumns::Count are field numbers counted from 1, hence the minus one
    // into the list of names. Any other use, including 0 and values past Count, reads as the
    // ignore choice.
    if (use > 0 && use <= CsvColumns::Count)
        return CsvColumns::Chinese().at(use - 1);
    return UseIgnore;
}

ImportPreview::ImportPreview(const State& table, ImportSource source)
    : m_table(table), m_source(std::move(source))
{
    // An empty source has no header, so it gets no columns and no row map, though it is still
    // checked.
    if (!m_source.rows.isEmpty()) {
        const Csv::Row& header = m_source.rows.first();
        for (qsizetype c = 0; c < header.fields.size(); ++c) {
            const QString name = header.fields.at(c).text.trimmed();
            // fieldOf gives 0 for a name no field knows; only then is the name tried as a
            // continued synopsis.
            int use = CsvColumns::fieldOf(name);
            if (use == 0 && CsvColumns::continuedField(name) == Field::Synopsis)
                use = ColumnUse::SynopsisContinued;
            // A later column naming a field an earlier column already took is ignored, so two
            // columns both named for the title give that field to the first only. A named column
            // no field knows, or an unnamed one with values, goes to the synopsis; an unnamed
            // empty column keeps use 0.
            if (use > 0 && m_uses.contains(use))
                use = ColumnUse::Ignore; // the first column of a field has it
            else if (use == 0 && (!name.isEmpty() || holdsValues(m_source.rows, c)))
                use = ColumnUse::Synopsis;
            m_uses << use;
        }
        // Preview row r-1 is file row r, because row 0 is the header; the key is the row's own
        // sheet number.
        for (qsizetype r = 1; r < m_source.rows.size(); ++r)
            m_rowOf.insert(m_source.rows.at(r).row, int(r - 1));
    }
    // Even an empty source is checked, so canImport and summaryText have a result from the start.
    check();
}

void ImportPreview::check()
{
    CheckRules rules;
    // No cap on errors, as in ImportFromFile, where the preview lists every one; the uses come
    // from m_uses, not from the header.
    rules.maxErrors = 0;
    rules.columnUses = m_uses;
    rules.keepGoodRows = true;
    m_checked = CheckImportSource(m_source, rules);
}

QString ImportPreview::header(int column) const
{
    // The raw header text, not trimmed as in the constructor; needs a non-empty source and a
    // column below columnCount.
    return m_source.rows.first().fields.at(column).text;
}

bool ImportPreview::unknown(int column) const
{
    // Goes by the header name only, not by the current use, so the column stays unknown after the
    // user assigns it.
    return CsvColumns::fieldOf(header(column)) == 0 &&
           CsvColumns::continuedField(header(column)) == 0;
}

void ImportPreview::setUse(int column, int use)
{
    if (m_uses.at(column) == use)
        return;
    // Giving a field to this column takes it from whichever column had it, keeping each field on
    // one column; uses of 0 or below can be shared.
    if (use > 0)
        for (int& other : m_uses)
            if (other == use)
                other = ColumnUse::Ignore;
    m_uses[column] = use;
    // The whole source is checked again, since moving a field can change any row's errors and
    // rewritten values.
    check();
}

QString ImportPreview::storedText(int row, int column) const
{
    // Preview rows count from 0 below the header, so file row is row+1; a row too short for the
    // column shows nothing.
    const Csv::Row& r = m_source.rows.at(row + 1);
    if (column >= r.fields.size())
        return QString();
    const QString text = Csv::unguardedValue(r.fields.at(column).text);
    const int field = m_uses.at(column);
    if (field <= 0)
        return text;
    Cell cell;
    // A value the field cannot read, so that read gives a reason, is shown as the file has it.
    if (!SpreadsheetValues::read(field, text, &cell).isEmpty())
        return text;
    if (field == Field::Discs && text.trimmed().isEmpty())
        return QString(); // an empty box, however the record keeps it
    return isText(field) ? CheckTxt(cell.text()) : cell.text();
}

bool ImportPreview::refused(int row) const
{
    // Compares sheet numbers, not preview rows, and relies on refusedRows being sorted.
    return std::binary_search(m_checked.refusedRows.cbegin(), m_checked.refusedRows.cend(),
                              sheetRow(row));
}

ImportPreview::Outcome ImportPreview::outcome(ImportMode mode) const
{
    Outcome out;
    // The counts are for the checked rows against the catalogue as it is now.
    const ImportCount count = CountImport(m_table, m_checked, mode, false);
    out.added = count.added;
    out.duplicates = count.skippedDuplicates;
    out.removed = mode == ImportMode::Replace ? m_table.RecCount : 0;
    // Appending 20 records to 990 fits only if MaxRecords is at least 1010, while replacing with
    // the same file needs only 20, since a replace removes every current record.
    out.fits = (mode == ImportMode::Append ? m_table.RecCount : 0) + out.added <= State::MaxRecords;
    return out;
}

bool ImportPreview::canImport() const
{
    return !m_checked.wholeFileRefused && !m_checked.records.isEmpty();
}

QString ImportPreview::summaryText() const
{
    QStringList lines;
    const CheckedCsv& c = m_checked;
    lines << QStringLiteral("读到 %1 行记录（首行是列名）").arg(c.rowsRead - c.blankRows);
    if (canImport()) {
        const Outcome append = outcome(ImportMode::Append);
        const Outcome replace = outcome(ImportMode::Replace);
        lines << QStringLiteral("追加：新增 %1 条，跳过重复 %2 条%3")
                     .arg(append.added)
                     .arg(append.duplicates)
                     .arg(
                         append.fits
                             ? QString()
                             : QStringLiteral("（碟库最多 %1 条，放不下）").arg(State::MaxRecords));
        lines << QStringLiteral("替换：碟库将是这 %1 条，现有的 %2 条删除")
                     .arg(replace.added)
                     .arg(replace.removed);
    }
    // At most ChangesListed changes are listed one by one; v.field counts from 1, as in
    // ColumnUseName.
    for (qsizetype i = 0; i < c.changes.size() && i < ChangesListed; ++i) {
        const ValueChange& v = c.changes.at(i);
        lines << QStringLiteral("%1 %2 → %3：%4 行")
                     .arg(CsvColumns::Chinese().at(v.field - 1), v.from, v.to)
                     .arg(v.rows);
    }
    // The rest are only summed: with 11 changes, 8 are listed and the last 3 are given as 3 kinds
    // with their rows added up.
    if (c.changes.size() > ChangesListed) {
        int rows = 0;
        for (qsizetype i = ChangesListed; i < c.changes.size(); ++i)
            rows += c.changes.at(i).rows;
        lines << QStringLiteral("另有 %1 种值按同样的规则改写：%2 行")
                     .arg(c.changes.size() - ChangesListed)
                     .arg(rows);
    }
    if (c.quotesChanged > 0)
        lines << QStringLiteral("双引号改成单引号：%1 个值").arg(c.quotesChanged);
    if (c.rowsAppended > 0)
        lines << QStringLiteral("附加到简介：%1 行").arg(c.rowsAppended);
    if (c.blankRows > 0)
        lines << QStringLiteral("空行：%1 行，跳过").arg(c.blankRows);
    if (!c.refusedRows.isEmpty())
        lines << QStringLiteral("有错误、不导入：%1 行").arg(c.refusedRows.size());
    if (c.wholeFileRefused)
        lines << QStringLiteral("文件有 %1 处错误，改正之前不能导入").arg(c.errors.count());
    return lines.join(u'\n');
}

QString ImportPreview::valueAt(const Where& where) const
{
    // The file row is found by sheet number: a data row through m_rowOf, else the header if its
    // number matches, else none.
    const int row = rowOfSheetRow(where.row);
    const QList<Csv::Row>& rows = m_source.rows;
    const Csv::Row* r = row >= 0                                           ? &rows.at(row + 1)
                        : !rows.isEmpty() && rows.first().row == where.row ? &rows.first()
                                                                           : nullptr;
    // where.column counts from 1, so column 1 is field 0; column 0, as for an error with no
    // column, or one past the row's end gives an empty value.
    if (!r || where.column < 1 || where.column > r->fields.size())
        return QString();
    return r->fields.at(where.column - 1).text;
}

QByteArray ImportPreview::errorsCsv() const
{
    QString out;
    Csv::appendRow(out, {QStringLiteral("行"), QStringLiteral("列"), QStringLiteral("值"),
                         QStringLiteral("原因")});
    for (const ImportError& e : m_checked.errors.shown) {
        const Where& w = e.where;
        QString column;
        // Columns are written as spreadsheet letters with the header name in brackets when there
        // is one; a row of 0 is left blank.
        if (w.column > 0)
            column = ColumnLetters(w.column) +
                     (w.header.isEmpty() ? QString() : QStringLiteral("（%1）").arg(w.header));
        Csv::appendRow(out, {w.row > 0 ? QString::number(w.row) : QString(), column,
                             Csv::guardedValue(valueAt(w)), Csv::guardedValue(e.reason)});
    }
    return Csv::encode(out, Csv::Encoding::Utf8);
}

CheckedCsv ImportPreview::accepted() const
{
    // Clears the errors, so the copy carries the records and counts without the error list.
    CheckedCsv out = m_checked;
    out.errors = ImportErrors();
    return out;
}

bool SaveImportErrors(const ImportPreview& preview, const QString& path, QString* why)
{
    // The path is first put to ExportRefusal with the catalogue's path in the table's data folder;
    // any refusal is passed back through why before anything is written.
    if (const QString refusal = ExportRefusal(path, CataloguePath(preview.table().DataDir));
        !refusal.isEmpty()) {
        *why = refusal;
        return false;
    }
    return WriteWholeFile(path, preview.errorsCsv(), why);
}
