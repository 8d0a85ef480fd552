/*
 * Writes a Where as the place text messages show, its column lettered as spreadsheets letter it.
 */
#include "spreadsheet_where.h"

QString ColumnLetters(int column)
{
    QString out;
    // Letters with no zero digit: 28 gives B, then n = 1 gives A, so "AB"; 0 or less gives empty.
    for (int n = column; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

QString WhereText(const Where& where)
{
    if (where.row <= 0)
        return QString();
    if (where.column <= 0)
        return QStringLiteral("第 %1 行").arg(where.row);
    QString out = QStringLiteral("第 %1 行 %2 列").arg(where.row).arg(ColumnLetters(where.column));
    if (!where.header.isEmpty())
        out += QStringLiteral("（%1）").arg(where.header);
    return out;
}
