#pragma once

#include <QStringEncoder>

#include <bitset>
#include <optional>

// Columns a character takes in the synopsis lines: 2 when its code page 936
// code has two bytes or is 0, otherwise 1 (also for characters the code page
// lacks). The code page is asked a character at a time, the first time each
// one is met: building the whole table up front cost the first refresh after
// start-up several milliseconds.
class CodePageWidths
{
public:
    CodePageWidths();
    // A copy keeps what was learnt; the converter is its own.
    CodePageWidths(const CodePageWidths& other);
    CodePageWidths& operator=(const CodePageWidths& other);
    int columns(char32_t c);
    // Opens the code page's converter now rather than at the first question.
    void open();

private:
    bool isWide(char16_t c);

    // Opened when first needed: the process's first converter costs about a
    // millisecond, which the start of the program does not wait for.
    std::optional<QStringEncoder> m_enc;
    std::bitset<0x10000> m_known;
    std::bitset<0x10000> m_wide;
};
