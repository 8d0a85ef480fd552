#pragma once

#include <QByteArrayView>

// Telling UTF-8 from the code page: files that other programs re-saved or
// wrote come in either, with no label but their bytes.
namespace Utf8 {

inline bool startsWithBom(QByteArrayView bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF");
}

// The offset of the first byte that is not strict UTF-8 (an overlong form, a
// surrogate, a value past U+10FFFF, a sequence cut short), or -1 when all of
// it is. `multiByte` tells whether any character took more than one byte.
qsizetype firstInvalid(QByteArrayView bytes, bool* multiByte = nullptr);

inline bool isValid(QByteArrayView bytes, bool* multiByte = nullptr)
{
    return firstInvalid(bytes, multiByte) < 0;
}

} // namespace Utf8
