#include "text_pool.h"

#include <cstring>

TextPool::TextPool(qsizetype units)
{
    m_block.reserve(units);
}

char16_t* TextPool::room(qsizetype size)
{
    if (size + 1 > m_block.capacity() - m_used)
        return nullptr;
    // The block's own size stays 0: its units belong to the texts.
    return m_block.data_ptr().data() + m_used;
}

QString TextPool::take(char16_t* at, qsizetype size)
{
    // Terminated like any other QString, for whoever reads utf16().
    at[size] = 0;
    m_used += size + 1;
    QString::DataPointer& block = m_block.data_ptr();
    block.d_ptr()->ref();
    return QString(QString::DataPointer(block.d_ptr(), at, size));
}

QString TextPool::add(const QChar* text, qsizetype size)
{
    if (size == 0)
        return QString(text, 0);
    char16_t* at = room(size);
    if (!at)
        return QString(text, size);
    std::memcpy(at, text, size_t(size) * sizeof(char16_t));
    return take(at, size);
}

QString TextPool::addLatin1(const char* text, qsizetype size)
{
    if (size == 0)
        return QString::fromLatin1(text, 0);
    char16_t* at = room(size);
    if (!at)
        return QString::fromLatin1(text, size);
    for (qsizetype i = 0; i < size; ++i)
        at[i] = static_cast<unsigned char>(text[i]);
    return take(at, size);
}
