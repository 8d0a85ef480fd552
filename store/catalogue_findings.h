#pragma once

#include "state.h"

#include <QList>
#include <QString>

// What a catalogue that reads may still hold that the record editor never
// stores: a value outside the fixed sets, a title twice. Found on the table,
// placed in the file by the caller (recordFieldOffsets).
namespace Catalogue {

struct OddValue
{
    int slot = 0;
    int field = 0; // Field::Media .. Field::Waiting
};

// Media, grade and location that are none of their values or empty; discs
// that are not a whole number 0..99; a waiting flag not 0 or 1. In slot
// order, fields ascending.
QList<OddValue> oddValues(const State& s);

// Every title (not empty) that more than one record has: the slots of each,
// ascending, the titles in the order of their first slot.
QList<QList<int>> duplicateTitles(const State& s);

} // namespace Catalogue
