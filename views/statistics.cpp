#include "statistics.h"

#include "field_rules.h"

namespace {

// A hand-edited file can give each record up to 9e18 discs; 5000 of them
// overflow 64 bits, not 128.
__extension__ typedef __int128 Sum;

QString SumText(Sum n)
{
    const bool negative = n < 0;
    QString digits;
    do {
        const int d = int(n % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        n /= 10;
    } while (n != 0);
    return negative ? u'-' + digits : digits;
}

QString ShareOf(double dvdDiscs, double totalDiscs)
{
    if (totalDiscs == 0)
        return QStringLiteral("0%");
    const double share = dvdDiscs / totalDiscs * 100;
    // 15 significant digits first, so 7.000000000000001 reads as 7; the cut
    // to five characters then truncates without rounding. 'g' stays in fixed
    // notation here: the smallest possible share is above 1e-4.
    return QString::number(share, 'g', 15).left(5) + u'%';
}

} // namespace

QString DiscTotal(const State& s, const QList<int>& records)
{
    Sum total = 0;
    for (int slot : records)
        total += s.at(Field::Discs, slot).whole();
    return SumText(total);
}

QString ShareText(long long dvdDiscs, long long totalDiscs)
{
    return ShareOf(double(dvdDiscs), double(totalDiscs));
}

void CountStats(State& s, FindWindowScreen& screen)
{
    const QStringList& locations = FieldRules::Locations();
    const QStringList& ratings = FieldRules::Ratings();

    Sum total = 0, dvd = 0, waiting = 0;
    Sum byLocation[5] = {}, byRating[5] = {};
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

    screen.setStatLabel(1, SumText(total));
    screen.setStatLabel(2, SumText(dvd));
    screen.setStatLabel(3, SumText(waiting));
    screen.setStatLabel(4, ShareOf(double(dvd), double(total)));
    for (int i = 0; i < 5; ++i)
        screen.setStatLabel(5 + i, SumText(byLocation[i]));
    for (int i = 0; i < 5; ++i)
        screen.setStatLabel(10 + i, SumText(byRating[i]));
}
