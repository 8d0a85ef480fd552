#include "catalogue_text_decoder.h"

#include <cstring>

namespace Catalogue {
namespace {

constexpr char16_t Euro = 0x20AC;
// Code page 936 has € as the single byte 80, which GB18030 left unassigned.
constexpr unsigned char EuroByte = 0x80;

bool isAscii(const char* b, const char* e)
{
    for (; b != e; ++b)
        if (static_cast<unsigned char>(*b) >= 0x80)
            return false;
    return true;
}

// Bytes to step over at p: a byte cut short by the end is a step to it.
qsizetype charLength(const char* p, const char* e)
{
    const int n = Gb18030::characterLength(p, e - p);
    return n > 0 ? n : n < 0 ? -n : e - p;
}

} // namespace

QString TextDecoder::decode(const char* b, const char* e)
{
    if (m_utf8)
        return decodeUtf8(b, e);
    // Nearly every text: what the tables cover, straight into the pool.
    // Anything else (€ at 80 among it) starts again the long way.
    if (m_pool) {
        if (QChar* w = m_pool->room(e - b)) {
            const char* p = b;
            QChar* end = m_dec.appendCovered(w, p, e);
            if (p == e)
                return m_pool->take(w, end - w);
        }
    }
    if (isAscii(b, e))
        return m_pool ? m_pool->addLatin1(b, e - b) : QString::fromLatin1(b, e - b);
    const bool hasEuro = std::memchr(b, EuroByte, size_t(e - b));
    if (m_pool && !hasEuro) {
        // Straight into the pool, sparing a copy of nearly every text.
        if (QChar* w = m_pool->room(m_dec.requiredSpace(e - b)))
            return m_pool->take(w, m_dec.appendToBuffer(w, QByteArrayView(b, e - b)) - w);
    }
    m_scratch.clear();
    if (!hasEuro) {
        appendDecoded(b, e);
    } else {
        // 80 is also a valid second byte, so find the ones that stand alone.
        const char* seg = b;
        const char* p = b;
        while (p != e) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == EuroByte) {
                appendDecoded(seg, p);
                m_scratch.append(QChar(Euro));
                seg = ++p;
            } else {
                p += charLength(p, e);
            }
        }
        appendDecoded(seg, e);
    }
    // Copy out at its exact size: decoding into the QString itself would
    // leave the worst-case capacity allocated for every text of the table.
    if (m_pool)
        return m_pool->add(m_scratch.constData(), m_scratch.size());
    return QString(m_scratch.constData(), m_scratch.size());
}

const char* TextDecoder::decodeQuoted(const char* b, const char* end, QString* text)
{
    if (!m_pool || m_utf8)
        return nullptr;
    // However long the text, the pool has room for the rest of the file.
    QChar* w = m_pool->room(end - b);
    if (!w)
        return nullptr;
    const char* p = b;
    QChar* e = m_dec.appendCovered(w, p, end, '"');
    if (p == end || *p != '"')
        return nullptr;
    *text = m_pool->take(w, e - w);
    return p;
}

// A catalogue a text editor re-saved: never more units than bytes.
QString TextDecoder::decodeUtf8(const char* b, const char* e)
{
    const QByteArrayView in(b, e - b);
    if (m_pool) {
        if (QChar* w = m_pool->room(e - b))
            return m_pool->take(w, m_utf8Dec.appendToBuffer(w, in) - w);
    }
    return m_utf8Dec.decode(in);
}

void TextDecoder::appendDecoded(const char* b, const char* e)
{
    if (b == e)
        return;
    const qsizetype old = m_scratch.size();
    m_scratch.resize(old + m_dec.requiredSpace(e - b));
    const QChar* end = m_dec.appendToBuffer(m_scratch.data() + old, QByteArrayView(b, e - b));
    m_scratch.resize(end - m_scratch.constData());
}

QString decodeText(QByteArrayView bytes)
{
    TextDecoder dec;
    return dec.decode(bytes.data(), bytes.data() + bytes.size());
}

} // namespace Catalogue
