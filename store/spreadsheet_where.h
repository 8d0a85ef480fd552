#pragma once

#include <QString>

#include <compare>

// A place in a file another program wrote (a spreadsheet's CSV): its row
// and column, both from 1. A column of 0 stands for the whole row, a row of 0
// for no one place. The row is the line of text the value starts on.
struct Where
{
    int row = 0;
    int column = 0;

    friend auto operator<=>(const Where&, const Where&) = default;
};

// How every message names a place in such a file: "第 3 行第 5 列", "第 3 行",
// or nothing for no one place.
QString WhereText(Where where);
