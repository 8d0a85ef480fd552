/*
 * Scans a State from slot 1 to RecCount without changing it. oddValues checks five fields of each
 * slot against the FieldRules sets and limits, and duplicateTitles groups slots by exact title
 * text through a hash from title to group index.
 */
#include "catalogue_findings.h"

#include "field_rules.h"

#include <QHash>

#include <cmath>

namespace Catalogue {
namespace {

bool inSet(const Cell& c, const QStringList& allowed)
{
    if (c.isEmpty())
        return true;
    const QString* t = c.textPtr();
    // An empty cell passes. A cell that holds no text, a number for instance, has no text pointer
    // and fails, while empty text passes.
    return t && (t->isEmpty() || allowed.contains(*t));
}

bool wholeIn(const Cell& c, int max)
{
    if (c.isEmpty())
        return true;
    if (!c.isNumber())
        return false;
    const double v = c.number();
    // Only whole numbers from 0 to max pass: with max 1, 0.5 fails the floor test and 2 fails the
    // bound.
    return v >= 0 && v <= max && std::floor(v) == v;
}

} // namespace

QList<OddValue> oddValues(const State& s)
{
    QList<OddValue> out;
    for (int slot = 1; slot <= s.RecCount; ++slot) {
        if (!inSet(s.at(Field::Media, slot), FieldRules::Media()))
            out.append({slot, Field::Media});
        if (!wholeIn(s.at(Field::Discs, slot), FieldRules::MaxDiscs))
            out.append({slot, Field::Discs});
        if (!inSet(s.at(Field::Rating, slot), FieldRules::Ratings()))
            out.append({slot, Field::Rating});
        if (!inSet(s.at(Field::Location, slot), FieldRules::Locations()))
            out.append({slot, Field::Location});
        if (!wholeIn(s.at(Field::Waiting, slot), 1))
            out.append({slot, Field::Waiting});
    }
    return out;
}

QList<QList<int>> duplicateTitles(const State& s)
{
    QHash<QString, qsizetype> group;
    QList<QList<int>> groups;
    for (int slot = 1; slot <= s.RecCount; ++slot) {
        const QString title = s.at(Field::Title, slot).text();
        if (title.isEmpty())
            continue;
        const auto it = group.constFind(title);
        if (it == group.constEnd()) {
            group.insert(title, groups.size());
            groups.append(QList<int>{slot});
        } else {
            groups[*it].append(slot);
        }
    }
    // A title seen once leaves a one-slot group, dropped here; removing only after the loop keeps
    // the indices stored in the hash valid while appending.
    groups.removeIf([](const QList<int>& g) { return g.size() < 2; });
    return groups;
}

} // namespace Catalogue
