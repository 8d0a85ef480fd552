#pragma once

#include <QByteArrayView>

// Telling UTF-8 from the code page: files that other programs re-saved or
// wrote come in either, with no label but their bytes.
namespace Utf8 {

inline bool startsWithBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

// Bytes of the strict UTF-8 character at p (an overlong form, a surrogate, a
// value past U+10FFFF or a sequence cut short is none), or 0.
int characterLength(const unsigned char* p, const unsigned char* e);

// The offset of the first byte that is not strict UTF-8, or -1 when all of
// it is. `multiByte` tells whether any character took more than one byte.
qsizetype firstInvalid(QByteArrayView bytes, bool* multiByte = nullptr);

inline bool isValid(QByteArrayView bytes, bool* multiByte = nullptr)
{
    return firstInvalid(bytes, multiByte) < 0;
}

// How far the bytes read as UTF-8. A damaged run (a bad lead byte with the
// continuation bytes after it) counts once.
struct Tally
{
    qsizetype invalid = 0;   // damaged runs
    qsizetype multiByte = 0; // characters of more than one byte

    // UTF-8 throughout but for a few damaged bytes: a sector gone bad, one
    // character cut by an editor. Text in the code page fails far more often.
    bool fewDamaged() const { return invalid <= 8 + multiByte / 32; }
};

// Stops counting as soon as the bytes are no longer fewDamaged(), so that a
// file in the code page costs a look at its first few characters only.
Tally tally(QByteArrayView bytes);

} // namespace Utf8
