#pragma once

#include "screen.h"
#include "state.h"

// Commands on the current record of the main list (and of the waiting list
// for RemoveWaiting). Each ends with the refresh its change needs.

// Frees a slot for a new record and sets EditRec to it. Callers check the
// record limit first.
void MakeRoom(State& s);

void AddRecord(State& s, Screen& screen);
void EditRecord(State& s, Screen& screen);
void DeleteRecord(State& s, Screen& screen);
void CopyRecord(State& s);
void PasteRecord(State& s, Screen& screen);
void SetWaiting(State& s, Screen& screen);

// Which record RemoveWaiting takes out of the waiting area.
enum class WaitTarget {
    WaitList, // the waiting list's current record (its menu, Delete key)
    MainList  // the main list's current record (the waiting toggle of the main menu)
};
void RemoveWaiting(State& s, Screen& screen, WaitTarget target = WaitTarget::WaitList);
