#include "utf8.h"

#include <QtGlobal>

#include <cstring>

namespace Utf8 {
namespace {

// Most of a catalogue is ASCII: eight bytes at a time.
const unsigned char* skipAscii(const unsigned char* p, const unsigned char* e)
{
    while (e - p >= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull)
            break;
        p += 8;
    }
    return p;
}

} // namespace

int characterLength(const unsigned char* p, const unsigned char* e)
{
    const unsigned c = *p;
    if (c < 0x80)
        return 1;
    int n = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (e - p <= n)
        return 0;
    for (int i = 1; i <= n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n + 1;
}

qsizetype firstInvalid(QByteArrayView bytes, bool* multiByte)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const e = b + bytes.size();
    const auto* p = b;
    bool multi = false;
    qsizetype bad = -1;
    while (p != e) {
        p = skipAscii(p, e);
        if (p == e)
            break;
        const int n = characterLength(p, e);
        if (n == 0) {
            bad = p - b;
            break;
        }
        multi = multi || n > 1;
        p += n;
    }
    if (multiByte)
        *multiByte = multi;
    return bad;
}

Tally tally(QByteArrayView bytes)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const e = b + bytes.size();
    Tally t;
    for (const auto* p = skipAscii(b, e); p != e; p = skipAscii(p, e)) {
        const int n = characterLength(p, e);
        if (n > 1) {
            ++t.multiByte;
            p += n;
        } else if (n == 1) {
            ++p;
        } else {
            ++t.invalid;
            if (!t.fewDamaged())
                break;
            for (++p; p != e && (*p & 0xC0) == 0x80; ++p) {
            }
        }
    }
    return t;
}

} // namespace Utf8
