#pragma once

#include "state.h"

#include <QList>
#include <QString>
#include <QStringList>

// The printable shelf list: one section per location in the catalogue file's
// group order, each record's row, and the totals. The HTML export and the
// printed list are two looks of this one list.
namespace Shelf {

// Row columns, left to right.
enum Column : int { DiscNo, Title, Media, Discs, Genre, Rating, Waiting, ColumnCount };

const QStringList& ColumnNames();
// Everything but the title stays on one line.
inline bool IsShortColumn(int column)
{
    return column != Title;
}
inline bool IsNumberColumn(int column)
{
    return column == Discs;
}
// What a record shows in a column.
QString CellText(const State& s, int slot, int column);

struct Section
{
    QString heading;      // "位置 A-1", "未定位置", "其他位置 Z"
    QString name;         // the totals' name of the place: "A-1", "未定位置", "Z"
    QList<int> slotsHere; // in slot order
    QString discs;        // the disc total, counted as the find window counts
};

struct List
{
    // Only the places that hold records.
    QList<Section> sections;
    // Every place: the five shelves always, then no location and the other
    // places when they hold records. They add up to the whole.
    QList<Section> totals;
    int records = 0;
    QString discs;
};

List ListOf(const State& s);

} // namespace Shelf
