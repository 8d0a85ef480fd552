/*
 * Builds the shelf list. There is one section for each configured location, then one for records
 * with no location, then one for each other location in the order first met. Each record goes into
 * exactly one section, in slot order, and DiscTotal counts the discs for each section and for the
 * whole catalogue. CellText gives a row's values column by column.
 */
#include "shelf_list.h"

#include "field_rules.h"
#include "statistics.h"

namespace Shelf {

const QStringList& ColumnNames()
{
    static const QStringList v = {QStringLiteral("碟号"), QStringLiteral("片名"),
                                  QStringLiteral("载体"), QStringLiteral("碟数"),
                                  QStringLiteral("类型"), QStringLiteral("等级"),
                                  QStringLiteral("等待")};
    return v;
}

QString CellText(const State& s, int slot, int column)
{
    switch (column) {
    case DiscNo:
        return s.at(Field::DiscNo, slot).text();
    case Title:
        return s.at(Field::Title, slot).text();
    case Media:
        return s.at(Field::Media, slot).text();
    case Discs:
        return s.at(Field::Discs, slot).text();
    case Genre:
        return s.at(Field::Genre, slot).text();
    case Rating:
        return s.at(Field::Rating, slot).text();
    case Waiting:
        return s.at(Field::Waiting, slot).number() == 1 ? QStringLiteral("等待") : QString();
    }
    return QString();
}

List ListOf(const State& s)
{
    const QStringList& shelves = FieldRules::Locations();
    QList<Section> places;
    for (const QString& loc : shelves)
        places.append({QStringLiteral("位置 ") + loc, loc, {}, {}});
    places.append({QStringLiteral("未定位置"), QStringLiteral("未定位置"), {}, {}});
    // Other locations are appended after the no-location place, so others[k] lives at places[none
    // + 1 + k]; this is why g is offset below.
    const qsizetype none = places.size() - 1;
    // Places other than the five (only from a hand-edited file), as met.
    QStringList others;

    List list;
    QList<int> all;
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        all.append(slot);
        const Cell& c = s.at(Field::Location, slot);
        qsizetype g = -1;
        // An empty cell and empty text both count as no location. A cell with no text pointer
        // keeps g at -1 and is placed among the other locations under its text().
        if (c.isEmpty()) {
            g = none;
        } else if (const QString* t = c.textPtr()) {
            g = t->isEmpty() ? none : shelves.indexOf(*t);
        }
        if (g < 0) {
            const QString loc = c.text();
            g = others.indexOf(loc);
            if (g < 0) {
                others.append(loc);
                places.append({QStringLiteral("其他位置 ") + loc, loc, {}, {}});
                g = others.size() - 1;
            }
            g += none + 1;
        }
        places[g].slotsHere.append(slot);
    }

    // Sections keep only the places that hold records. The totals always keep the configured
    // shelves and also the no-location place, since g <= none includes it, while other places
    // enter only with records.
    for (qsizetype g = 0; g < places.size(); ++g) {
        Section& place = places[g];
        place.discs = DiscTotal(s, place.slotsHere);
        if (!place.slotsHere.isEmpty())
            list.sections.append(place);
        if (g <= none || !place.slotsHere.isEmpty())
            list.totals.append(place);
    }
    list.records = int(all.size());
    list.discs = DiscTotal(s, all);
    return list;
}

} // namespace Shelf
