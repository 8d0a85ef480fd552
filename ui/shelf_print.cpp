/*
 * Lays out and prints the shelf catalogue: one table per location with its rows and a footer of
 * record and disc counts, then a totals table and, where it fits, the full file path. The
 * constructor copies every cell text out of State through Shelf::ListOf and CellText, so measuring
 * and painting read only strings kept here. print calls layOut, which takes the page width from
 * the printer, calls measure for fonts and column widths, and cuts the tables into pages of
 * positioned Items. paintPage then draws one page's items through paintRow and paintTotals.
 * measure and titleLines depend on m_width and m_titleLinesMax, which layOut sets, so layOut must
 * run before any page is painted.
 */
#include "shelf_print.h"

#include "shelf_list.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

namespace {

constexpr qreal BodyPoints = 9;
constexpr qreal HeadingPoints = 12;
// No short column takes more of the width than this; a longer text (only
// from a hand-edited file) is cut short with an ellipsis.
constexpr qreal ShortColumnShare = 0.18;

QFont printFont(qreal points, bool bold)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QTextOption titleWrap()
{
    QTextOption o;
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

// "folder/Anime.ini": enough to tell the catalogue on paper, without the
// user's home and the folders above it.
QString FolderAndFile(const QString& path)
{
    // Native separators become "/" and empty parts are dropped, so "/a/b/Anime.ini" gives "b" and
    // "Anime.ini". A bare file name has fewer than two parts and comes back unchanged.
    const QStringList parts = QDir::fromNativeSeparators(path).split(u'/', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return path;
    return QDir::toNativeSeparators(parts[parts.size() - 2] + u'/' + parts.last());
}

} // namespace

ShelfPrint::ShelfPrint(const State& s, const QString& path) : m_name(FolderAndFile(path))
{
    // The full path gets its own line only when the short name left folders out.
    if (m_name != path)
        m_pathLine = QStringLiteral("碟库文件：") + path;
    const Shelf::List list = Shelf::ListOf(s);
    for (const Shelf::Section& place : list.sections) {
        Table t{place.heading,
                place.heading,
                {},
                QStringLiteral("%1 条记录").arg(place.slotsHere.size()),
                place.discs};
        t.rows.reserve(place.slotsHere.size());
        for (int slot : place.slotsHere) {
            Cells cells;
            // Every column's text is taken now, including the title, so later passes never go back
            // to State.
            for (int c = 0; c < Columns; ++c)
                cells[size_t(c)] = Shelf::CellText(s, slot, c);
            t.rows.append(cells);
        }
        m_tables.append(t);
    }
    // With no records this note is placed after whatever tables there are.
    if (list.records == 0)
        m_emptyNote = QStringLiteral("碟库中没有记录。");
    for (const Shelf::Section& place : list.totals)
        m_totals.append({place.name, QString::number(place.slotsHere.size()), place.discs});
    // The grand total goes last. layOut draws it as TotalsFoot, in bold, apart from the per-place
    // rows.
    m_totals.append({QStringLiteral("全部"), QString::number(list.records), list.discs});
}

void ShelfPrint::measure(QPaintDevice* device)
{
    // Device dots per point. At 600 dpi this is 600/72 ≈ 8.33, so the 2-point padding is about
    // 16.7 dots and the 0.5-point pen about 4.2 dots.
    const qreal dots = device->logicalDpiY() / 72.0;
    m_body = printFont(BodyPoints, false);
    m_bold = printFont(BodyPoints, true);
    m_heading = printFont(HeadingPoints, true);
    const QFontMetricsF body(m_body, device), bold(m_bold, device);
    m_pad = 2 * dots;
    m_pen = 0.5 * dots;
    m_line = body.lineSpacing();

    // Natural widths start from the bold column names, so no column is narrower than its heading.
    std::array<qreal, Columns> natural{};
    for (int c = 0; c < Columns; ++c)
        natural[size_t(c)] = bold.horizontalAdvance(Shelf::ColumnNames()[c]);
    for (const Table& t : m_tables) {
        for (const Cells& cells : t.rows) {
            for (int c = 0; c < Columns; ++c) {
                // The title column is not measured: it gets whatever width the short columns
                // leave, and its text wraps.
                if (c != Shelf::Title)
                    natural[size_t(c)] =
                        qMax(natural[size_t(c)], body.horizontalAdvance(cells[size_t(c)]));
            }
        }
        // The disc column must also hold each table's bold disc total from the footer.
        natural[Shelf::Discs] = qMax(natural[Shelf::Discs], bold.horizontalAdvance(t.discs));
    }
    // shortWidths is summed first because the title width is what remains after it.
    qreal x = 0, shortWidths = 0;
    for (int c = 0; c < Columns; ++c) {
        if (c != Shelf::Title)
            shortWidths += qMin(natural[size_t(c)], m_width * ShortColumnShare) + 2 * m_pad;
    }
    for (int c = 0; c < Columns; ++c) {
        // Columns sit side by side from x = 0, so each X is the sum of the widths before it.
        m_columnX[size_t(c)] = x;
        m_columnWidth[size_t(c)] =
            c == Shelf::Title ? m_width - shortWidths
                              : qMin(natural[size_t(c)], m_width * ShortColumnShare) + 2 * m_pad;
        x += m_columnWidth[size_t(c)];
    }

    std::array<qreal, 3> totals{};
    const QStringList heads = {QStringLiteral("位置"), QStringLiteral("记录数"),
                               QStringLiteral("碟数")};
    // Each totals column starts as wide as its widest bold text: the head text or any row, the
    // grand total included.
    for (int c = 0; c < 3; ++c) {
        totals[size_t(c)] = bold.horizontalAdvance(heads[c]);
        for (const auto& row : m_totals)
            totals[size_t(c)] = qMax(totals[size_t(c)], bold.horizontalAdvance(row[size_t(c)]));
    }
    // The place column wide enough to read as a table, not a strip.
    totals[0] = qMax(totals[0], m_width * 0.15);
    totals[1] = qMax(totals[1], m_width * 0.08);
    totals[2] = qMax(totals[2], m_width * 0.08);
    x = 0;
    for (int c = 0; c < 3; ++c) {
        m_totalsX[size_t(c)] = x;
        // Each totals column is capped at 30% of the width before its padding is added. The
        // minimums just above (15%, 8% and 8%) apply before this cap.
        m_totalsWidth[size_t(c)] = qMin(totals[size_t(c)], m_width * 0.3) + 2 * m_pad;
        x += m_totalsWidth[size_t(c)];
    }
}

int ShelfPrint::titleLines(const QString& title, QPaintDevice* device) const
{
    // An empty title still takes one line, so its row keeps the standard height.
    if (title.isEmpty())
        return 1;
    const qreal width = m_columnWidth[Shelf::Title] - 2 * m_pad;
    // Most titles fit on one line: measured whole, not broken into lines.
    if (QFontMetricsF(m_body, device).horizontalAdvance(title) <= width)
        return 1;
    // Wrapped with the same option and the same inner width that paintRow uses, so the count
    // matches the lines drawn.
    QTextLayout layout(title, m_body, device);
    layout.setTextOption(titleWrap());
    layout.beginLayout();
    int lines = 0;
    // Each line gets the column's inner width. Counting lines until createLine fails gives the
    // wrapped height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    // Capped at m_titleLinesMax, which layOut sets before the first call. paintRow lays out only
    // this many lines, so a longer title is cut there.
    return qBound(1, lines, m_titleLinesMax);
}

int ShelfPrint::layOut(QPrinter* printer)
{
    // The printable area in device pixels at the printer's resolution. All layout is in these
    // units, from its top left.
    const QRectF paper = printer->pageLayout().paintRectPixels(printer->resolution());
    m_width = paper.width();
    measure(printer);
    const QFontMetricsF body(m_body, printer);
    // Two body lines at the top are kept for the page header and its rule.
    m_bodyTop = body.lineSpacing() * 2;
    m_bodyHeight = paper.height() - m_bodyTop;
    const qreal headingHeight = QFontMetricsF(m_heading, printer).lineSpacing() * 1.4;
    const qreal rowHeight = m_line + 2 * m_pad;
    // The most lines a title may take while its row, a heading and the column heads still fit on
    // one page. For example, a body 6000 dots high, a heading of 140, rows of 120 and lines of 100
    // give (6000 - 140 - 240) / 100 = 56 lines.
    m_titleLinesMax = qMax(1, int((m_bodyHeight - headingHeight - 2 * rowHeight) / m_line));

    // Starts with one empty page. newPage reuses a page that has no items yet, so the first table
    // leaves no blank page before it.
    m_pages = {Page{}};
    qreal y = 0;
    auto newPage = [&](const QString& place) {
        if (!m_pages.last().items.isEmpty())
            m_pages.append(Page{});
        m_pages.last().place = place;
        y = 0;
    };
    auto put = [&](Item item) {
        item.y = y;
        y += item.height;
        m_pages.last().items.append(item);
    };
    // Whether an item of this height still fits below y on the current page.
    auto fits = [&](qreal height) { return y + height <= m_bodyHeight; };

    for (int t = 0; t < m_tables.size(); ++t) {
        const Table& table = m_tables[t];
        // Each location starts a page: its sheets can go to its shelf.
        newPage(table.heading);
        put({Item::Heading, t, 0, 0, headingHeight, 1});
        put({Item::Heads, t, 0, 0, rowHeight, 1});
        for (int r = 0; r < table.rows.size(); ++r) {
            const int lines = titleLines(table.rows[r][Shelf::Title], printer);
            const qreal height = lines * m_line + 2 * m_pad;
            // A row that does not fit starts a new page for the same place, with the column heads
            // repeated but not the heading.
            if (!fits(height)) {
                newPage(table.heading);
                put({Item::Heads, t, 0, 0, rowHeight, 1});
            }
            put({Item::Row, t, r, 0, height, lines});
        }
        // The footer is not left hanging past the page: if it does not fit, it goes below repeated
        // heads on a new page.
        if (!fits(rowHeight)) {
            newPage(table.heading);
            put({Item::Heads, t, 0, 0, rowHeight, 1});
        }
        put({Item::Foot, t, 0, 0, rowHeight, 1});
    }
    if (!m_emptyNote.isEmpty())
        put({Item::Note, -1, 0, 0, headingHeight, 1});

    // The totals stay together, after the last table when there is room.
    const qreal gap = y > 0 ? headingHeight : 0;
    // The heading, the heads row and one row per totals entry. Three places plus the grand total
    // give the heading plus 5 rows.
    const qreal totalsHeight = headingHeight + rowHeight * qreal(m_totals.size() + 1);
    // If the gap and the totals do not fit, a fresh page is used and the gap is dropped.
    if (!fits(gap + totalsHeight))
        newPage(QStringLiteral("合计"));
    else
        y += gap;
    // When nothing has named the current page yet, as with no tables, its header names the totals.
    if (m_pages.last().place.isEmpty())
        m_pages.last().place = QStringLiteral("合计");
    put({Item::Heading, -1, 0, 0, headingHeight, 1});
    put({Item::TotalsHeads, -1, 0, 0, rowHeight, 1});
    // Every entry but the last is a per-place row; the last, the grand total, is TotalsFoot.
    for (int r = 0; r + 1 < m_totals.size(); ++r)
        put({Item::TotalsRow, -1, r, 0, rowHeight, 1});
    put({Item::TotalsFoot, -1, int(m_totals.size()) - 1, 0, rowHeight, 1});
    // The whole path only where it fits: on one line, below the totals.
    if (!m_pathLine.isEmpty() && body.horizontalAdvance(m_pathLine) <= m_width &&
        fits(headingHeight + m_line)) {
        y += headingHeight;
        put({Item::Path, -1, 0, 0, m_line, 1});
    }
    return int(m_pages.size());
}

int ShelfPrint::print(QPrinter* printer, const Progress& progress)
{
    const int pages = layOut(printer);
    int from = 1, to = pages;
    // Only an explicit page range narrows the run. A to-page of 0 means the last page, both ends
    // are clamped to the pages laid out, and a from-page past the end prints nothing.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        from = qMax(from, printer->fromPage());
        to = qMin(to, printer->toPage() > 0 ? printer->toPage() : pages);
    }
    QPainter painter(printer);
    // An inactive painter means printing could not start, so nothing is printed.
    if (!painter.isActive())
        return 0;
    int printed = 0;
    for (int page = from; page <= to; ++page) {
        // newPage is called only between pages, never before the first; a failed newPage stops the
        // run.
        if (page != from && !printer->newPage())
            break;
        paintPage(painter, m_pages[page - 1], page);
        ++printed;
        // progress gets the pages printed so far and the number requested; a false return skips
        // the rest.
        if (progress && !progress(printed, to - from + 1))
            break;
    }
    // The pages actually printed, which can be fewer than requested after a cancel or a failed
    // newPage.
    return printed;
}

void ShelfPrint::paintPage(QPainter& painter, const Page& page, int number)
{
    painter.setPen(Qt::black);
    painter.setFont(m_body);
    const QFontMetricsF fm(m_body, painter.device());
    // The page count is that of all laid-out pages, not of the range being printed.
    const QString right =
        QStringLiteral("%1　第 %2 页，共 %3 页").arg(page.place).arg(number).arg(m_pages.size());
    const QRectF line(0, 0, m_width, fm.lineSpacing());
    // The left title is elided in the middle to the width the right side leaves, less four
    // paddings, so the two never overlap and both ends of the name stay readable.
    const QString left = fm.elidedText(QStringLiteral("碟片清单 — ") + m_name, Qt::ElideMiddle,
                                       m_width - fm.horizontalAdvance(right) - 4 * m_pad);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, left);
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, right);
    // The rule lies between the header line and the body, which starts at two line spacings.
    const qreal rule = fm.lineSpacing() * 1.3;
    painter.setPen(QPen(Qt::black, m_pen));
    painter.drawLine(QPointF(0, rule), QPointF(m_width, rule));

    painter.save();
    painter.translate(0, m_bodyTop);
    // Built once, on the first call, from the column names.
    static const Cells heads = [] {
        Cells c;
        for (int i = 0; i < Columns; ++i)
            c[size_t(i)] = Shelf::ColumnNames()[i];
        return c;
    }();
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Heading:
            painter.setPen(Qt::black);
            painter.setFont(m_heading);
            painter.drawText(QRectF(0, item.y, m_width, item.height),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             item.table < 0 ? QStringLiteral("合计")
                                            : m_tables[item.table].heading);
            break;
        case Item::Note:
        case Item::Path:
            painter.setPen(Qt::black);
            painter.setFont(m_body);
            painter.drawText(QRectF(0, item.y, m_width, item.height),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             item.kind == Item::Note ? m_emptyNote : m_pathLine);
            break;
        case Item::Heads:
            paintRow(painter, item, heads, m_bold, true);
            break;
        case Item::Row:
            paintRow(painter, item, m_tables[item.table].rows[item.row], m_body, false);
            break;
        case Item::Foot: {
            const Table& t = m_tables[item.table];
            Cells foot;
            // The record count sits in the first span, the disc total under the disc column and a
            // unit word after it.
            foot[0] = t.records;
            foot[Shelf::Discs] = t.discs;
            foot[Shelf::Discs + 1] = QStringLiteral("碟");
            paintRow(painter, item, foot, m_bold, false);
            break;
        }
        case Item::TotalsHeads:
        case Item::TotalsRow:
        case Item::TotalsFoot:
            paintTotals(painter, item);
            break;
        }
    }
    painter.restore();
}

void ShelfPrint::paintRow(QPainter& painter, const Item& item, const Cells& cells,
                          const QFont& font, bool shaded)
{
    const QPen border(QColor(0x66, 0x66, 0x66), m_pen);
    // The footer's words span the columns before and after the disc total.
    const bool foot = item.kind == Item::Foot;
    auto cellRect = [&](int first, int last) {
        return QRectF(m_columnX[size_t(first)], item.y,
                      m_columnX[size_t(last)] + m_columnWidth[size_t(last)] -
                          m_columnX[size_t(first)],
                      item.height);
    };
    QList<std::pair<int, int>> spans;
    // The footer has three spans: everything left of Discs, Discs alone, and everything right of
    // it. This needs Discs to be neither the first nor the last column.
    if (foot)
        spans = {
            {0, Shelf::Discs - 1}, {Shelf::Discs, Shelf::Discs}, {Shelf::Discs + 1, Columns - 1}};
    else
        for (int c = 0; c < Columns; ++c)
            spans.append({c, c});

    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    for (const auto& [first, last] : spans) {
        const QRectF cell = cellRect(first, last);
        if (shaded)
            painter.fillRect(cell, QColor(0xee, 0xee, 0xee));
        painter.setPen(border);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        const QRectF inner = cell.adjusted(m_pad, m_pad, -m_pad, -m_pad);
        const QString& text = cells[size_t(first)];
        // Empty cells keep their border and shading; only the text is skipped.
        if (text.isEmpty())
            continue;
        // Multi-line titles are laid out again, and only item.lines lines are placed, so a title
        // capped by titleLines ends at that line.
        if (first == Shelf::Title && item.kind == Item::Row && item.lines > 1) {
            QTextLayout layout(text, font, painter.device());
            layout.setTextOption(titleWrap());
            layout.beginLayout();
            qreal y = 0;
            for (int n = 0; n < item.lines; ++n) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(inner.width());
                line.setPosition(QPointF(0, y));
                y += m_line;
            }
            layout.endLayout();
            layout.draw(&painter, inner.topLeft());
            continue;
        }
        // Number columns align right so their digits line up; the others align left.
        const Qt::Alignment align =
            (Shelf::IsNumberColumn(first) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        // The widths were measured from these texts: the slack only keeps a
        // rounding error from cutting a text that fits.
        painter.drawText(inner, align | Qt::TextSingleLine,
                         foot ? text : fm.elidedText(text, Qt::ElideRight, inner.width() + m_pad));
    }
}

void ShelfPrint::paintTotals(QPainter& painter, const Item& item)
{
    const bool heads = item.kind == Item::TotalsHeads;
    static const std::array<QString, 3> headTexts = {
        QStringLiteral("位置"), QStringLiteral("记录数"), QStringLiteral("碟数")};
    // The head texts are shared by all pages. The other rows read m_totals at item.row, the
    // entry's index set by layOut.
    const std::array<QString, 3>& texts = heads ? headTexts : m_totals[item.row];
    // Only per-place rows use the body font; the heads and the grand total are bold.
    const QFont& font = item.kind == Item::TotalsRow ? m_body : m_bold;
    painter.setFont(font);
    for (int c = 0; c < 3; ++c) {
        const QRectF cell(m_totalsX[size_t(c)], item.y, m_totalsWidth[size_t(c)], item.height);
        if (heads)
            painter.fillRect(cell, QColor(0xee, 0xee, 0xee));
        painter.setPen(QPen(QColor(0x66, 0x66, 0x66), m_pen));
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        // The place column aligns left and the two counts align right.
        painter.drawText(cell.adjusted(m_pad, m_pad, -m_pad, -m_pad),
                         (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop |
                             Qt::TextSingleLine,
                         texts[size_t(c)]);
    }
}
