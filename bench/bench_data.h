#pragma once

// A deterministic full catalogue for the whole-program bench: 5000 records,
// synopses of 420-500 hanzi, about 5 MB once written in GBK.

#include "catalogue_codec.h"
#include "gb18030.h"
#include "state.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>

namespace BenchData {

class Rng
{
public:
    std::uint32_t next()
    {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return m_x;
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint32_t m_x = 2463534242u;
};

// The 3755 common hanzi of GB2312 (rows B0..D7), read with the program's own
// tables: Qt for Windows has no ICU converters.
inline QString hanziPool()
{
    QByteArray bytes;
    for (int hi = 0xB0; hi <= 0xD7; ++hi)
        for (int lo = 0xA1; lo <= 0xFE; ++lo)
            if (!(hi == 0xD7 && lo > 0xF9))
                bytes.append(char(hi)).append(char(lo));
    return Gb18030::decode(bytes);
}

inline QString words(Rng& rng, const QString& pool, int n)
{
    QString out;
    out.reserve(n + n / 20 + 1);
    for (int i = 0; i < n; ++i) {
        out += pool.at(rng.below(int(pool.size())));
        if (i % 23 == 22)
            out += rng.below(8) == 0 ? QStringLiteral("\r\n") : QStringLiteral("，");
    }
    return out;
}

// Every synopsis ends with it, and no other field holds it: a search for it
// lists every record, and only after reading each one to its end.
inline const QString EveryRecord = QStringLiteral("。");
// Occurs nowhere: the pool never holds 龘.
inline const QString NoRecord = QStringLiteral("的龘");

// The first `records` records of the full catalogue (the same ones whatever
// the count).
inline std::unique_ptr<State> fullCatalogue(int records = State::MaxRecords)
{
    auto st = State::create();
    Rng rng;
    const QString pool = hanziPool();
    const QString media[] = {"DVD-5", "DVD-9", "MPEG", "MUSIC", "CDROM", ""};
    const QString ratings[] = {"★★★★", "★★★", "★★", "★", "☆", ""};
    const QString locations[] = {"A-1", "A-2", "B", "C", "D", ""};
    for (int slot = 1; slot <= records; ++slot) {
        st->at(Field::Id, slot) = Cell(slot);
        st->at(Field::Title, slot) = Cell(words(rng, pool, 4 + rng.below(10)));
        st->at(Field::Media, slot) = Cell(media[rng.below(6)]);
        st->at(Field::Discs, slot) = Cell(rng.below(100));
        st->at(Field::Genre, slot) = Cell(words(rng, pool, 2 + rng.below(3)));
        st->at(Field::Rating, slot) = Cell(ratings[rng.below(6)]);
        st->at(Field::Location, slot) = Cell(locations[rng.below(6)]);
        st->at(Field::Synopsis, slot) = Cell(words(rng, pool, 420 + rng.below(81)) + EveryRecord);
        st->at(Field::DiscNo, slot) =
            Cell(QStringLiteral("%1-%2").arg(QChar(u'A' + rng.below(4))).arg(rng.below(100)));
        st->at(Field::Waiting, slot) = Cell(rng.below(10) == 0 ? 1 : 0);
    }
    st->RecCount = records;
    return st;
}

// "Anime.ini" of that catalogue, from the program's own writer.
inline QByteArray fullCatalogueBytes(int records = State::MaxRecords)
{
    return Catalogue::serialiseCatalogue(*fullCatalogue(records), QDate(2003, 12, 24));
}

inline QByteArray emptyCatalogueBytes()
{
    return QByteArrayLiteral("0\r\n");
}

} // namespace BenchData
