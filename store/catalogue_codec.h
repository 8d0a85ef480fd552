#pragma once

#include "catalogue_diagnosis.h"
#include "catalogue_encoding.h"
#include "catalogue_writer.h"
#include "state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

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

// Fills the table from the file's bytes. Every cell of every slot becomes 0
// first; on Loaded slots 1..RecCount hold the records with ids 1..RecCount.
// On Damaged the table is all 0 and RecCount 0. FileHeader gets the first field.
// With `diagnosis`, it gets why a Damaged file failed; on Loaded, the first
// field that stands where a number belongs but is none, or the first record
// past the limit.
ParseOutcome parseCatalogue(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis = nullptr);

// Where each field of each record starts, ten a record, as the reader splits
// the file; as many whole records as it reads.
QList<qint64> recordFieldOffsets(QByteArrayView bytes);

// One text in the file's encoding as the reader reads it; encodeText
// (catalogue_writer.h) writes it back.
QString decodeText(QByteArrayView bytes);

} // namespace Catalogue
