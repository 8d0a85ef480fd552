#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values as RFC 4180 has them, for taking the catalogue to a
// spreadsheet and back. Every field keeps the line and column it starts at,
// so that a bad value can be pointed at.
namespace Csv {

enum class Encoding { Utf8, Gb18030 };

struct Field
{
    QString text;
    int line = 0;   // from 1
    int column = 0; // characters from 1
};

struct Row
{
    QList<Field> fields;
    int line = 0;
};

struct ParseError
{
    int line = 0;
    int column = 0;
    QString reason;
};

// More in one row is refused: no table of ours is that wide, and a file of
// commas alone must not cost a field object per byte.
inline constexpr int MaxFieldsPerRow = 1000;

// Decodes the bytes (a byte-order mark is dropped) and splits them into rows.
// Line ends may be CR LF, LF or CR; inside quotes they belong to the value.
// Empty lines hold no row. Stops quietly after `maxRows` rows when that is not
// negative, so that a caller with a limit learns it is passed without holding
// the whole file as rows. False with `error` filled on a value whose quotes do
// not close or are followed by more text, a row too wide, or bytes that are
// not the encoding.
bool parse(QByteArrayView bytes, Encoding encoding, QList<Row>* rows, ParseError* error,
           qsizetype maxRows = -1);

// One row, fields quoted where they hold a comma, a quote or a line end, and
// the CR LF that ends it.
void appendRow(QString& out, const QStringList& fields);

// The text in the encoding; UTF-8 starts with a byte-order mark, which the
// spreadsheet programs need to take it for UTF-8.
QByteArray encode(const QString& text, Encoding encoding);

} // namespace Csv
