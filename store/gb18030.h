#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

// GB18030 with the same results as Qt's ICU converter ("GB18030", stateless),
// several times faster. Two-byte codes, the four-byte codes of the BMP and
// the BMP's encodings come from tables that ICU itself fills the first time
// they are needed; the supplementary planes follow the standard's linear
// mapping. From the first byte sequence or UTF-16 unit the tables do not
// cover (malformed, unassigned, a lone surrogate half) to the end of the
// input, ICU does the work: a stateless converter restarts at every complete
// character, so the result is the same as ICU's for the whole input.
namespace Gb18030 {

class Decoder
{
public:
    // Enough room in UTF-16 units for decoding `bytes` bytes.
    qsizetype requiredSpace(qsizetype bytes) const;
    // Decodes `in` into `out`, returning the end of what was written.
    QChar* appendToBuffer(QChar* out, QByteArrayView in);
    // Decodes from `p` as far as the tables go, without ICU: never more
    // units than bytes. Leaves `p` at the first byte not decoded.
    QChar* appendCovered(QChar* out, const char*& p, const char* e);
    // The same, stopping also at the first `stop` (an ASCII byte) that starts
    // a character.
    QChar* appendCovered(QChar* out, const char*& p, const char* e, char stop);

private:
    QStringDecoder m_icu{"GB18030", QStringDecoder::Flag::Stateless};
};

class Encoder
{
public:
    // Enough room in bytes for encoding `units` UTF-16 units.
    qsizetype requiredSpace(qsizetype units) const;
    // Encodes `in` into `out`, returning the end of what was written.
    char* appendToBuffer(char* out, QStringView in);
    // Encodes from `p` as far as the tables go, without ICU. Needs room for
    // four bytes per unit; leaves `p` at the first unit not encoded.
    char* appendCovered(char* out, const char16_t*& p, const char16_t* e);

private:
    QStringEncoder m_icu{"GB18030", QStringEncoder::Flag::Stateless};
};

} // namespace Gb18030
