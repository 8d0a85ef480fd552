#pragma once

#include "cell.h"

#include <array>

// The record table alone: what the catalogue holds and what a change to it
// changes. State holds it with everything that is shown around it.
struct RecordTable
{
    static constexpr int MaxRecords = 5000;
    static constexpr int Slots = MaxRecords + 1; // slot 0 never holds a record
    static constexpr int Fields = 11;

    // Field-major so that a filter scans one contiguous column.
    using Column = std::array<Cell, Slots>;
    // Fields 0 to 10 of one slot.
    using Row = std::array<Cell, Fields>;
    std::array<Column, Fields> AnimeData;
    int RecCount = 0;

    Cell& at(int field, int slot) { return AnimeData[field][slot]; }
    const Cell& at(int field, int slot) const { return AnimeData[field][slot]; }
    bool holdsRecord(int slot) const { return !AnimeData[0][slot].isZero(); }

    Row row(int slot) const
    {
        Row r;
        for (int f = 0; f < Fields; ++f)
            r[f] = AnimeData[f][slot];
        return r;
    }
    void setRow(int slot, const Row& r)
    {
        for (int f = 0; f < Fields; ++f)
            AnimeData[f][slot] = r[f];
    }
};

// Field numbers of a record.
namespace Field {
enum : int {
    Id = 0,
    Title = 1,
    Media = 2,
    Discs = 3,
    Genre = 4,
    Rating = 5,
    Location = 6,
    Synopsis = 7,
    DiscNo = 8,
    Waiting = 9,
    Spare = 10
};
}
