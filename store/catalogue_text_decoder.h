#pragma once

#include "gb18030.h"
#include "text_pool.h"

#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

// The reader's texts from the file's bytes: GB18030 with € at 80 as in code
// page 936, or UTF-8, into the load's text pool where there is one.
namespace Catalogue {

class TextDecoder
{
public:
    TextDecoder() = default;
    TextDecoder(TextPool* pool, bool utf8) : m_pool(pool), m_utf8(utf8) {}

    QString decode(const char* b, const char* e);

    // The text of a quoted field that starts at b, up to its closing quote,
    // found on the way: nullptr (and nothing taken) when the tables do not
    // cover the text, for the caller to read it the long way.
    const char* decodeQuoted(const char* b, const char* end, QString* text);

private:
    QString decodeUtf8(const char* b, const char* e);
    void appendDecoded(const char* b, const char* e);

    Gb18030::Decoder m_dec;
    QVarLengthArray<QChar, 1024> m_scratch;
    TextPool* m_pool = nullptr;
    bool m_utf8 = false;
    // A byte-order mark inside a text is a character of it.
    QStringDecoder m_utf8Dec{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom};
};

} // namespace Catalogue
