#pragma once

#include <QByteArrayView>
#include <QString>

// Which encoding the texts of a catalogue file are read in.
namespace Catalogue {

// What the file's texts are written in: the code page, as the program writes
// it, or UTF-8, as a text editor may have re-saved it.
enum class TextEncoding { CodePage, Utf8, Utf8WithBom };

// The code page (GB18030, which reads GBK as it is) unless the file proves
// otherwise: UTF-8 when it starts with UTF-8's byte-order mark, or when it is
// not valid GB18030 and is UTF-8 throughout but for a few damaged bytes.
// `damagedUtf8` gets how many damaged runs a file read as UTF-8 holds.
TextEncoding textEncodingOf(QByteArrayView bytes, qsizetype* damagedUtf8 = nullptr);
// "GB18030", "UTF-8", "UTF-8（带 BOM）".
QString textEncodingName(TextEncoding encoding);

} // namespace Catalogue
