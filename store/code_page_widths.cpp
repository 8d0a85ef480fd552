/*
 * Looks up a character's columns in the build-time bit table.
 */
#include "code_page_widths.h"

#include "code_page_tables.h"

int CodePageWidths::columns(char32_t c) const
{
    if (c >= 0x10000)
        return 1;
    return (CodePageTables::wideInCodePage[c / 64] >> (c % 64)) & 1 ? 2 : 1;
}
