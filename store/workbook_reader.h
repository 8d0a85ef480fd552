#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The first sheet of a spreadsheet workbook (.xlsx, or OpenDocument .ods) as
// rows of cell texts, each cell as the spreadsheet shows it: numbers as its
// "General" format writes them (17, not 17.0), dates as yyyy-MM-dd, formulas
// by their last computed value, TRUE and FALSE for truth values.
namespace Workbook {

struct Sheet
{
    QString name;
    // rows[i] is the sheet's row i + 1 and row[j] its column j + 1, so that a
    // gap in the sheet stays a gap: empty cells are empty strings, and rows
    // with nothing in them are empty lists. Nothing after the last cell that
    // holds a value. A merged range shows its value in its top-left cell only.
    QList<QStringList> rows;
};

// Beyond these a file is refused: a catalogue holds at most 5000 records, and
// a few spare lines and columns around them are all a real list has. What
// lies beyond an empty cell costs nothing, however far the sheet says it goes.
inline constexpr int MaxRows = 20000;
inline constexpr int MaxColumns = 1000;
// What the container may unpack to, all parts together, and what the file
// itself may weigh: a packed file that claims more is a zip bomb.
inline constexpr qint64 MaxUnpackedBytes = 200ll * 1024 * 1024;

// Whether the first bytes of a file are those of a workbook: a zip container,
// or the compound file that holds a password-protected workbook or an old
// .xls. A cheap test for choosing a reader, not a promise that it will read.
bool looksLikeWorkbook(QByteArrayView head);

// Reads the first sheet. On false, `error` says why in words for the user:
// not a workbook, protected by a password, damaged, or too large.
bool read(const QString& path, Sheet* sheet, QString* error);
bool readBytes(const QByteArray& bytes, Sheet* sheet, QString* error);

} // namespace Workbook
