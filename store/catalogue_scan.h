#pragma once

#include "catalogue_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// What a look through the catalogue's bytes finds beyond what the load needs:
// for `check` and `repair`.
namespace Catalogue {

// A run of bytes that is no GB18030 character (nor the € byte 80 of code
// page 936). The load reads each as "�", and the next save writes that.
struct BadBytes
{
    qint64 offset = 0; // bytes from the start of the file
    int line = 0;      // from 1, as ParseDiagnosis counts them
    int column = 0;    // characters from 1
    QByteArray bytes;
};

// The first `limit` such runs; `total` gets how many there are in all.
QList<BadBytes> findNonGb18030(QByteArrayView bytes, int limit, int* total = nullptr);

// Loads into `s` the records that read whole: every record of a file that
// loads, those before the damage of one that does not. Returns what the whole
// file gave, and `diagnosis` why.
ParseOutcome loadReadable(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis = nullptr);

} // namespace Catalogue
