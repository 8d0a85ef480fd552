/*
 * Imports the rows of a CSV file into the catalogue table, either appending them to the records
 * already saved or replacing those records. ImportCsvFile takes the catalogue lock, reads and
 * parses the CSV, and loads the existing catalogue when appending. It then lets ImportCsvRows fill
 * the table and saves the result through the writer. ImportCsvRows maps Chinese or English header
 * names to fields and checks every value against the field rules. It changes the State only after
 * every row has passed, so a failure at any row leaves the table untouched.
 */
#include "csv_import.h"

#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "editor.h"
#include "field_rules.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <memory>

namespace {

// Nine importable fields, in the order Field::Title + c gives; fieldValue reads the names at field
// - 1, so these arrays must keep that order. Id and Spare are never read from the file.
constexpr int Columns = 9;

// Column names as the export writes them and the English keys, field 1..9.
const char* const ChineseNames[Columns] = {"片名", "载体", "碟数", "类型", "等级",
                                           "位置", "简介", "碟号", "等待"};
const char* const EnglishKeys[Columns] = {"title",    "media",    "discs",      "genre",  "rating",
                                          "location", "synopsis", "discNumber", "waiting"};

using Record = std::array<Cell, State::Fields>;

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
    // A lone CR, a lone LF and a CR LF pair each become one CR LF: "a\rb\nc\r\nd" gives
    // "a\r\nb\r\nc\r\nd".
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

// For the values A and B this gives “A”、“B”或空.
QString choices(const QStringList& values)
{
    return QStringLiteral("“") + values.join(QStringLiteral("”、“")) + QStringLiteral("”或空");
}

// A whole number 0..max written in plain digits; empty reads as 0, as the
// editor's empty record holds.
bool wholeNumber(const QString& text, int max, int* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    // More than three characters is refused before any digit is read, which bounds v at 999. "007"
    // reads as 7 and " 12 " as 12 after trimming, while a sign or an inner space is refused.
    if (t.size() > 3)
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

// One value into its field, or the reason it does not fit.
QString fieldValue(int field, const QString& text, Cell* out)
{
    // An empty return means success with *out set; on a failure *out is left as it was. Titles are
    // stored as given, while Genre, DiscNo and Synopsis pass through CheckTxt, and only Synopsis
    // may hold line breaks.
    switch (field) {
    case Field::Title:
        if (text.contains(u'"'))
            return QStringLiteral("片名不能含双引号（\"）");
        if (hasLineBreak(text))
            return QStringLiteral("片名不能换行");
        *out = Cell(text);
        return QString();
    case Field::Genre:
    case Field::DiscNo:
        if (hasLineBreak(text))
            return QStringLiteral("%1不能换行").arg(QString::fromUtf8(ChineseNames[field - 1]));
        *out = Cell(CheckTxt(text));
        return QString();
    case Field::Synopsis:
        *out = Cell(withCrLf(CheckTxt(text)));
        return QString();
    case Field::Media:
    case Field::Rating:
    case Field::Location: {
        const QStringList& allowed = field == Field::Media    ? FieldRules::Media()
                                     : field == Field::Rating ? FieldRules::Ratings()
                                                              : FieldRules::Locations();
        // Empty is accepted for the three fixed-set fields. Any other value must match an entry
        // exactly, without trimming, and the error shows at most 40 characters of it.
        if (!text.isEmpty() && !allowed.contains(text))
            return QStringLiteral("%1“%2”不是可选的值，应为%3")
                .arg(QString::fromUtf8(ChineseNames[field - 1]), text.left(40), choices(allowed));
        *out = Cell(text);
        return QString();
    }
    case Field::Discs: {
        int v = 0;
        if (!wholeNumber(text, FieldRules::MaxDiscs, &v))
            return QStringLiteral("碟数“%1”应为 0 到 %2 的整数")
                .arg(text.left(40), QString::number(FieldRules::MaxDiscs));
        *out = Cell(v);
        return QString();
    }
    case Field::Waiting: {
        int v = 0;
        if (!wholeNumber(text, 1, &v))
            return QStringLiteral("等待“%1”应为 1（在等待区）、0 或空").arg(text.left(40));
        *out = Cell(v);
        return QString();
    }
    }
    // A field outside the cases above changes nothing and counts as fitting.
    return QString();
}

// Which field each header column fills; 0 for a column we do not know.
bool mapHeader(const Csv::Row& header, QList<int>* fieldOf, ImportError* error)
{
    // fieldOf gets one entry per header column, 0 for an unknown name, so data column c maps
    // through fieldOf[c]. Names are trimmed, and English keys match in any case, so "Title" and
    // "TITLE" both fill the title.
    fieldOf->clear();
    bool any = false;
    for (const Csv::Field& f : header.fields) {
        const QString name = f.text.trimmed();
        int field = 0;
        for (int c = 0; c < Columns; ++c) {
            if (name == QString::fromUtf8(ChineseNames[c]) ||
                name.compare(QLatin1String(EnglishKeys[c]), Qt::CaseInsensitive) == 0)
                field = Field::Title + c;
        }
        // A known name is refused at its second occurrence, while unknown columns may repeat
        // freely.
        if (field != 0 && fieldOf->contains(field)) {
            *error = {QString(), f.line, f.column,
                      QStringLiteral("列“%1”出现了两次").arg(name.left(40))};
            return false;
        }
        any = any || field != 0;
        fieldOf->append(field);
    }
    if (!any) {
        *error = {
            QString(),
            header.line,
            1,
            QStringLiteral("首行没有认得的列名：应为 %1（或 %2）")
                .arg(QStringList({ChineseNames, ChineseNames + Columns}).join(u'、'),
                     QStringList({EnglishKeys, EnglishKeys + Columns}).join(u',')),
        };
        return false;
    }
    return true;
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

bool ImportCsvRows(State& s, const QList<Csv::Row>& rows, ImportMode mode, ImportError* error)
{
    if (rows.isEmpty()) {
        *error = {QString(), 0, 0, QStringLiteral("文件是空的，没有列名所在的首行")};
        return false;
    }
    QList<int> fieldOf;
    if (!mapHeader(rows.first(), &fieldOf, error))
        return false;

    // Append numbers the new records after s.RecCount; Replace numbers them from 0.
    const int base = mode == ImportMode::Append ? s.RecCount : 0;
    const qsizetype count = rows.size() - 1;
    if (base + count > State::MaxRecords) {
        // rows.at() points at the first data row that does not fit. With MaxRecords - 2 records
        // already held, data rows 1 and 2 fit and rows.at(3), the third data row, is reported.
        const Csv::Row& over = rows.at(State::MaxRecords - base + 1);
        *error = {QString(), over.line, 0,
                  QStringLiteral("记录太多：碟库最多 %1 条，已有 %2 条，从这一行起放不下")
                      .arg(State::MaxRecords)
                      .arg(base)};
        return false;
    }

    QList<Record> records;
    records.reserve(count);
    // Every row is first checked into `records`, and any error returns before the table changes.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const Csv::Row& row = rows.at(r);
        Record rec;
        // What the editor stores for an empty box, 0 discs, not waiting.
        for (int field = Field::Title; field <= Field::DiscNo; ++field)
            rec[field] = Cell(QString());
        rec[Field::Discs] = Cell(0);
        rec[Field::Waiting] = Cell(0);
        rec[Field::Spare] = Cell(0);
        for (qsizetype c = 0; c < row.fields.size(); ++c) {
            const Csv::Field& f = row.fields.at(c);
            // Fields past the header's width are allowed only when empty, as a trailing comma
            // leaves. Columns with unknown headers are skipped without checks.
            if (c >= fieldOf.size()) {
                if (f.text.isEmpty())
                    continue; // a trailing comma
                *error = {QString(), f.line, f.column,
                          QStringLiteral("这一行的字段比首行的 %1 列多").arg(fieldOf.size())};
                return false;
            }
            if (fieldOf.at(c) == 0)
                continue;
            const QString why = fieldValue(fieldOf.at(c), f.text, &rec[fieldOf.at(c)]);
            if (!why.isEmpty()) {
                *error = {QString(), f.line, f.column, why};
                return false;
            }
        }
        records.append(std::move(rec));
    }

    // Replace clears every cell to 0 only now, after all rows have passed.
    if (mode == ImportMode::Replace) {
        for (auto& column : s.AnimeData)
            column.fill(Cell(0));
        s.RecCount = 0;
    }
    for (const Record& rec : records) {
        // Slots run on from RecCount + 1, and each record's Id is then set to its slot number, so
        // Ids follow the file's order.
        const int slot = ++s.RecCount;
        for (int field = 1; field < State::Fields; ++field)
            s.at(field, slot) = rec[field];
        s.at(Field::Id, slot) = Cell(slot);
    }
    return true;
}

bool ImportCsvFile(const ImportRequest& request, CatalogueWriter& writer, ImportError* error,
                   int* imported, int* total)
{
    const QString cataloguePath = CataloguePath(request.catalogueDir);
    // Held until the import has saved: the window cannot open it meanwhile.
    CatalogueLock lock(request.catalogueDir);
    if (!lock.tryLock()) {
        *error = {cataloguePath, 0, 0,
                  QStringLiteral("碟库正由运行中的 Mirelda 打开，请先关闭程序再导入")};
        return false;
    }

    QByteArray bytes;
    if (!ReadCatalogueBytes(request.csvPath, &bytes)) {
        *error = {request.csvPath, 0, 0, QStringLiteral("无法读取文件")};
        return false;
    }
    QList<Csv::Row> rows;
    Csv::ParseError csvError;
    // The header, the most records a catalogue holds, and one more to
    // tell that there are too many.
    if (!Csv::parse(bytes, request.encoding, &rows, &csvError, State::MaxRecords + 2)) {
        *error = {request.csvPath, csvError.line, csvError.column, csvError.reason};
        return false;
    }
    // The raw CSV bytes are released once parsed, so they and the catalogue's bytes are not held
    // at the same time.
    bytes = QByteArray();

    auto s = State::create();
    // When appending and no catalogue file exists yet, the rows go into the empty table, as with
    // Replace.
    if (request.mode == ImportMode::Append && QFileInfo::exists(cataloguePath)) {
        QByteArray catalogue;
        if (!ReadCatalogueBytes(cataloguePath, &catalogue)) {
            *error = {cataloguePath, 0, 0, QStringLiteral("无法读取文件")};
            return false;
        }
        Catalogue::ParseDiagnosis d;
        const auto outcome = Catalogue::parseCatalogue(catalogue, *s, &d);
        // A damaged or truncated catalogue stops the import, so a partly read table is never saved
        // over the file.
        if (outcome.result == Catalogue::ParseResult::Damaged || outcome.truncated) {
            *error = {cataloguePath, 0, 0,
                      QStringLiteral("碟库文件有误，未导入。") + Catalogue::diagnosisText(d)};
            return false;
        }
    }

    // ImportCsvRows reports errors without a file name; the CSV path is filled in here.
    if (!ImportCsvRows(*s, rows, request.mode, error)) {
        error->file = request.csvPath;
        return false;
    }
    if (!SaveCatalogueFiles(request.catalogueDir, *s, request.date, writer)) {
        *error = {
            cataloguePath, 0, 0,
            QStringLiteral(
                "写文件失败，碟库与 Backup.txt 均未改动。请关闭磁盘写保护或去掉文件只读属性。")};
        return false;
    }
    // imported counts data rows without the header, and total is the table's count afterwards:
    // appending 10 rows to 40 gives 10 and 50. Either pointer may be null.
    if (imported)
        *imported = int(rows.size() - 1);
    if (total)
        *total = s->RecCount;
    return true;
}
