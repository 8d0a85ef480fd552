#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CatalogueWriter;

// A table written out as an Excel workbook (.xlsx) of one sheet: the header
// row bold and frozen, every cell text as typed ("0017" and "A-01" stay
// texts), line breaks kept inside their cells.
namespace Workbook {

struct Column
{
    QString header;
    // A cell whose text is a number as the sheet would show it ("17", "3.5")
    // is stored as that number; any other ("0017", "3.50", "") stays text.
    bool number = false;
    // In characters of the sheet's standard font, a hanzi counting two; 0
    // takes it from the texts, at most MaxAutoWidth.
    int width = 0;
};

// No cell of a workbook holds more.
inline constexpr int MaxCellText = 32767;
// A column of long texts wraps them at this width rather than run wider.
inline constexpr int MaxAutoWidth = 60;

// The workbook's bytes; false, with `error`, when a cell is longer than
// MaxCellText or the workbook cannot be made.
bool toXlsx(const QList<Column>& columns, const QList<QStringList>& rows, const QString& sheetName,
            QByteArray* bytes, QString* error);

// Replaces `path` with the workbook whole through `writer`, or leaves it as it
// was; on false `error` says why.
bool writeXlsx(const QString& path, const QList<Column>& columns, const QList<QStringList>& rows,
               const QString& sheetName, CatalogueWriter& writer, QString* error);

} // namespace Workbook
