#include "statistics.h"

#include "field_rules.h"

QString ShareText(long long dvdDiscs, long long totalDiscs)
{
    if (totalDiscs == 0)
        return QStringLiteral("0%");
    const double share = double(dvdDiscs) / double(totalDiscs) * 100;
    // 15 significant digits first, so 7.000000000000001 reads as 7; the cut
    // to five characters then truncates without rounding. 'g' stays in fixed
    // notation here: the smallest possible share is above 1e-4.
    return QString::number(share, 'g', 15).left(5) + u'%';
}

void CountStats(State& s, FindWindowScreen& screen)
{
    const QStringList& locations = FieldRules::Locations();
    const QStringList& ratings = FieldRules::Ratings();

    long long total = 0, dvd = 0, waiting = 0;
    long long byLocation[5] = {}, byRating[5] = {};
    for (int slot = 0; slot < State::Slots; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        // A fractional count can only come from a hand-edited file; it counts
        // rounded down, as the disc searches read it.
        const long long discs = s.at(Field::Discs, slot).whole();
        total += discs;
        const QString* media = s.at(Field::Media, slot).textPtr();
        if (media && media->startsWith(u"DVD"))
            dvd += discs;
        if (s.at(Field::Waiting, slot).number() == 1)
            waiting += discs;
        for (int i = 0; i < 5; ++i) {
            if (s.at(Field::Location, slot).equalsText(locations[i]))
                byLocation[i] += discs;
            if (s.at(Field::Rating, slot).equalsText(ratings[i]))
                byRating[i] += discs;
        }
    }

    screen.setStatLabel(1, QString::number(total));
    screen.setStatLabel(2, QString::number(dvd));
    screen.setStatLabel(3, QString::number(waiting));
    screen.setStatLabel(4, ShareText(dvd, total));
    for (int i = 0; i < 5; ++i)
        screen.setStatLabel(5 + i, QString::number(byLocation[i]));
    for (int i = 0; i < 5; ++i)
        screen.setStatLabel(10 + i, QString::number(byRating[i]));
}
