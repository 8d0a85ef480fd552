// The sheet as its cells arrive, and the texts a spreadsheet shows for
// numbers and dates.
#include "workbook_parts.h"

#include <QTime>

#include <cmath>

namespace Workbook::Parts {

bool SheetBuilder::set(qint64 row, qint64 column, const QString& text)
{
    if (text.isEmpty() || row < 0 || column < 0)
        return true;
    if (row >= MaxRows) {
        m_error = QStringLiteral("工作表超过 %1 行").arg(MaxRows);
        return false;
    }
    if (column >= MaxColumns) {
        m_error = QStringLiteral("工作表超过 %1 列").arg(MaxColumns);
        return false;
    }
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList& cells = m_rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = text;
    return true;
}

void SheetBuilder::clearMerged(qint64 top, qint64 left, qint64 bottom, qint64 right)
{
    // Only as far as cells exist: a range may claim the whole sheet.
    for (qint64 r = std::max<qint64>(top, 0); r <= bottom && r < m_rows.size(); ++r) {
        QStringList& cells = m_rows[r];
        for (qint64 c = std::max<qint64>(left, 0); c <= right && c < cells.size(); ++c)
            if (r != top || c != left)
                cells[c].clear();
    }
}

QList<QStringList> SheetBuilder::take()
{
    for (QStringList& cells : m_rows)
        while (!cells.isEmpty() && cells.constLast().isEmpty())
            cells.removeLast();
    while (!m_rows.isEmpty() && m_rows.constLast().isEmpty())
        m_rows.removeLast();
    return std::exchange(m_rows, {});
}

qint64 columnOfReference(QStringView ref, qint64* row)
{
    qint64 column = 0;
    qsizetype i = 0;
    // Three letters reach the last column a spreadsheet has (XFD).
    for (; i < ref.size() && i < 4; ++i) {
        const char16_t c = ref[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
    }
    qint64 number = 0;
    for (qsizetype j = i; j < ref.size() && j < i + 8; ++j) {
        const char16_t c = ref[j].unicode();
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c - u'0');
    }
    *row = number;
    return i == 0 ? -1 : column - 1;
}

QString generalNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    text.replace(u'e', u'E');
    return text;
}

DateKind dateKindOfFormat(QStringView code)
{
    bool date = false;
    bool time = false;
    bool month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            // [h], [mm], [ss]: elapsed time; [Red], [$-804]: colour, locale.
            const QStringView inside = code.sliced(i + 1, end - i - 1);
            if (!inside.isEmpty() && std::all_of(inside.begin(), inside.end(), [](QChar x) {
                    return x.toLower() == u'h' || x.toLower() == u'm' || x.toLower() == u's';
                }))
                time = true;
            i = end;
        } else {
            const char16_t lower = c.toLower().unicode();
            if (lower == u'y' || lower == u'd')
                date = true;
            else if (lower == u'h' || lower == u's')
                time = true;
            else if (lower == u'm')
                month = true;
        }
    }
    // "m" is the minute beside an hour or a second, else the month.
    date = date || (month && !time);
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    return time ? DateKind::Time : DateKind::None;
}

QString serialDateText(double serial, DateKind kind, bool from1904)
{
    // Beyond 9999-12-31 no spreadsheet shows a date.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return QString();
    const qint64 total = std::llround(serial * 86400.0);
    const qint64 days = total / 86400;
    const QTime time = QTime(0, 0).addSecs(int(total % 86400));
    QString dateText;
    if (from1904)
        dateText = QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd");
    else if (days == 60) // the leap day 1900 never had, which Lotus 1-2-3 counted
        dateText = QStringLiteral("1900-02-29");
    else
        dateText = (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30))
                       .addDays(days)
                       .toString(u"yyyy-MM-dd");
    const QString timeText = time.toString(u"HH:mm:ss");
    switch (kind) {
    case DateKind::Time:
        return timeText;
    case DateKind::DateTime:
        return time == QTime(0, 0) ? dateText : dateText + u' ' + timeText;
    default:
        return dateText;
    }
}

QString isoDateText(const QString& text)
{
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return text;
    QString out = date.toString(u"yyyy-MM-dd");
    if (text.size() > 10 && text[10] == u'T') {
        const QTime time = QTime::fromString(text.mid(11, 8), u"HH:mm:ss");
        if (time.isValid() && time != QTime(0, 0))
            out += u' ' + time.toString(u"HH:mm:ss");
    }
    return out;
}

} // namespace Workbook::Parts
