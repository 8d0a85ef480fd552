/*
 * Turns one cell's text, as another program wrote it, into a Cell for a record's field, or into a
 * message saying why it does not fit. read chooses by field and leans on FieldRules for the
 * allowed lists and limits. Messages name the field by its Chinese column header and quote the
 * value through Csv::shownValue.
 */
#include "spreadsheet_values.h"

#include "field_rules.h"
#include "spreadsheet_columns.h"
#include "spreadsheet_csv.h"
#include "state.h"

#include <QStringList>

namespace SpreadsheetValues {
namespace {

QString choices(const QStringList& values)
{
    return QStringLiteral("“") + values.join(QStringLiteral("”、“")) + QStringLiteral("”或空");
}

QString nameOf(int field)
{
    // field counts from 1 (Field::Title) while the list counts from 0, so field must lie in
    // 1..CsvColumns::Count.
    return CsvColumns::Chinese().at(field - 1);
}

// What a user wrote, short enough for a message and safe on a terminal.
QString shown(const QString& text)
{
    return Csv::shownValue(text);
}

} // namespace

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

QString withCrLf(const QString& text)
{
    // Text with no line end comes back as it is, with no copy built.
    if (!hasLineBreak(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out += QLatin1String("\r\n");
            // A CR followed by LF is one line end, not two: "a\rb\nc\r\nd" becomes
            // "a\r\nb\r\nc\r\nd".
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

bool wholeNumber(QStringView text, int max, int* out)
{
    QStringView t = text.trimmed();
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    // Anything after a dot must be zeros: "3.0" and "3." read as 3, "3.5" is refused.
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0) {
        for (QChar c : t.sliced(dot + 1))
            if (c != u'0')
                return false;
        t = t.first(dot);
    }
    // At most three digits, so v stays under 1000 and cannot overflow; ".0", a sign or a space
    // inside are refused.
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

QString read(int field, const QString& text, Cell* cell)
{
    switch (field) {
    case Field::Title:
    case Field::Genre:
    case Field::DiscNo:
        if (hasLineBreak(text))
            return QStringLiteral("%1不能换行").arg(nameOf(field));
        *cell = Cell(text);
        return QString();
    case Field::Synopsis:
        *cell = Cell(withCrLf(text));
        return QString();
    case Field::Media:
    case Field::Location: {
        const QStringList& allowed =
            field == Field::Media ? FieldRules::Media() : FieldRules::Locations();
        const QString v = FieldRules::LooseMatch(allowed, text);
        // LooseMatch gives an empty string when nothing matches; a blank text is not refused.
        if (v.isEmpty() && !text.trimmed().isEmpty())
            return QStringLiteral("%1“%2”不是可选的值，应为%3（不分大小写）")
                .arg(nameOf(field), shown(text), choices(allowed));
        *cell = Cell(v);
        return QString();
    }
    case Field::Rating:
        // Unlike media and location, a rating must match exactly; a value that matches once
        // trimmed gets its own message naming the spaces.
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
        // With max 1 only "0", "1", their zero-fraction forms such as "1.0", and empty pass.
        if (!wholeNumber(text, 1, &v))
            return QStringLiteral("等待“%1”应为 1（在等待区）、0 或空").arg(shown(text));
        *cell = Cell(v);
        return QString();
    }
    }
    // A field outside Title..Waiting leaves cell untouched and reports nothing.
    return QString();
}

} // namespace SpreadsheetValues
