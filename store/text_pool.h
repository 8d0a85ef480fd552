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
    // take() with the size written makes it a text of the pool.
    QChar* room(qsizetype size);
    QString take(QChar* at, qsizetype size);

private:
    QString m_block;
    qsizetype m_used = 0;
    // References to the block taken ahead and not yet handed to a text: one
    // atomic add for many texts instead of one each.
    int m_spareRefs = 0;
};
