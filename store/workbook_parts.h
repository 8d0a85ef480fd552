#pragma once

// The pieces the workbook reader shares between its two formats: the zip
// container with its unpacking budget, the growing sheet with its limits, and
// the texts a spreadsheet shows for numbers and dates.

#include "workbook_reader.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QString>
#include <QXmlStreamReader>

#include <memory>

struct zip;
struct zip_file;
struct zip_source;

namespace Workbook::Parts {

// A zip container read from memory. Every part read draws on one budget of
// unpacked bytes, counted as they come out rather than taken from the
// headers, which a zip bomb lies in.
class Archive
{
public:
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive();

    // False, with `error`, when the bytes are no zip container.
    bool open(const QByteArray& bytes, QString* error);
    // The part's name as stored (names match without regard to case, as the
    // packaging rules want), or empty when there is none.
    QString find(const QString& name) const;
    bool isEncrypted(const QString& name) const;
    // A device that unpacks the part as it is read; null with `error` when it
    // cannot be opened.
    std::unique_ptr<QIODevice> part(const QString& name, QString* error);
    bool overBudget() const { return m_budget < 0; }

private:
    friend class PartDevice;
    zip* m_zip = nullptr;
    QByteArray m_bytes;
    qint64 m_budget = MaxUnpackedBytes;
};

// The sheet as its cells arrive, in any order. Empty texts are not stored;
// a value beyond MaxRows or MaxColumns stops the reading with an error.
class SheetBuilder
{
public:
    // `row` and `column` count from 0.
    bool set(qint64 row, qint64 column, const QString& text);
    // Empties every cell but the top-left of a merged range.
    void clearMerged(qint64 top, qint64 left, qint64 bottom, qint64 right);
    QList<QStringList> take();
    QString error() const { return m_error; }

private:
    QList<QStringList> m_rows;
    QString m_error;
};

// "A" -> 0, "AB" -> 27; -1 when `ref` starts with no column letters. The row
// number that follows, from 1, goes to `row` (0 when there is none).
qint64 columnOfReference(QStringView ref, qint64* row);

// A number as a spreadsheet's General format shows it: at most 15
// significant digits, no trailing zeros, an exponent only for the very large
// and the very small ("1E+15", "1E-05").
QString generalNumber(double value);

enum class DateKind { None, Date, DateTime, Time };
// Whether a number format shows a date, a time or both: the letters outside
// quotes, escapes and brackets of its first section.
DateKind dateKindOfFormat(QStringView code);
// A day count since 1899-12-30 (or since 1904-01-01) as the spreadsheet shows
// it, or empty when it is no day a date can show.
QString serialDateText(double serial, DateKind kind, bool from1904);
// An ISO 8601 date or date and time ("2003-12-24", "2003-12-24T10:30:00")
// as yyyy-MM-dd, with the time when it is not midnight; `text` as it is when
// it is neither.
QString isoDateText(const QString& text);

// An XML reader's failure in words: damaged or over the budget.
QString xmlFailure(const Archive& archive, const QXmlStreamReader& xml, const QString& part);
QString damaged(const QString& what);
QString passwordRefusal();

bool readXlsx(Archive& archive, Sheet* sheet, QString* error);
bool readOds(Archive& archive, Sheet* sheet, QString* error);

} // namespace Workbook::Parts
