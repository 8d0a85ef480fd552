// Step 1 of an import: a file's bytes to checked records, or every reason
// they are not.
#include "import.h"

#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "editor.h"
#include "field_rules.h"
#include "open_catalogue.h"
#include "spreadsheet_columns.h"
#include "spreadsheet_values.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <climits>
#include <limits>

namespace {

bool isText(int field)
{
    return field == Field::Title || field == Field::Genre || field == Field::Synopsis ||
           field == Field::DiscNo;
}

bool isBlank(const Csv::Row& row)
{
    for (const Csv::Field& f : row.fields)
        if (!f.text.trimmed().isEmpty())
            return false;
    return true;
}

// Counted as FieldRules counts a text: a character outside the BMP is one.
qsizetype characters(QStringView text)
{
    qsizetype n = 0;
    for (QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

// Counts what the reading rules change, a row once for each change.
class Changes
{
public:
    void add(int field, const QString& from, const QString& to)
    {
        const QString key = QString::number(field) + QChar(0x1F) + from + QChar(0x1F) + to;
        auto it = m_index.constFind(key);
        if (it == m_index.cend()) {
            it = m_index.insert(key, m_changes.size());
            m_changes.append({field, Csv::shownValue(from), to, 0});
        }
        ++m_changes[*it].rows;
    }
    QList<ValueChange> take()
    {
        std::stable_sort(
            m_changes.begin(), m_changes.end(),
            [](const ValueChange& a, const ValueChange& b) { return a.rows > b.rows; });
        return std::move(m_changes);
    }

private:
    QHash<QString, qsizetype> m_index;
    QList<ValueChange> m_changes;
};

// What a message calls a column: its name, or its letter when it has none.
QString columnName(const CheckedCsv& out, qsizetype column)
{
    const QString name = out.columns.value(column).trimmed();
    return name.isEmpty() ? ColumnLetters(int(column + 1)) + QStringLiteral(" 列") : name;
}

void checkRows(const QList<Csv::Row>& rows, CheckedCsv& out, QList<Csv::ParseError>& problems)
{
    const int maxSynopsis = FieldRules::MaxTextOf(Field::Synopsis);
    const qsizetype last = std::min<qsizetype>(rows.size() - 1, State::MaxRecords);
    Changes changes;
    out.records.reserve(last);
    for (qsizetype r = 1; r <= last; ++r) {
        const Csv::Row& row = rows.at(r);
        if (row.broken) {
            out.refusedRows << row.row; // its error is already there
            continue;
        }
        if (isBlank(row)) {
            ++out.blankRows;
            continue;
        }
        ImportRecord rec;
        rec.row = row.row;
        // What the editor stores for an empty box, 0 discs, not waiting.
        for (int field = Field::Title; field <= Field::DiscNo; ++field)
            rec.fields[field] = Cell(QString());
        rec.fields[Field::Discs] = Cell(0);
        rec.fields[Field::Waiting] = Cell(0);
        rec.fields[Field::Spare] = Cell(0);
        bool good = true;
        int quotes = 0;
        QStringList appended; // "name：value" for the synopsis
        QString continued;    // the rest of a synopsis longer than a cell
        for (qsizetype c = 0; c < row.fields.size(); ++c) {
            const Csv::Field& f = row.fields.at(c);
            if (c >= out.columnUses.size()) {
                if (f.text.trimmed().isEmpty())
                    continue; // a trailing separator
                problems.append(
                    {f.where,
                     QStringLiteral("这一行的值比首行的 %1 列多").arg(out.columnUses.size())});
                good = false;
                break;
            }
            const int field = out.columnUses.at(c);
            if (field == ColumnUse::SynopsisContinued) {
                continued += SpreadsheetValues::withCrLf(Csv::unguardedValue(f.text));
                continue;
            }
            if (field == ColumnUse::Synopsis) {
                if (!f.text.trimmed().isEmpty())
                    appended << columnName(out, c) + QStringLiteral("：") +
                                    SpreadsheetValues::withCrLf(Csv::unguardedValue(f.text));
                continue;
            }
            if (field <= 0)
                continue;
            // A formula's guard is not the user's: it neither counts nor stays.
            const QString text = Csv::unguardedValue(f.text);
            const qsizetype length = f.length - (f.text.size() - text.size());
            if (length > FieldRules::MaxTextOf(field)) {
                problems.append({f.where, QStringLiteral("%1有 %2 个字符，最多 %3 个")
                                              .arg(CsvColumns::Chinese().at(field - 1))
                                              .arg(length)
                                              .arg(FieldRules::MaxTextOf(field))});
                good = false;
                continue;
            }
            Cell& cell = rec.fields[field];
            const QString why = SpreadsheetValues::read(field, text, &cell);
            if (!why.isEmpty()) {
                problems.append({f.where, why});
                good = false;
            } else if (isText(field)) {
                if (cell.text().contains(u'"')) {
                    // As the editor stores a text: a double quote becomes an apostrophe.
                    ++quotes;
                    cell = Cell(CheckTxt(cell.text()));
                }
            } else if (!text.trimmed().isEmpty() && cell.text() != text) {
                changes.add(field, text, cell.text());
            }
        }
        if (good && (!appended.isEmpty() || !continued.isEmpty())) {
            // After what the synopsis column holds, its own rest, then a
            // line each.
            QString synopsis = rec.fields[Field::Synopsis].text() + continued;
            for (const QString& line : appended)
                synopsis += (synopsis.isEmpty() ? QString() : QStringLiteral("\r\n")) + line;
            if (const qsizetype length = characters(synopsis); length > maxSynopsis) {
                problems.append({{row.row, 0, {}},
                                 QStringLiteral("简介加上附加到简介的列有 %1 个字符，最多 %2 个")
                                     .arg(length)
                                     .arg(maxSynopsis)});
                good = false;
            } else {
                if (synopsis.contains(u'"'))
                    ++quotes;
                rec.fields[Field::Synopsis] = Cell(CheckTxt(synopsis));
                out.rowsAppended += appended.isEmpty() ? 0 : 1;
            }
        }
        if (good) {
            out.quotesChanged += quotes;
            out.records.append(std::move(rec));
        } else {
            out.refusedRows << row.row;
        }
    }
    out.changes = changes.take();
    if (rows.size() - 1 > State::MaxRecords)
        problems.append(
            {{rows.at(State::MaxRecords + 1).row, 0, {}},
             QStringLiteral("记录太多：碟库最多 %1 条，从这一行起放不下").arg(State::MaxRecords)});
}

// The columns' uses as the user chose them: a field taken twice is a problem
// at the second column.
void checkUses(const Csv::Row& header, const QList<int>& uses, QList<Csv::ParseError>& problems)
{
    for (qsizetype c = 0; c < uses.size(); ++c) {
        const int field = uses.at(c);
        if (field > 0 && uses.first(c).contains(field))
            problems.append(
                {{header.row, int(c + 1), {}},
                 QStringLiteral("两列都填入%1").arg(CsvColumns::Chinese().at(field - 1))});
    }
}

} // namespace

QString ImportError::text() const
{
    const QString place = WhereText(where);
    return (file.isEmpty() ? QString() : file + QStringLiteral("：")) +
           (place.isEmpty() ? QString() : place + QStringLiteral("：")) + reason;
}

void ImportErrors::add(ImportError error)
{
    if (maxShown <= 0 || shown.size() < maxShown)
        shown.append(std::move(error));
    else
        ++more;
}

QString ImportErrors::text() const
{
    QStringList lines;
    for (const ImportError& e : shown)
        lines << e.text();
    if (more > 0)
        lines << QStringLiteral("……另有 %1 处错误未列出").arg(more);
    return lines.join(u'\n');
}

CheckedCsv CheckCsvBytes(QByteArrayView bytes, std::optional<Csv::Encoding> encoding)
{
    CheckRules rules;
    rules.encoding = encoding;
    return CheckCsvBytes(bytes, rules);
}

CheckedCsv CheckCsvBytes(QByteArrayView bytes, const CheckRules& rules)
{
    return CheckImportSource(ReadImportBytes(bytes, rules), rules);
}

CheckedCsv CheckImportSource(const ImportSource& source, const CheckRules& rules)
{
    CheckedCsv out;
    out.errors.maxShown = std::max(rules.maxErrors, 0);
    out.encoding = source.encoding;
    out.encodingFound = source.encodingFound;
    out.separator = source.separator;
    out.workbook = source.workbook;
    if (!source.read()) {
        out.errors = source.failure;
        out.wholeFileRefused = true;
        return out;
    }
    const QList<Csv::Row>& rows = source.rows;
    QList<Csv::ParseError> problems = source.problems;
    if (rows.isEmpty()) {
        out.errors.add({source.path,
                        {},
                        source.workbook ? QStringLiteral("第一张工作表是空的，没有列名所在的首行")
                                        : QStringLiteral("文件是空的，没有列名所在的首行")});
        out.wholeFileRefused = true;
        return out;
    }
    out.rowsRead = int(rows.size() - 1);
    // With no header to go by, the values would only repeat that.
    if (!rows.first().broken) {
        if (rules.columnUses.isEmpty()) {
            const CsvColumns::Header header = CsvColumns::readHeader(
                rows, &problems, rules.unknownColumns != UnknownColumns::Refuse);
            out.columns = header.names;
            out.fieldOfColumn = header.fields;
            for (qsizetype c = 0; c < out.columns.size(); ++c) {
                const bool named = !out.columns.at(c).trimmed().isEmpty();
                int use = out.fieldOfColumn.at(c);
                if (use == 0 && CsvColumns::continuedField(out.columns.at(c)) == Field::Synopsis)
                    use = ColumnUse::SynopsisContinued;
                if (use == 0 && named && rules.unknownColumns == UnknownColumns::Synopsis)
                    use = ColumnUse::Synopsis;
                if (use == 0 && named && rules.unknownColumns == UnknownColumns::Refuse)
                    out.errors.unknownColumns << Csv::shownValue(out.columns.at(c).trimmed());
                out.columnUses << use;
            }
        } else {
            for (const Csv::Field& f : rows.first().fields) {
                out.columns << f.text;
                out.fieldOfColumn << CsvColumns::fieldOf(f.text);
            }
            out.columnUses = rules.columnUses;
            // A column the user did not get to choose for is left out.
            out.columnUses.resize(out.columns.size(), ColumnUse::Ignore);
            checkUses(rows.first(), out.columnUses, problems);
        }
        checkRows(rows, out, problems);
    }
    // Below the header, a place names its column as well.
    const Csv::Row& headerRow = rows.first();
    for (Csv::ParseError& e : problems) {
        const int c = e.where.column - 1;
        if (!headerRow.broken && e.where.row > headerRow.row && c >= 0 &&
            c < headerRow.fields.size())
            e.where.header = Csv::shownValue(headerRow.fields.at(c).text.trimmed());
    }
    // The reader's errors, the header's and the values' in the file's order.
    // The reader keeps its first maxShown, so the first maxShown of all are
    // among these.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Csv::ParseError& a, const Csv::ParseError& b) {
                         // What concerns a whole line follows its values.
                         const auto key = [](Where w) {
                             return std::pair(w.row, w.column == 0 ? INT_MAX : w.column);
                         };
                         return key(a.where) < key(b.where);
                     });
    std::sort(out.refusedRows.begin(), out.refusedRows.end());
    for (Csv::ParseError& e : problems) {
        if (!std::binary_search(out.refusedRows.cbegin(), out.refusedRows.cend(), e.where.row))
            out.wholeFileRefused = true;
        out.errors.add({source.path, e.where, std::move(e.reason)});
    }
    out.errors.more += int(source.dropped);
    if (source.dropped > 0)
        out.wholeFileRefused = true; // the rows of those are not known
    if (!out.ok() && !rules.keepGoodRows)
        out.records.clear();
    return out;
}

CheckedCsv CheckCsvFile(const QString& path, std::optional<Csv::Encoding> encoding)
{
    CheckRules rules;
    rules.encoding = encoding;
    return CheckCsvFile(path, rules);
}

CheckedCsv CheckCsvFile(const QString& path, const CheckRules& rules)
{
    return CheckImportSource(ReadImportFile(path, rules), rules);
}
