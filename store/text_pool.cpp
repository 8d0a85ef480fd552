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

void TextPool::takeRefs()
{
    m_block.data_ptr().d_ptr()->ref_.fetchAndAddRelaxed(RefBatch);
    m_spareRefs = RefBatch;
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
