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

// A column whose values go to the synopsis: one with a name that is none
// of the fields'.
bool isAppended(const CheckedCsv& out, qsizetype column)
{
    return out.fieldOfColumn.at(column) == 0 && !out.columns.at(column).trimmed().isEmpty();
}

// Counted as FieldRules counts a text: a character outside the BMP is one.
qsizetype characters(QStringView text)
{
    qsizetype n = 0;
    for (QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

void checkRows(const QList<Csv::Row>& rows, CheckedCsv& out, QList<Csv::ParseError>& problems,
               UnknownColumns unknown)
{
    const int maxSynopsis = FieldRules::MaxTextOf(Field::Synopsis);
    const qsizetype last = std::min<qsizetype>(rows.size() - 1, State::MaxRecords);
    out.records.reserve(last);
    for (qsizetype r = 1; r <= last; ++r) {
        const Csv::Row& row = rows.at(r);
        if (row.broken)
            continue; // its error is already there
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
        QStringList appended; // "name：value" for the synopsis
        for (qsizetype c = 0; c < row.fields.size(); ++c) {
            const Csv::Field& f = row.fields.at(c);
            if (c >= out.fieldOfColumn.size()) {
                if (f.text.trimmed().isEmpty())
                    continue; // a trailing separator
                problems.append(
                    {f.where,
                     QStringLiteral("这一行的值比首行的 %1 列多").arg(out.fieldOfColumn.size())});
                good = false;
                break;
            }
            const int field = out.fieldOfColumn.at(c);
            if (field == 0) {
                if (unknown == UnknownColumns::Synopsis && isAppended(out, c) &&
                    !f.text.trimmed().isEmpty())
                    appended << out.columns.at(c).trimmed() + QStringLiteral("：") +
                                    SpreadsheetValues::withCrLf(Csv::unguardedValue(f.text));
                continue;
            }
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
            } else if (isText(field) && cell.text().contains(u'"')) {
                // As the editor stores a text: a double quote becomes an apostrophe.
                ++out.quotesChanged;
                cell = Cell(CheckTxt(cell.text()));
            }
        }
        if (good && !appended.isEmpty()) {
            // After what the synopsis column holds, a line each.
            QString synopsis = rec.fields[Field::Synopsis].text();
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
                    ++out.quotesChanged;
                rec.fields[Field::Synopsis] = Cell(CheckTxt(synopsis));
            }
        }
        if (good)
            out.records.append(std::move(rec));
    }
    if (rows.size() - 1 > State::MaxRecords)
        problems.append(
            {{rows.at(State::MaxRecords + 1).row, 0, {}},
             QStringLiteral("记录太多：碟库最多 %1 条，从这一行起放不下").arg(State::MaxRecords)});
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
    const std::optional<Csv::Encoding>& encoding = rules.encoding;
    CheckedCsv out;
    out.errors.maxShown = std::max(rules.maxErrors, 0);
    out.encodingFound = !encoding;
    QList<Csv::Row> rows;
    QList<Csv::ParseError> problems;
    qsizetype dropped = 0;
    {
        QString text;
        Csv::ParseError error;
        const bool decoded = encoding ? Csv::decode(bytes, out.encoding = *encoding, &text, &error)
                                      : Csv::decodeFound(bytes, &out.encoding, &text, &error);
        if (!decoded) {
            out.errors.add({QString(), error.where, error.reason});
            return out;
        }
        out.separator = Csv::detectSeparator(text);
        QList<Csv::ParseError> errors;
        // The header, the most records a catalogue holds, and one more to
        // tell that there are too many.
        Csv::split(text, out.separator, &rows, &errors, State::MaxRecords + 2,
                   out.errors.maxShown > 0 ? out.errors.maxShown
                                           : std::numeric_limits<qsizetype>::max(),
                   &dropped);
        problems = std::move(errors);
    }
    if (rows.isEmpty()) {
        out.errors.add({QString(), {}, QStringLiteral("文件是空的，没有列名所在的首行")});
        return out;
    }
    out.rowsRead = int(rows.size() - 1);
    // With no header to go by, the values would only repeat that.
    if (!rows.first().broken) {
        const CsvColumns::Header header =
            CsvColumns::readHeader(rows, &problems, rules.unknownColumns != UnknownColumns::Refuse);
        out.columns = header.names;
        out.fieldOfColumn = header.fields;
        if (rules.unknownColumns == UnknownColumns::Refuse)
            for (qsizetype c = 0; c < out.columns.size(); ++c)
                if (isAppended(out, c))
                    out.errors.unknownColumns << Csv::shownValue(out.columns.at(c).trimmed());
        checkRows(rows, out, problems, rules.unknownColumns);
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
    for (Csv::ParseError& e : problems)
        out.errors.add({QString(), e.where, std::move(e.reason)});
    out.errors.more += int(dropped);
    if (!out.ok())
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
    CheckedCsv out;
    QByteArray bytes;
    if (const QString why = ReadWholeFile(path, &bytes); !why.isEmpty()) {
        out.errors.add({path, {}, why});
        return out;
    }
    out = CheckCsvBytes(bytes, rules);
    for (ImportError& e : out.errors.shown)
        e.file = path;
    return out;
}
