#pragma once

// What the undo suites share: the table to the cell, its bytes, and small
// catalogues.

#include "catalogue_codec.h"
#include "lists.h"
#include "scripted_screen.h"
#include "tst_views_fixture.h"

#include <QDate>

#include <bit>

namespace UndoSupport {

inline const QDate SaveDate(2003, 12, 24);

// Every cell of every slot and the count: undo must give back exactly this,
// stale copies in free slots and field 10 included.
inline quint64 TableHash(const State& s)
{
    quint64 h = 1469598103934665603ull ^ quint64(s.RecCount);
    auto mix = [&h](quint64 x) { h = (h ^ x) * 1099511628211ull; };
    for (const State::Column& column : s.AnimeData) {
        for (const Cell& c : column) {
            mix(quint64(c.kind()));
            if (const QString* t = c.textPtr())
                mix(qHash(*t, 7) ^ quint64(t->size()) << 40);
            else if (c.isNumber())
                mix(std::bit_cast<quint64>(c.number()));
        }
    }
    return h;
}

inline QByteArray Saved(const State& s)
{
    return Catalogue::serialiseCatalogue(s, SaveDate);
}

// Records fill slots 1..RecCount, ids equal slots, nothing above.
inline bool IdsHold(const State& s, QString* why)
{
    for (int slot = 1; slot < State::Slots; ++slot) {
        const double id = s.at(Field::Id, slot).number();
        if (id != (slot <= s.RecCount ? slot : 0)) {
            *why = QStringLiteral("slot %1 has id %2 with %3 records")
                       .arg(slot)
                       .arg(id)
                       .arg(s.RecCount);
            return false;
        }
    }
    return true;
}

inline std::unique_ptr<State> Loaded(const QByteArray& bytes)
{
    auto s = State::create();
    if (Catalogue::parseCatalogue(bytes, *s).result == Catalogue::ParseResult::Damaged)
        qFatal("test catalogue does not load");
    return s;
}

// n short records (every third at C, the rest at A-1), all of them in the
// all-records view, row `row` current.
inline std::unique_ptr<State> ListedRecords(int n, int row = 1)
{
    auto s = LoadedState();
    for (int k = 1; k <= n; ++k) {
        PutRecord(*s, k,
                  {.title = QStringLiteral("片%1").arg(k),
                   .rating = "★",
                   .location = k % 3 == 0 ? "C" : "A-1"});
    }
    s->RecCount = n;
    s->ViewMode = View::All;
    ScriptedScreen quiet;
    RefreshList(*s, quiet);
    s->ListRow = row;
    RefreshList(*s, quiet);
    return s;
}

} // namespace UndoSupport
