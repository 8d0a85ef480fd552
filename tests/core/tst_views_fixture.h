/*
 * Builds in-memory State tables for the views tests. LoadedState zeroes every column, PutRecord
 * writes one Rec into a slot with the slot number as Id, and StateWith fills slots upward from 1
 * and sets RecCount. Listed and Waiting return the index entries from 1 to ListCount or WaitCount,
 * leaving out entry 0.
 */
#pragma once

// Small record-table fixtures shared by the views suites.

#include "state.h"

#include <QList>
#include <QString>

struct Rec
{
    QString title;
    QString media;
    int discs = 0;
    QString genre;
    QString rating;
    QString location;
    QString synopsis;
    QString discNo;
    int waiting = 0;
};

// Every cell 0, as the table is right after loading.
inline std::unique_ptr<State> LoadedState()
{
    auto s = State::create();
    for (auto& column : s->AnimeData)
        column.fill(Cell(0));
    return s;
}

// The tests rely on the Id that this writes: a slot whose Id is set back to 0 keeps its texts but
// is never listed.
inline void PutRecord(State& s, int slot, const Rec& r)
{
    s.at(Field::Id, slot) = Cell(slot);
    s.at(Field::Title, slot) = Cell(r.title);
    s.at(Field::Media, slot) = Cell(r.media);
    s.at(Field::Discs, slot) = Cell(r.discs);
    s.at(Field::Genre, slot) = Cell(r.genre);
    s.at(Field::Rating, slot) = Cell(r.rating);
    s.at(Field::Location, slot) = Cell(r.location);
    s.at(Field::Synopsis, slot) = Cell(r.synopsis);
    s.at(Field::DiscNo, slot) = Cell(r.discNo);
    s.at(Field::Waiting, slot) = Cell(r.waiting);
}

// Records in slots 1..n; RecCount n.
inline std::unique_ptr<State> StateWith(const QList<Rec>& recs)
{
    auto s = LoadedState();
    for (int i = 0; i < recs.size(); ++i)
        PutRecord(*s, i + 1, recs[i]);
    s->RecCount = int(recs.size());
    return s;
}

inline QList<int> Listed(const State& s)
{
    return QList<int>(s.ListIndex.begin() + 1, s.ListIndex.begin() + 1 + s.ListCount);
}

inline QList<int> Waiting(const State& s)
{
    return QList<int>(s.WaitIndex.begin() + 1, s.WaitIndex.begin() + 1 + s.WaitCount);
}
