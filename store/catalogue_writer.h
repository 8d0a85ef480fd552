#pragma once

#include "state.h"

#include <QByteArray>
#include <QDate>
#include <QStringView>

// The writer of "Anime.ini": the table to the bytes SaveDatabase writes.
namespace Catalogue {

// The file SaveDatabase writes for this table, with `date` in the header;
// "0\r\n" when the table holds no record.
QByteArray serialiseCatalogue(const State& s, QDate date);

// One text in the file's encoding: GB18030 (a superset of GBK, so every GBK
// character keeps its two bytes), with € at 80 as in code page 936.
// decodeText (catalogue_codec.h) reads it back.
QByteArray encodeText(QStringView text);

} // namespace Catalogue
