#include "spreadsheet_where.h"

QString WhereText(Where where)
{
    if (where.row <= 0)
        return QString();
    return where.column > 0 ? QStringLiteral("第 %1 行第 %2 列").arg(where.row).arg(where.column)
                            : QStringLiteral("第 %1 行").arg(where.row);
}
