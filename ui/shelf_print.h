#pragma once

#include "state.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QPaintDevice;
class QPainter;
class QPrinter;

// The shelf list on paper: a table per location, each starting a page, the
// titles wrapping and the other columns on one line, the column headers again
// at the top of every page, and the catalogue's name, the location and the
// page number above every page. Laid out and painted here rather than by a
// rich-text document, which takes seconds to lay out and paint a table of
// thousands of rows.
class ShelfPrint
{
public:
    // Takes what it prints from `s` now. Every page names the catalogue at
    // `path` by its folder and file; the whole path follows the totals when
    // it fits a line.
    ShelfPrint(const State& s, const QString& path);

    // Told the pages done and the pages in all; false stops the printing.
    using Progress = std::function<bool(int done, int total)>;
    // Lays the list out for the printer's paper and prints it (the printer's
    // page range, when it has one). The pages printed.
    int print(QPrinter* printer, const Progress& progress = {});
    // Lays the list out for the paper of `printer`; the page count.
    int layOut(QPrinter* printer);

private:
    static constexpr int Columns = 7;
    using Cells = std::array<QString, Columns>;
    struct Table
    {
        QString heading;
        QString place;
        QList<Cells> rows;
        QString records;
        QString discs;
    };
    // What stands on a page, top to bottom.
    struct Item
    {
        enum Kind {
            Heading,
            Heads,
            Row,
            Foot,
            Note,
            TotalsHeads,
            TotalsRow,
            TotalsFoot,
            Path
        } kind;
        int table; // index into m_tables; -1 for the totals
        int row;
        qreal y;
        qreal height;
        int lines; // title lines of a row
    };
    struct Page
    {
        QString place;
        QList<Item> items;
    };

    void measure(QPaintDevice* device);
    int titleLines(const QString& title, QPaintDevice* device) const;
    void paintPage(QPainter& painter, const Page& page, int number);
    void paintRow(QPainter& painter, const Item& item, const Cells& cells, const QFont& font,
                  bool shaded);
    void paintTotals(QPainter& painter, const Item& item);

    QString m_name;
    QString m_pathLine;
    QList<Table> m_tables;
    QString m_emptyNote;
    // The totals: place, records, discs; the whole last.
    QList<std::array<QString, 3>> m_totals;

    // Laid out for the last printer, in its dots.
    QFont m_body, m_bold, m_heading;
    qreal m_width = 0, m_bodyTop = 0, m_bodyHeight = 0;
    qreal m_pad = 0, m_line = 0, m_pen = 0;
    std::array<qreal, Columns> m_columnX{};
    std::array<qreal, Columns> m_columnWidth{};
    std::array<qreal, 3> m_totalsX{};
    std::array<qreal, 3> m_totalsWidth{};
    int m_titleLinesMax = 1;
    QList<Page> m_pages;
};
