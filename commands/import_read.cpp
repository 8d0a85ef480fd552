// An import's file read into rows: a spreadsheet's text or a workbook's
// first sheet, numbered alike, before anything is checked.
#include "import.h"

#include "open_catalogue.h"
#include "workbook_reader.h"

#include <algorithm>
#include <limits>

namespace {

// The header, the most records a catalogue holds, and one more to tell that
// there are too many.
constexpr qsizetype RowsKept = State::MaxRecords + 2;

qsizetype characters(QStringView text)
{
    qsizetype n = 0;
    for (QChar c : text)
        n += c.isLowSurrogate() ? 0 : 1;
    return n;
}

void readText(QByteArrayView bytes, const CheckRules& rules, ImportSource& out)
{
    QString text;
    Csv::ParseError error;
    out.encodingFound = !rules.encoding;
    const bool decoded = rules.encoding
                             ? Csv::decode(bytes, out.encoding = *rules.encoding, &text, &error)
                             : Csv::decodeFound(bytes, &out.encoding, &text, &error);
    if (!decoded) {
        out.failure.add({QString(), error.where, error.reason});
        return;
    }
    out.separator = Csv::detectSeparator(text);
    const qsizetype maxErrors =
        rules.maxErrors > 0 ? rules.maxErrors : std::numeric_limits<qsizetype>::max();
    Csv::split(text, out.separator, &out.rows, &out.problems, RowsKept, maxErrors, &out.dropped);
}

// A sheet's rows as a text file's would be: a row with no cell holds no Row,
// though it keeps its number, as an empty line does.
void readSheet(const Workbook::Sheet& sheet, ImportSource& out)
{
    for (qsizetype r = 0; r < sheet.rows.size() && out.rows.size() < RowsKept; ++r) {
        const QStringList& cells = sheet.rows.at(r);
        if (cells.isEmpty())
            continue;
        Csv::Row row;
        row.row = int(r + 1);
        row.fields.reserve(cells.size());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString& text = cells.at(c);
            row.fields.append(
                {text.size() > Csv::MaxValueUnits ? text.first(Csv::MaxValueUnits) : text,
                 {row.row, int(c + 1), {}},
                 characters(text)});
        }
        out.rows.append(std::move(row));
    }
}

} // namespace

ImportSource ReadImportBytes(QByteArrayView bytes, const CheckRules& rules)
{
    ImportSource out;
    out.failure.maxShown = std::max(rules.maxErrors, 0);
    if (!Workbook::looksLikeWorkbook(bytes.first(std::min<qsizetype>(bytes.size(), 8)))) {
        readText(bytes, rules, out);
        return out;
    }
    out.workbook = true;
    Workbook::Sheet sheet;
    QString why;
    if (!Workbook::readBytes(bytes.toByteArray(), &sheet, &why)) {
        out.failure.add({QString(), {}, why});
        return out;
    }
    readSheet(sheet, out);
    return out;
}

ImportSource ReadImportFile(const QString& path, const CheckRules& rules)
{
    QByteArray bytes;
    ImportSource out;
    if (const QString why = ReadWholeFile(path, &bytes); !why.isEmpty()) {
        out.failure.add({path, {}, why});
    } else {
        out = ReadImportBytes(bytes, rules);
        for (ImportError& e : out.failure.shown)
            e.file = path;
    }
    out.path = path;
    return out;
}
