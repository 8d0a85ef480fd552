/*
 * Shifts a range of record slots by one place, field by field over fields 1 to 9, after checking
 * the range.
 */
#include "record_moves.h"

#include "record_table.h"

#include <algorithm>

void MoveRecordsDown(RecordTable& s, int first, int last)
{
    if (first < 0 || last >= RecordTable::Slots || first >= last)
        return;
    // From the end backwards, so nothing is overwritten before it moved on.
    for (int f = Field::Title; f <= Field::Waiting; ++f) {
        RecordTable::Column& c = s.AnimeData[f];
        // With first 2 and last 5, slots 3 to 5 take what slots 2 to 4 held, and slot 2 keeps its
        // values.
        std::copy_backward(c.begin() + first, c.begin() + last, c.begin() + last + 1);
    }
}

void MoveRecordsUp(RecordTable& s, int first, int last)
{
    if (first < 0 || last >= RecordTable::Slots || first >= last)
        return;
    for (int f = Field::Title; f <= Field::Waiting; ++f) {
        RecordTable::Column& c = s.AnimeData[f];
        std::copy(c.begin() + first + 1, c.begin() + last + 1, c.begin() + first);
    }
}
