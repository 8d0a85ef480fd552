#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// GB18030 from tables made at build time, with the same results as Qt's ICU
// converter ("GB18030", stateless) for every input: ICU is missing where Qt is
// built without it (Windows), and the tables are several times faster.
namespace Gb18030 {

// What the bytes at p make, for everything that walks GB18030 text: 1, 2 or
// 4 for a character of that many bytes; -n when the n bytes there decode to
// one U+FFFD (malformed, or a code no character has); 0 when the end cuts
// short a character (decoding drops those bytes). `avail` is at least 1.
int characterLength(const char* p, qsizetype avail);

class Decoder
{
public:
    // Enough room in UTF-16 units for decoding `bytes` bytes.
    qsizetype requiredSpace(qsizetype bytes) const { return bytes; }
    // Decodes `in` into `out`, returning the end of what was written.
    QChar* appendToBuffer(QChar* out, QByteArrayView in);
    // Decodes from `p` up to the first byte that starts no whole character:
    // never more units than bytes. Leaves `p` at the first byte not decoded.
    QChar* appendCovered(QChar* out, const char*& p, const char* e);
    // The same, stopping also at the first `stop` (an ASCII byte) that starts
    // a character.
    QChar* appendCovered(QChar* out, const char*& p, const char* e, char stop);
};

class Encoder
{
public:
    // Enough room in bytes for encoding `units` UTF-16 units.
    qsizetype requiredSpace(qsizetype units) const { return 4 * units; }
    // Encodes `in` into `out`, returning the end of what was written. A lone
    // surrogate half becomes 1A, or nothing when it is a high half at the end.
    char* appendToBuffer(char* out, QStringView in);
    // Encodes from `p` up to the first lone surrogate half. Needs room for
    // four bytes per unit; leaves `p` at the first unit not encoded.
    char* appendCovered(char* out, const char16_t*& p, const char16_t* e);
};

QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

} // namespace Gb18030
