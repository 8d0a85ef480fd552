/*
 * Maps spreadsheet column names to record field numbers counted from 1 in the table's order. Each
 * field has a Chinese name and an English name, plus other accepted spellings; all are matched
 * trimmed and without regard to case. A long value split over several columns uses continuation
 * names such as 片名（续） and 片名（续2）, and continuedField maps these back to the Chinese names only.
 * readHeader turns the first row into names and field numbers and reports repeated fields, unknown
 * names and nameless columns that hold values.
 */
#include "spreadsheet_columns.h"

namespace CsvColumns {
namespace {

// The canonical Chinese and English names of one field, then the other spellings accepted on
// reading.
struct Names
{
    const char16_t* chinese;
    const char16_t* english;
    QStringList others;
};

// 备注 is deliberately none of them: a remark is not a synopsis.
const QList<Names>& table()
{
    // Row i belongs to field i + 1, so these rows must follow the record's field numbers.
    static const QList<Names> v = {
        {u"片名", u"title", {QStringLiteral("标题"), QStringLiteral("名称")}},
        {u"载体", u"media", {QStringLiteral("介质")}},
        {u"碟数", u"discs", {QStringLiteral("光盘数"), QStringLiteral("张数")}},
        {u"类型", u"genre", {QStringLiteral("类别"), QStringLiteral("分类")}},
        {u"等级",
         u"rating",
         {QStringLiteral("星级"), QStringLiteral("评分"), QStringLiteral("评级")}},
        {u"位置", u"location", {QStringLiteral("存放位置"), QStringLiteral("存放")}},
        {u"简介", u"synopsis", {QStringLiteral("内容简介")}},
        {u"碟号", u"discNumber", {QStringLiteral("编号"), QStringLiteral("光盘编号")}},
        {u"等待", u"waiting", {QStringLiteral("等待区")}},
    };
    return v;
}

// Picks one of the two name members from every row through a member pointer, keeping the table's
// order.
QStringList column(const char16_t* Names::*which)
{
    QStringList out;
    for (const Names& n : table())
        out << QString::fromUtf16(n.*which);
    return out;
}

} // namespace

const QStringList& Chinese()
{
    static const QStringList v = column(&Names::chinese);
    return v;
}

const QStringList& English()
{
    static const QStringList v = column(&Names::english);
    return v;
}

QStringList acceptedNames(int field)
{
    // Field 1 is table row 0; a field outside 1 to Count gets an empty list.
    const int i = field - 1;
    if (i < 0 || i >= Count)
        return {};
    return QStringList{Chinese().at(i), English().at(i)} + table().at(i).others;
}

int fieldOf(QStringView name)
{
    const QStringView n = name.trimmed();
    // Fields are tried in order and the first match wins; 0 means that no name matched.
    for (int field = 1; field <= Count; ++field)
        for (const QString& accepted : acceptedNames(field))
            if (n.compare(accepted, Qt::CaseInsensitive) == 0)
                return field;
    return 0;
}

QString continuationName(int field, int n)
{
    const QString name = Chinese().value(field - 1);
    // An n of 1 or less gives the bare form 片名（续）; n = 3 gives 片名（续3）.
    return n <= 1 ? QStringLiteral("%1（续）").arg(name)
                  : QStringLiteral("%1（续%2）").arg(name).arg(n);
}

int continuedField(QStringView name)
{
    const QStringView n = name.trimmed();
    const qsizetype open = n.indexOf(QStringLiteral("（续"));
    // open must be past position 0 so that a name comes before the marker.
    if (open <= 0 || !n.endsWith(u'）'))
        return 0;
    // For 碟号（续2）, open is 2 and number is "2"; for the first continuation it is empty.
    const QStringView number = n.sliced(open + 2, n.size() - open - 3);
    bool ok = number.isEmpty();
    if (!ok) {
        const int k = number.toInt(&ok);
        // Only plainly written numbers from 2 up are accepted, so "1", "02" and "+3" are refused,
        // matching what continuationName writes.
        ok = ok && k >= 2 && number == QString::number(k);
    }
    // A prefix that is not one of the Chinese canonical names gives indexOf -1, and so field 0.
    const int field = Chinese().indexOf(n.first(open).toString()) + 1;
    return ok ? field : 0;
}

QString acceptedText()
{
    QStringList parts;
    for (int field = 1; field <= Count; ++field) {
        QStringList names = acceptedNames(field);
        const QString first = names.takeFirst();
        // For example 载体（介质）: the first accepted name, then the others in brackets.
        parts << first + QStringLiteral("（") + names.join(u'、') + QStringLiteral("）");
    }
    return parts.join(u'、');
}

Header readHeader(const QList<Csv::Row>& rows, QList<Csv::ParseError>* problems, bool takeUnknown)
{
    Header out;
    if (rows.isEmpty())
        return out;
    const Csv::Row& header = rows.first();
    const auto shown = [](const QString& text) { return Csv::shownValue(text); };
    bool unknown = false, any = false;
    for (qsizetype c = 0; c < header.fields.size(); ++c) {
        const Csv::Field& f = header.fields.at(c);
        const QString name = f.text.trimmed();
        // names and fields get one entry for every header column, skipped ones included, so their
        // indexes line up with the columns of the data rows.
        out.names << f.text;
        const int field = fieldOf(name);
        out.fields << field;
        // A repeated field is reported, yet its number stays in fields beside the first column's.
        if (field != 0 && out.fields.count(field) > 1) {
            problems->append({f.where, QStringLiteral("列“%1”与前面的列是同一项（%2）")
                                           .arg(shown(name), Chinese().at(field - 1))});
        } else if (field != 0) {
            any = true;
        } else if (continuedField(name) != 0) {
            continue; // the rest of a long value, its field's business
        } else if (!name.isEmpty()) {
            // With takeUnknown, unknown names are neither reported nor counted.
            if (takeUnknown)
                continue;
            unknown = true;
            problems->append({f.where, QStringLiteral("不认得的列名“%1”").arg(shown(name))});
        } else {
            // A column with no name is what a spreadsheet leaves of a column
            // it once had: harmless while it holds nothing.
            for (qsizetype r = 1; r < rows.size(); ++r) {
                const Csv::Row& row = rows.at(r);
                if (c < row.fields.size() && !row.fields.at(c).text.trimmed().isEmpty()) {
                    const Csv::Field& v = row.fields.at(c);
                    problems->append(
                        {v.where,
                         QStringLiteral("这一列首行没有列名，却有值“%1”").arg(shown(v.text))});
                    break;
                }
            }
        }
    }
    // The accepted names are listed once, at column 0 of the header row; the sentence saying no
    // name was recognised is added only when no column matched.
    if (unknown || !any)
        problems->append({{header.row, 0, {}},
                          (any ? QString() : QStringLiteral("首行没有认得的列名。")) +
                              QStringLiteral("可用的列名：") + acceptedText()});
    return out;
}

} // namespace CsvColumns
