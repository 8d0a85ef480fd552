#include "utf8.h"

#include <QtGlobal>

#include <cstring>

namespace Utf8 {

qsizetype firstInvalid(QByteArrayView bytes, bool* multiByte)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const e = b + bytes.size();
    const auto* p = b;
    bool multi = false;
    qsizetype bad = -1;
    while (p != e) {
        // Most of a catalogue is ASCII: eight bytes at a time.
        while (e - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == e)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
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
            bad = p - b;
            break;
        }
        if (e - p <= n) {
            bad = p - b;
            break;
        }
        bool ok = true;
        for (int i = 1; i <= n && ok; ++i) {
            ok = (p[i] & 0xC0) == 0x80;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        if (!ok || (n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            bad = p - b;
            break;
        }
        multi = true;
        p += n + 1;
    }
    if (multiByte)
        *multiByte = multi;
    return bad;
}

} // namespace Utf8
