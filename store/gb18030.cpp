#include "gb18030.h"

#include "code_page_tables.h"

#include <QtEndian>

#include <algorithm>

namespace Gb18030 {
namespace {

using namespace CodePageTables;

constexpr char32_t SupplementaryBase = 0x10000;
constexpr char16_t Replacement = 0xFFFD;
// What ICU writes for a UTF-16 unit it cannot encode.
constexpr uchar Substitute = 0x1A;

// The character of a four-byte code by its number, or 0 for none.
char32_t fourByteCharacter(quint32 code)
{
    if (code < BmpFourByteCodes) {
        const FourByteRun* r =
            std::upper_bound(runsByCode, runsByCode + runsByCodeCount, code,
                             [](quint32 c, const FourByteRun& run) { return c < run.code; });
        --r; // the first run starts at code 0
        return char32_t(r->character + (code - r->code));
    }
    if (code >= SupplementaryStart && code - SupplementaryStart <= 0x10FFFF - SupplementaryBase)
        return SupplementaryBase + (code - SupplementaryStart);
    return 0;
}

quint32 fourByteCodeOfBmp(char16_t u)
{
    const FourByteRun* r =
        std::upper_bound(runsByCharacter, runsByCharacter + runsByCharacterCount, u,
                         [](char16_t c, const FourByteRun& run) { return c < run.character; });
    --r; // the first run starts at U+0080, below every character asked
    return r->code + (u - r->character);
}

// The one rule of what bytes make a character, with the character found on
// the way (`cp`, for a positive length).
int decodeAt(const uchar* p, qsizetype avail, char32_t* cp)
{
    const uchar c = p[0];
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if (c == 0x80 || c == 0xFF)
        return -1;
    if (avail < 2)
        return 0;
    const uchar c1 = p[1];
    if (c1 >= 0x40 && c1 != 0x7F) {
        // A trail FF goes with the lead into the replacement.
        *cp = twoByteAt(c, c1);
        return *cp ? 2 : -2;
    }
    // Anything else after the lead is read again: it may start a character.
    if (c1 < 0x30 || c1 > 0x39)
        return -1;
    if (avail < 3)
        return 0;
    if (p[2] < 0x81 || p[2] == 0xFF)
        return -1;
    if (avail < 4)
        return 0;
    if (p[3] < 0x30 || p[3] > 0x39)
        return -1;
    const quint32 code =
        ((c - 0x81u) * 10 + (c1 - 0x30u)) * 1260 + (p[2] - 0x81u) * 10 + (p[3] - 0x30u);
    *cp = fourByteCharacter(code);
    return *cp ? 4 : -4;
}

char16_t* put(char16_t* w, char32_t cp)
{
    if (cp < SupplementaryBase) {
        *w++ = char16_t(cp);
    } else {
        *w++ = QChar::highSurrogate(cp);
        *w++ = QChar::lowSurrogate(cp);
    }
    return w;
}

// ASCII and two-byte codes, the common case, up to the first other byte or
// the last byte. Kept apart so that the compiler keeps it all in registers.
// With Stops, also up to the first `stop` (an ASCII byte) that starts a
// character.
template <bool Stops>
Q_NEVER_INLINE char16_t* decodeCommon(const uchar*& at, const uchar* e, char16_t* w, uchar stop)
{
    const uchar* p = at;
    for (;;) {
        // Two two-byte codes at a time through runs of hanzi.
        while (e - p >= 4 && (p[0] & p[2]) >= 0x80) {
            const char16_t u0 = twoByteAt(p[0], p[1]);
            const char16_t u1 = twoByteAt(p[2], p[3]);
            if (!u0 || !u1)
                break;
            w[0] = u0;
            w[1] = u1;
            w += 2;
            p += 4;
        }
        if (e - p < 2)
            break;
        const uchar c = p[0];
        if (c < 0x80) {
            if (Stops && c == stop)
                break;
            *w++ = c;
            ++p;
            continue;
        }
        const char16_t u = twoByteAt(c, p[1]);
        if (!u)
            break;
        *w++ = u;
        p += 2;
    }
    at = p;
    return w;
}

// Whole characters only with Covered: it stops where decoding would write a
// replacement or drop bytes.
template <bool Covered, bool Stops>
QChar* decodeFrom(QChar* out, const char*& at, const char* e, uchar stop)
{
    const auto* p = reinterpret_cast<const uchar*>(at);
    const auto* const end = reinterpret_cast<const uchar*>(e);
    auto* w = reinterpret_cast<char16_t*>(out);
    for (;;) {
        w = decodeCommon<Stops>(p, end, w, stop);
        if (p == end)
            break;
        if (Stops && *p == stop)
            break;
        char32_t cp = 0;
        const int n = decodeAt(p, end - p, &cp);
        if (n > 0) {
            w = put(w, cp);
            p += n;
        } else if (Covered) {
            break;
        } else if (n < 0) {
            *w++ = Replacement;
            p += -n;
        } else {
            p = end;
        }
    }
    at = reinterpret_cast<const char*>(p);
    return reinterpret_cast<QChar*>(w);
}

// The four bytes of the `linear`th code counted from the first byte `lead`
// (81 for the BMP, 90 for the supplementary planes).
inline uchar* putFourBytes(uchar* w, quint32 linear, uchar lead)
{
    w[3] = uchar(0x30 + linear % 10);
    linear /= 10;
    w[2] = uchar(0x81 + linear % 126);
    linear /= 126;
    w[1] = uchar(0x30 + linear % 10);
    w[0] = uchar(lead + linear / 10);
    return w + 4;
}

template <bool Covered> uchar* encodeFrom(const char16_t*& at, const char16_t* e, uchar* w)
{
    const char16_t* p = at;
    while (p != e) {
        // Two at a time through runs of two-byte codes, the common case.
        while (e - p >= 2) {
            const quint32 c0 = twoByteCodeOf[p[0]];
            const quint32 c1 = twoByteCodeOf[p[1]];
            // Every two-byte code's lead has its top bit set; 0 has not.
            if (!(c0 & c1 & 0x8000))
                break;
            qToBigEndian(c0 << 16 | c1, w);
            w += 4;
            p += 2;
        }
        if (p == e)
            break;
        const char16_t u = *p;
        if (u < 0x80) {
            *w++ = uchar(u);
            ++p;
        } else if (const quint16 code = twoByteCodeOf[u]) {
            qToBigEndian(code, w);
            w += 2;
            ++p;
        } else if (!QChar::isSurrogate(u)) {
            w = putFourBytes(w, fourByteCodeOfBmp(u), 0x81);
            ++p;
        } else if (QChar::isHighSurrogate(u) && e - p >= 2 && QChar::isLowSurrogate(p[1])) {
            w = putFourBytes(w, QChar::surrogateToUcs4(u, p[1]) - SupplementaryBase, 0x90);
            p += 2;
        } else if (Covered) {
            break;
        } else if (QChar::isHighSurrogate(u) && e - p == 1) {
            ++p; // waits for a low half that never comes: dropped
        } else {
            *w++ = Substitute;
            ++p;
        }
    }
    at = p;
    return w;
}

} // namespace

int characterLength(const char* p, qsizetype avail)
{
    char32_t cp;
    return decodeAt(reinterpret_cast<const uchar*>(p), avail, &cp);
}

QChar* Decoder::appendToBuffer(QChar* out, QByteArrayView in)
{
    const char* p = in.data();
    return decodeFrom<false, false>(out, p, p + in.size(), 0);
}

QChar* Decoder::appendCovered(QChar* out, const char*& p, const char* e)
{
    return decodeFrom<true, false>(out, p, e, 0);
}

QChar* Decoder::appendCovered(QChar* out, const char*& p, const char* e, char stop)
{
    return decodeFrom<true, true>(out, p, e, uchar(stop));
}

char* Encoder::appendToBuffer(char* out, QStringView in)
{
    const char16_t* p = in.utf16();
    return reinterpret_cast<char*>(
        encodeFrom<false>(p, p + in.size(), reinterpret_cast<uchar*>(out)));
}

char* Encoder::appendCovered(char* out, const char16_t*& p, const char16_t* e)
{
    return reinterpret_cast<char*>(encodeFrom<true>(p, e, reinterpret_cast<uchar*>(out)));
}

QString decode(QByteArrayView bytes)
{
    Decoder dec;
    QString out(dec.requiredSpace(bytes.size()), Qt::Uninitialized);
    out.truncate(dec.appendToBuffer(out.data(), bytes) - out.constData());
    return out;
}

QByteArray encode(QStringView text)
{
    Encoder enc;
    QByteArray out(enc.requiredSpace(text.size()), Qt::Uninitialized);
    out.truncate(enc.appendToBuffer(out.data(), text) - out.constData());
    return out;
}

} // namespace Gb18030
