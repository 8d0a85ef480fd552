#pragma once

#include <QString>

// The texts of one load in a single allocation. Each text is a QString that
// shares the block, ref-counted like any implicitly shared string: a text
// changed later detaches into its own allocation, and the block is freed
// with the last text that uses it. Saves an allocation, its header and its
// rounding for each of the table's tens of thousands of texts.
class TextPool
{
public:
    // Room for `units` UTF-16 units; texts beyond it get their own allocation.
    explicit TextPool(qsizetype units);
    ~TextPool();
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    QString add(const QChar* text, qsizetype size);
    QString addLatin1(const char* text, qsizetype size);

    // Where a text of at most `size` units may be written, or nullptr; then
    // take() with the size written makes it a text of the pool. Inline: a
    // load calls them for nearly every field.
    QChar* room(qsizetype size)
    {
        if (size + 1 > m_block.capacity() - m_used)
            return nullptr;
        // The block's own size stays 0: its units belong to the texts.
        return reinterpret_cast<QChar*>(m_block.data_ptr().data() + m_used);
    }
    QString take(QChar* at, qsizetype size)
    {
        if (size == 0)
            return QString(at, 0);
        auto* units = reinterpret_cast<char16_t*>(at);
        // Terminated like any other QString, for whoever reads utf16().
        units[size] = 0;
        m_used += size + 1;
        QString::DataPointer& block = m_block.data_ptr();
        if (m_spareRefs == 0)
            takeRefs();
        --m_spareRefs;
        return QString(QString::DataPointer(block.d_ptr(), units, size));
    }

private:
    void takeRefs();

    QString m_block;
    qsizetype m_used = 0;
    // References to the block taken ahead and not yet handed to a text: one
    // atomic add for many texts instead of one each.
    int m_spareRefs = 0;
};
