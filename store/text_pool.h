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

    QString add(const QChar* text, qsizetype size);
    QString addLatin1(const char* text, qsizetype size);

private:
    char16_t* room(qsizetype size);
    QString take(char16_t* at, qsizetype size);

    QString m_block;
    qsizetype m_used = 0;
};
