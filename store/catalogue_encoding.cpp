#include "catalogue_encoding.h"

#include "catalogue_scan.h"
#include "utf8.h"

namespace Catalogue {

TextEncoding textEncodingOf(QByteArrayView bytes, qsizetype* damagedUtf8)
{
    if (damagedUtf8)
        *damagedUtf8 = 0;
    if (Utf8::startsWithBom(bytes)) {
        if (damagedUtf8)
            *damagedUtf8 = Utf8::tally(bytes).invalid;
        return TextEncoding::Utf8WithBom;
    }
    const Utf8::Tally utf8 = Utf8::tally(bytes);
    if (utf8.multiByte == 0 || !utf8.fewDamaged())
        return TextEncoding::CodePage;
    // Short texts in the code page are often valid UTF-8 as well (魔女 is
    // c4 a7 c5 ae either way): the code page wins unless it fails more often.
    if (countNonGb18030(bytes, int(utf8.invalid)) <= utf8.invalid)
        return TextEncoding::CodePage;
    if (damagedUtf8)
        *damagedUtf8 = utf8.invalid;
    return TextEncoding::Utf8;
}

QString textEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::CodePage:
        return QStringLiteral("GB18030");
    case TextEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8（带 BOM）");
    }
    return QString();
}

} // namespace Catalogue
