#pragma once

#include <QStringList>

// The values a record's fields may hold, as the record editor offers them.
// One definition for the editor, the file's group order, the row pictures,
// the statistics and the import.
namespace FieldRules {

// Shelf locations, in the order the catalogue file groups them (records with
// no location follow them).
inline const QStringList& Locations()
{
    static const QStringList v = {QStringLiteral("A-1"), QStringLiteral("A-2"), QStringLiteral("B"),
                                  QStringLiteral("C"), QStringLiteral("D")};
    return v;
}

inline const QStringList& Media()
{
    static const QStringList v = {QStringLiteral("DVD-5"), QStringLiteral("DVD-9"),
                                  QStringLiteral("MPEG"), QStringLiteral("MUSIC"),
                                  QStringLiteral("CDROM")};
    return v;
}

// Star grades, best first.
inline const QStringList& Ratings()
{
    static const QStringList v = {QStringLiteral("★★★★"), QStringLiteral("★★★"),
                                  QStringLiteral("★★"), QStringLiteral("★"), QStringLiteral("☆")};
    return v;
}

// The allowed value that `text` plainly means: letter case, spaces, hyphens
// and full-width forms set aside ("dvd-9", "DVD9", " ＤＶＤ－９ " are DVD-9,
// "CD-ROM" is CDROM, "a1" is A-1); empty when it means none.
QString LooseMatch(const QStringList& allowed, QStringView text);

// The longest text a field takes from an import, in characters: far beyond
// any real title or synopsis, and short of what makes a row's painting or a
// save crawl.
inline constexpr int MaxShortText = 1000;
inline constexpr int MaxSynopsisText = 64000;
// MaxSynopsisText for the synopsis, MaxShortText for every other field.
int MaxTextOf(int field);

inline constexpr int MaxDiscs = 99;

// The disc spinners stand at 0 at the top, which means 99 discs.
inline constexpr int DiscsAtPosition(int position)
{
    return MaxDiscs - position;
}
inline constexpr int PositionOfDiscs(int discs)
{
    return MaxDiscs - discs;
}

} // namespace FieldRules
