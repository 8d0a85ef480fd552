#pragma once

#include "catalogue_encoding.h"
#include "state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

// The bytes of "Anime.ini", without any file: the reader and the writer as pure
// functions, so that tests, the fuzzer and the bench can drive them directly.
namespace Catalogue {

// 5000 records with synopses of a few hundred characters make 2.5 to 5 MB.
// A file above this cap is taken as damaged without being read, so a hostile
// file costs a stat, not its size in memory; below it, a load holds at most
// the cap in bytes plus the texts of 5000 records.
inline constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

enum class ParseResult { Loaded, Empty, Damaged };

struct ParseOutcome
{
    ParseResult result = ParseResult::Damaged;
    TextEncoding encoding = TextEncoding::CodePage;
    // Damaged after a good header, while reading records.
    bool inRecords = false;
    // More than MaxRecords records: the rest of the file was not read.
    bool truncated = false;
    // Runs of bytes that are no UTF-8 in a file read as UTF-8, each read as
    // "\uFFFD": the next save cannot give them back.
    qsizetype damagedBytes = 0;
};

// Where and why a file does not read as a catalogue, for the user who has to
// mend it by hand.
struct ParseDiagnosis
{
    enum class Problem {
        None,
        EmptyFile,
        UnclosedText,
        BadHeader,
        NoRecords,
        RecordCut,
        // A first line that says "empty catalogue" with more after it.
        RecordsAfterEmptyHeader,
        // CR CR LF between fields: line ends converted twice.
        DoubledLineEnds,
        // The reader loads these; the file is still not what the program writes.
        NotANumber,
        TooManyRecords
    };
    Problem problem = Problem::None;
    qint64 offset = 0; // bytes from the start of the file
    int line = 0;      // from 1; CR LF, CR and LF each end a line
    int column = 0;    // characters from 1
    int record = 0;    // the record being read, from 1; 0 for the header
    int field = 0;     // its field, 1 to 10
    QString found;     // the offending header or value
    // When the file fails after a field that already looked wrong: that field,
    // as diagnosisText gives it. Usually the cause.
    QString earlier;
    int earlierRecord = 0; // the record and field of `earlier`
    int earlierField = 0;
    // The records read whole (on Damaged: before the damage), and the offset
    // just after the last of them.
    int wholeRecords = 0;
    qint64 wholeRecordsEnd = 0;
};

// Fills the table from the file's bytes. Every cell of every slot becomes 0
// first; on Loaded slots 1..RecCount hold the records with ids 1..RecCount.
// On Damaged the table is all 0 and RecCount 0. FileHeader gets the first field.
// With `diagnosis`, it gets why a Damaged file failed; on Loaded, the first
// field that stands where a number belongs but is none, or the first record
// past the limit.
ParseOutcome parseCatalogue(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis = nullptr);

// "第 3 行第 5 列（字节偏移 40）：<reason>", with anything unprintable in the
// quoted value replaced.
QString diagnosisText(const ParseDiagnosis& d);
// The same without its place.
QString diagnosisReason(const ParseDiagnosis& d);

struct LineColumn
{
    int line = 1;   // CR LF, CR and LF each end a line
    int column = 1; // characters of the file's encoding
};

// Lines and columns of byte offsets into a file, found walking forward from
// the last one asked, so that a run of rising offsets costs one pass.
class Locator
{
public:
    explicit Locator(QByteArrayView bytes);
    LineColumn at(qint64 offset);

private:
    QByteArrayView m_bytes;
    bool m_utf8;
    qint64 m_start;
    qint64 m_offset;
    LineColumn m_at;
};

// Where each field of each record starts, ten a record, as the reader splits
// the file; as many whole records as it reads.
QList<qint64> recordFieldOffsets(QByteArrayView bytes);

// The file SaveDatabase writes for this table, with `date` in the header;
// "0\r\n" when the table holds no record.
QByteArray serialiseCatalogue(const State& s, QDate date);

// One text in the file's encoding and back. GB18030 (a superset of GBK, so
// every GBK character keeps its two bytes), with € at 80 as in code page 936.
QByteArray encodeText(QStringView text);
QString decodeText(QByteArrayView bytes);

} // namespace Catalogue
