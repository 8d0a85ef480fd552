#pragma once

#include <QtGlobal>

// The code page's tables, made at build time from the build machine's ICU
// (tools/code_page): the program itself needs no ICU, which Qt for Windows
// lacks.
namespace CodePageTables {

// GB18030 two-byte codes by (lead << 8 | trail) - 0x8000, lead 80..FF and
// any trail; 0 where no character is, so that a lookup needs no range check.
extern const char16_t twoByte[0x8000];

inline char16_t twoByteAt(unsigned lead, unsigned trail)
{
    return twoByte[(lead << 8 | trail) - 0x8000];
}

// Four-byte codes count on from 81 30 81 30 (number 0). Those of the BMP
// come first; the supplementary planes start at SupplementaryStart, one code
// a character in order.
inline constexpr quint32 BmpFourByteCodes = 39420;
inline constexpr quint32 SupplementaryStart = 189000;

// Stretches of the BMP's four-byte codes where consecutive codes are
// consecutive characters. The order of the codes is nearly that of the
// characters, not quite (U+E7C7), so there is a list in each order.
struct FourByteRun
{
    quint32 code;
    char16_t character;
};
extern const FourByteRun runsByCode[];
extern const int runsByCodeCount;
extern const FourByteRun runsByCharacter[];
extern const int runsByCharacterCount;

// The two-byte code (lead << 8 | trail) of each BMP character that has one;
// 0 for the rest (ASCII, surrogates, four-byte codes).
extern const quint16 twoByteCodeOf[0x10000];

// Characters whose code page 936 code has two bytes or is the byte 0: they
// take two columns in fixed-width text.
extern const quint64 wideInCodePage[0x10000 / 64];

} // namespace CodePageTables
