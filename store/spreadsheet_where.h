#pragma once

#include <QString>

#include <compare>
#include <tuple>

// A place in a file another program wrote (a spreadsheet's CSV), numbered as
// the spreadsheet shows it: the header row is row 1 and every record one row,
// whatever line breaks its cells hold; an empty line is an empty row. The
// column is the value's place in its row, from 1 (A). A column of 0 stands
// for the whole row, a row of 0 for no one place.
struct Where
{
    int row = 0;
    int column = 0;
    QString header; // the column's name in the header row, as a message shows it

    // The place alone: the name only says it.
    friend bool operator==(const Where& a, const Where& b)
    {
        return a.row == b.row && a.column == b.column;
    }
    friend std::strong_ordering operator<=>(const Where& a, const Where& b)
    {
        return std::tie(a.row, a.column) <=> std::tie(b.row, b.column);
    }
};

// A column as spreadsheets letter it: 1 "A", 26 "Z", 27 "AA".
QString ColumnLetters(int column);

// How every message names a place in such a file: "第 7 行 C 列（存放位置）",
// "第 7 行 C 列" for a column with no name, "第 7 行", or nothing for no one
// place.
QString WhereText(const Where& where);
