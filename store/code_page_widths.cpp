#include "code_page_widths.h"

#include <QByteArray>

CodePageWidths::CodePageWidths() = default;

CodePageWidths::CodePageWidths(const CodePageWidths& other) : CodePageWidths()
{
    m_known = other.m_known;
    m_wide = other.m_wide;
}

CodePageWidths& CodePageWidths::operator=(const CodePageWidths& other)
{
    m_known = other.m_known;
    m_wide = other.m_wide;
    return *this;
}

int CodePageWidths::columns(char32_t c)
{
    if (c >= 0x10000)
        return 1;
    const auto u = char16_t(c);
    if (!m_known.test(u)) {
        m_known.set(u);
        if (isWide(u))
            m_wide.set(u);
    }
    return m_wide.test(u) ? 2 : 1;
}

void CodePageWidths::open()
{
    if (m_enc)
        return;
    m_enc.emplace("GBK");
    if (!m_enc->isValid())
        m_enc.emplace("GB18030");
}

// Two bytes, or the single byte 0; a four-byte GB18030 code, a dropped
// character or a substitute is not in code page 936.
bool CodePageWidths::isWide(char16_t c)
{
    open();
    if (!m_enc->isValid() || QChar::isSurrogate(c))
        return false;
    const QByteArray b = m_enc->encode(QStringView(&c, 1));
    return b.size() == 2 || (b.size() == 1 && b[0] == 0);
}
