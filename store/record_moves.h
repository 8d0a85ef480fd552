#pragma once

struct RecordTable;

// The two ways records move in the table, by fields 1 to 9 only: field 0 is
// the slot's id and field 10 stays with its slot.

// Slots last down to first + 1 take the fields of the slot before them, so
// that slot first is free for a new record (it keeps its old values, which
// are now also those of first + 1).
void MoveRecordsDown(RecordTable& s, int first, int last);
// Slots first to last - 1 take the fields of the slot after them, closing the
// gap at first (last keeps a stale copy).
void MoveRecordsUp(RecordTable& s, int first, int last);
