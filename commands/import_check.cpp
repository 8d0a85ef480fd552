// Step 1 of an import: a file's bytes to checked records, or every reason
// they are not.
#include "import.h"

#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "spreadsheet_columns.h"
#include "editor.h"
#include "field_rules.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

namespace {

bool hasLineBreak(const QString& t)
{
    return t.contains(u'\r') || t.contains(u'\n');
}

// The record keeps its line breaks as CR LF, whatever the spreadsheet wrote.
QString withCrLf(const QString& t)
{
    if (!hasLineBreak(t))
        return t;
    QString out;
    out.reserve(t.size() + 8);
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'\r' || c == u'\n') {
            out += QLatin1String("\r\n");
            if (c == u'\r' && i + 1 < t.size() && t.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString choices(const QStringList& values)
{
    return QStringLiteral("“") + values.join(QStringLiteral("”、“")) + QStringLiteral("”或空");
}

QString nameOf(int field)
{
    return CsvColumns::Chinese().at(field - 1);
}

// What a user wrote, short enough for a message and safe on a terminal.
QString shown(const QString& text)
{
    return Csv::shownValue(text);
}

// A whole number 0..max in plain digits, a zero fraction allowed ("3.0", as
// spreadsheets write a number); empty reads as 0, as the editor's empty
// record holds.
bool wholeNumber(const QString& text, int max, int* out)
{
    QStringView t = QStringView(text).trimmed();
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0) {
        for (QChar c : t.sliced(dot + 1))
            if (c != u'0')
                return false;
        t = t.first(dot);
    }
    if (t.isEmpty() || t.size() > 3)
        return false;
    int v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v > max)
        return false;
    *out = v;
    return true;
}

class RowChecker
{
public:
    explicit RowChecker(CheckedCsv& out) : m_out(out) {}

    // One value into its field, or the reason it does not fit.
    QString value(int field, const QString& text, Cell* cell)
    {
        switch (field) {
        case Field::Title:
        case Field::Genre:
        case Field::DiscNo:
            if (hasLineBreak(text))
                return QStringLiteral("%1不能换行").arg(nameOf(field));
            *cell = Cell(editorText(text));
            return QString();
        case Field::Synopsis:
            *cell = Cell(withCrLf(editorText(text)));
            return QString();
        case Field::Media:
        case Field::Location: {
            const QStringList& allowed =
                field == Field::Media ? FieldRules::Media() : FieldRules::Locations();
            const QString v = FieldRules::LooseMatch(allowed, text);
            if (v.isEmpty() && !text.trimmed().isEmpty())
                return QStringLiteral("%1“%2”不是可选的值，应为%3（不分大小写）")
                    .arg(nameOf(field), shown(text), choices(allowed));
            *cell = Cell(v);
            return QString();
        }
        case Field::Rating:
            if (!text.isEmpty() && !FieldRules::Ratings().contains(text))
                return QStringLiteral("等级“%1”%2，应为%3")
                    .arg(shown(text),
                         FieldRules::Ratings().contains(text.trimmed())
                             ? QStringLiteral("前后有空格")
                             : QStringLiteral("不是可选的值"),
                         choices(FieldRules::Ratings()));
            *cell = Cell(text);
            return QString();
        case Field::Discs: {
            int v = 0;
            if (!wholeNumber(text, FieldRules::MaxDiscs, &v))
                return QStringLiteral("碟数“%1”应为 0 到 %2 的整数")
                    .arg(shown(text), QString::number(FieldRules::MaxDiscs));
            *cell = Cell(v);
            return QString();
        }
        case Field::Waiting: {
            int v = 0;
            if (!wholeNumber(text, 1, &v))
                return QStringLiteral("等待“%1”应为 1（在等待区）、0 或空").arg(shown(text));
            *cell = Cell(v);
            return QString();
        }
        }
        return QString();
    }

private:
    // As the editor stores a text: a double quote becomes an apostrophe.
    QString editorText(const QString& text)
    {
        if (!text.contains(u'"'))
            return text;
        ++m_out.quotesChanged;
        return CheckTxt(text);
    }

    CheckedCsv& m_out;
};

bool isBlank(const Csv::Row& row)
{
    for (const Csv::Field& f : row.fields)
        if (!f.text.trimmed().isEmpty())
            return false;
    return true;
}

// Which field each column fills; 0 for one left out. Every problem of the
// header goes to `problems`.
void mapHeader(const Csv::Row& header, const QList<Csv::Row>& rows, CheckedCsv& out,
               QList<ImportError>& problems)
{
    bool unknown = false, any = false;
    for (qsizetype c = 0; c < header.fields.size(); ++c) {
        const Csv::Field& f = header.fields.at(c);
        const QString name = f.text.trimmed();
        out.columns << f.text;
        const int field = CsvColumns::fieldOf(name);
        out.fieldOfColumn << field;
        if (field != 0 && out.fieldOfColumn.count(field) > 1) {
            problems.append(
                {QString(), f.line, f.column,
                 QStringLiteral("列“%1”与前面的列是同一项（%2）").arg(shown(name), nameOf(field))});
        } else if (field != 0) {
            any = true;
        } else if (!name.isEmpty()) {
            unknown = true;
            problems.append(
                {QString(), f.line, f.column, QStringLiteral("不认得的列名“%1”").arg(shown(name))});
        } else {
            // A column with no name is what a spreadsheet leaves of a column
            // it once had: harmless while it holds nothing.
            for (qsizetype r = 1; r < rows.size(); ++r) {
                const Csv::Row& row = rows.at(r);
                if (c < row.fields.size() && !row.fields.at(c).text.trimmed().isEmpty()) {
                    const Csv::Field& v = row.fields.at(c);
                    problems.append(
                        {QString(), v.line, v.column,
                         QStringLiteral("这一列首行没有列名，却有值“%1”").arg(shown(v.text))});
                    break;
                }
            }
        }
    }
    if (unknown || !any)
        problems.append({QString(), header.line, 0,
                         (any ? QString() : QStringLiteral("首行没有认得的列名。")) +
                             QStringLiteral("可用的列名：") + CsvColumns::acceptedText()});
}

void checkRows(const QList<Csv::Row>& rows, CheckedCsv& out, QList<ImportError>& problems)
{
    RowChecker check(out);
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
        rec.line = row.line;
        // What the editor stores for an empty box, 0 discs, not waiting.
        for (int field = Field::Title; field <= Field::DiscNo; ++field)
            rec.fields[field] = Cell(QString());
        rec.fields[Field::Discs] = Cell(0);
        rec.fields[Field::Waiting] = Cell(0);
        rec.fields[Field::Spare] = Cell(0);
        bool good = true;
        for (qsizetype c = 0; c < row.fields.size(); ++c) {
            const Csv::Field& f = row.fields.at(c);
            if (c >= out.fieldOfColumn.size()) {
                if (f.text.trimmed().isEmpty())
                    continue; // a trailing separator
                problems.append(
                    {QString(), f.line, f.column,
                     QStringLiteral("这一行的值比首行的 %1 列多").arg(out.fieldOfColumn.size())});
                good = false;
                break;
            }
            const int field = out.fieldOfColumn.at(c);
            if (field == 0)
                continue;
            // A formula's guard is not the user's: it neither counts nor stays.
            const QString text = Csv::unguardedValue(f.text);
            const qsizetype length = f.length - (f.text.size() - text.size());
            if (length > FieldRules::MaxTextOf(field)) {
                problems.append({QString(), f.line, f.column,
                                 QStringLiteral("%1有 %2 个字符，最多 %3 个")
                                     .arg(nameOf(field))
                                     .arg(length)
                                     .arg(FieldRules::MaxTextOf(field))});
                good = false;
                continue;
            }
            const QString why = check.value(field, text, &rec.fields[field]);
            if (!why.isEmpty()) {
                problems.append({QString(), f.line, f.column, why});
                good = false;
            }
        }
        if (good)
            out.records.append(std::move(rec));
    }
    if (rows.size() - 1 > State::MaxRecords)
        problems.append(
            {QString(), rows.at(State::MaxRecords + 1).line, 0,
             QStringLiteral("记录太多：碟库最多 %1 条，从这一行起放不下").arg(State::MaxRecords)});
}

} // namespace

QString ImportError::text() const
{
    QString where;
    if (line > 0)
        where = column > 0 ? QStringLiteral("第 %1 行第 %2 列：").arg(line).arg(column)
                           : QStringLiteral("第 %1 行：").arg(line);
    return (file.isEmpty() ? QString() : file + QStringLiteral("：")) + where + reason;
}

void ImportErrors::add(ImportError error)
{
    if (shown.size() < MaxShown)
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
    CheckedCsv out;
    out.encodingFound = !encoding;
    QList<Csv::Row> rows;
    QList<ImportError> problems;
    qsizetype dropped = 0;
    {
        QString text;
        Csv::ParseError error;
        const bool decoded = encoding ? Csv::decode(bytes, out.encoding = *encoding, &text, &error)
                                      : Csv::decodeFound(bytes, &out.encoding, &text, &error);
        if (!decoded) {
            out.errors.add({QString(), error.line, error.column, error.reason});
            return out;
        }
        out.separator = Csv::detectSeparator(text);
        QList<Csv::ParseError> errors;
        // The header, the most records a catalogue holds, and one more to
        // tell that there are too many.
        Csv::split(text, out.separator, &rows, &errors, State::MaxRecords + 2,
                   ImportErrors::MaxShown, &dropped);
        for (const Csv::ParseError& e : errors)
            problems.append({QString(), e.line, e.column, e.reason});
    }
    if (rows.isEmpty()) {
        out.errors.add({QString(), 0, 0, QStringLiteral("文件是空的，没有列名所在的首行")});
        return out;
    }
    out.rowsRead = int(rows.size() - 1);
    // With no header to go by, the values would only repeat that.
    if (!rows.first().broken) {
        mapHeader(rows.first(), rows, out, problems);
        checkRows(rows, out, problems);
    }
    // The reader's errors, the header's and the values' in the file's order.
    // The reader keeps its first MaxShown, so the first MaxShown of all are
    // among these.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const ImportError& a, const ImportError& b) {
                         // What concerns a whole line follows its values.
                         const auto key = [](const ImportError& e) {
                             return std::pair(e.line, e.column == 0 ? INT_MAX : e.column);
                         };
                         return key(a) < key(b);
                     });
    for (ImportError& e : problems)
        out.errors.add(std::move(e));
    out.errors.more += int(dropped);
    if (!out.ok())
        out.records.clear();
    return out;
}

CheckedCsv CheckCsvFile(const QString& path, std::optional<Csv::Encoding> encoding)
{
    CheckedCsv out;
    QByteArray bytes;
    if (!QFileInfo::exists(path)) {
        out.errors.add({path, 0, 0, QStringLiteral("找不到文件")});
        return out;
    }
    if (!ReadCatalogueBytes(path, &bytes)) {
        out.errors.add({path, 0, 0,
                        QStringLiteral("无法读取（不是普通文件、没有读权限或超过 %1 MB）")
                            .arg(Catalogue::MaxFileSize / (1024 * 1024))});
        return out;
    }
    out = CheckCsvBytes(bytes, encoding);
    for (ImportError& e : out.errors.shown)
        e.file = path;
    return out;
}
