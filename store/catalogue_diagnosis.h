#pragma once

#include <QByteArrayView>
#include <QString>

// Where and why a catalogue does not read, in words and places a user can
// find in the file.
namespace Catalogue {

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

} // namespace Catalogue
