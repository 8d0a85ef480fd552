#pragma once

// Columns a character takes in the synopsis lines: 2 when its code page 936
// code has two bytes or is 0, otherwise 1 (also for characters the code page
// lacks), from a table made at build time.
class CodePageWidths
{
public:
    int columns(char32_t c) const;
    // Nothing to open any more: the table is compiled in.
    void open() {}
};
