#include "text_pool.h"

#include <cstring>

namespace {
constexpr int RefBatch = 1024;
}

TextPool::TextPool(qsizetype units)
{
    m_block.reserve(units);
}

TextPool::~TextPool()
{
    // m_block's own reference keeps the count above 0 here.
    if (m_spareRefs)
        m_block.data_ptr().d_ptr()->ref_.fetchAndSubRelaxed(m_spareRefs);
}

QChar* TextPool::room(qsizetype size)
{
    if (size + 1 > m_block.capacity() - m_used)
        return nullptr;
    // The block's own size stays 0: its units belong to the texts.
    return reinterpret_cast<QChar*>(m_block.data_ptr().data() + m_used);
}

QString TextPool::take(QChar* at, qsizetype size)
{
    if (size == 0)
        return QString(at, 0);
    auto* units = reinterpret_cast<char16_t*>(at);
    // Terminated like any other QString, for whoever reads utf16().
    units[size] = 0;
    m_used += size + 1;
    QString::DataPointer& block = m_block.data_ptr();
    if (m_spareRefs == 0) {
        block.d_ptr()->ref_.fetchAndAddRelaxed(RefBatch);
        m_spareRefs = RefBatch;
    }
    --m_spareRefs;
    return QString(QString::DataPointer(block.d_ptr(), units, size));
}

QString TextPool::add(const QChar* text, qsizetype size)
{
    if (size == 0)
        return QString(text, 0);
    QChar* at = room(size);
    if (!at)
        return QString(text, size);
    std::memcpy(at, text, size_t(size) * sizeof(QChar));
    return take(at, size);
}

QString TextPool::addLatin1(const char* text, qsizetype size)
{
    if (size == 0)
        return QString::fromLatin1(text, 0);
    QChar* at = room(size);
    if (!at)
        return QString::fromLatin1(text, size);
    for (qsizetype i = 0; i < size; ++i)
        at[i] = QLatin1Char(text[i]);
    return take(at, size);
}
