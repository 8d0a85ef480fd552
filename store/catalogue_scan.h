#pragma once

#include "catalogue_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What a look through the catalogue's bytes finds beyond what the load needs:
// for `check` and `repair`.
namespace Catalogue {

// A run of bytes that is no character of the file's encoding: GB18030 (or the
// € byte 80 of code page 936), or UTF-8. The load reads each as "�", and the
// next save writes that.
struct BadBytes
{
    qint64 offset = 0; // bytes from the start of the file
    int line = 0;      // from 1, as ParseDiagnosis counts them
    int column = 0;    // characters from 1
    QByteArray bytes;
};

// The first `limit` such runs; `total` gets how many there are in all.
QList<BadBytes> findBadBytes(QByteArrayView bytes, TextEncoding encoding, int limit,
                             int* total = nullptr);
inline QList<BadBytes> findNonGb18030(QByteArrayView bytes, int limit, int* total = nullptr)
{
    return findBadBytes(bytes, TextEncoding::CodePage, limit, total);
}
// How many runs are no GB18030; counting stops once there are more than `stopAbove`.
int countNonGb18030(QByteArrayView bytes, int stopAbove);

// What a repair can keep of a file.
struct Readable
{
    ParseOutcome outcome; // what the file gave as it stands
    int kept = 0;         // the records now in the table
    int leftOut = 0;      // records that read whole but stand after the likely cause
    bool mended = false;  // read with its line ends or its first line mended
};

// Loads into `s` the records a repair keeps: every record of a file that
// loads. Of one that does not, the records before the damage, and of those
// only the ones before a suspicious field met earlier (the likely cause:
// records after it are likely shifted). A file whose line ends were converted
// twice is read with them mended; one whose first line is no date, or says
// "empty" with records after it, is read with that line taken as the header
// or, when that reads fewer, as the first record. `diagnosis` gets why the
// file as it stands does not read.
Readable loadReadable(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis = nullptr);

} // namespace Catalogue
