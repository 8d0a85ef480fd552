#include "record_moves.h"

#include "state.h"

#include <algorithm>

void MoveRecordsDown(State& s, int first, int last)
{
    if (first < 0 || last >= State::Slots || first >= last)
        return;
    // From the end backwards, so nothing is overwritten before it moved on.
    for (int f = Field::Title; f <= Field::Waiting; ++f) {
        State::Column& c = s.AnimeData[f];
        std::copy_backward(c.begin() + first, c.begin() + last, c.begin() + last + 1);
    }
}

void MoveRecordsUp(State& s, int first, int last)
{
    if (first < 0 || last >= State::Slots || first >= last)
        return;
    for (int f = Field::Title; f <= Field::Waiting; ++f) {
        State::Column& c = s.AnimeData[f];
        std::copy(c.begin() + first + 1, c.begin() + last + 1, c.begin() + first);
    }
}
