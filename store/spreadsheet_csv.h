#pragma once

#include "field_rules.h"
#include "spreadsheet_where.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Comma-separated values as RFC 4180 has them, for taking the catalogue to a
// spreadsheet and back, read as spreadsheets read them. Every field keeps the
// place it starts at, so that a bad value can be pointed at.
namespace Csv {

enum class Encoding { Utf8, Gb18030, Utf16Le, Utf16Be };

// "UTF-8", "GB18030", "UTF-16 LE", "UTF-16 BE".
QString encodingName(Encoding encoding);

struct Field
{
    QString text;         // the first MaxValueUnits code units of a longer value
    Where where;          // its row and column as a spreadsheet shows them
    qsizetype length = 0; // characters in the whole value
};

struct Row
{
    QList<Field> fields;
    int row = 0;         // as a spreadsheet numbers it (Where)
    bool broken = false; // a reading error fell in this row
};

struct ParseError
{
    Where where;
    QString reason;
};

// More in one row is refused: no table of ours is that wide, and a file of
// commas alone must not cost a field object per byte.
inline constexpr int MaxFieldsPerRow = 1000;
// A value is kept up to this many UTF-16 code units, room for the longest
// synopsis a catalogue takes; a longer one is refused by its length, and
// keeping it whole would cost a copy of the file per value.
inline constexpr qsizetype MaxValueUnits = 2 * qsizetype(FieldRules::MaxSynopsisText);

// What the bytes say of their encoding: a byte-order mark (UTF-8, UTF-16 LE
// or BE, GB18030's 84 31 95 33); with none, UTF-8 when the whole file is
// valid UTF-8, else GB18030, which also reads GBK and plain ASCII.
Encoding detectEncoding(QByteArrayView bytes);
// The bytes as text, a byte-order mark of the encoding dropped. False with
// `error` placed at the first byte that is not the encoding.
bool decode(QByteArrayView bytes, Encoding encoding, QString* text, ParseError* error);
// detectEncoding and decode in one, each byte decoded once.
bool decodeFound(QByteArrayView bytes, Encoding* encoding, QString* text, ParseError* error);

// A tab when the first line has tabs and no commas outside quotes (a
// spreadsheet's "Unicode text"), else a comma.
QChar detectSeparator(QStringView text);

// Splits decoded text into rows. Line ends may be CR LF, LF or CR; inside
// quotes they belong to the value. Empty lines hold no Row, though they count
// in the rows' numbers as a spreadsheet shows them. A double quote
// inside a value that does not start with one is a character, as spreadsheets
// take it. Every error marks its row broken and is appended to `errors`, in
// file order, until it holds `maxErrors`; the rest are counted in `dropped`.
// Reading goes on at the next separator, except after a quote that never
// closes. Stops quietly after `maxRows` rows when that is not negative, so
// that a caller with a limit learns it is passed without holding the whole
// file as rows.
void split(QStringView text, QChar separator, QList<Row>* rows, QList<ParseError>* errors,
           qsizetype maxRows = -1, qsizetype maxErrors = 1000, qsizetype* dropped = nullptr);

// decode and split with commas in one; false with the first error.
bool parse(QByteArrayView bytes, Encoding encoding, QList<Row>* rows, ParseError* error,
           qsizetype maxRows = -1);

// One row, fields quoted where they hold a comma, a quote or a line end, and
// the CR LF that ends it.
void appendRow(QString& out, const QStringList& fields);

// A value as a spreadsheet must take it: one that it would run as a formula
// (starting with = + - @, a tab or a CR, after any apostrophes) gets an
// apostrophe in front, which spreadsheets read as "text follows".
QString guardedValue(const QString& value);
// A value of such a file as it was: exactly one apostrophe taken off where
// guardedValue would have put one, so that a value starting with apostrophes
// of its own comes back whole.
QString unguardedValue(const QString& value);

// A value of a file as a message quotes it: its first `most` characters,
// with "…" when there are more, and every control character written out
// (\x1B, \x00, \t, \r, \n, and \u202E for those that turn the text), so that
// no file's bytes reach a terminal as commands.
QString shownValue(QStringView value, qsizetype most = 40);

// The text in the encoding; UTF-8 and UTF-16 start with a byte-order mark,
// which the spreadsheet programs need to take it for what it is.
QByteArray encode(const QString& text, Encoding encoding);

} // namespace Csv
