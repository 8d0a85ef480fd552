/*
 * Turns the State's records into export formats. CSV and JSON walk every slot in order, column by
 * column. The HTML shelf list takes its sections and totals from Shelf::ListOf and prints each
 * location as its own table. The CSV and JSON columns map onto consecutive record fields starting
 * at Field::Title, so the header names, the JSON keys and FieldOfColumn must keep one order. Each
 * format is built whole in memory and returned as bytes.
 */
#include "export_formats.h"

#include "shelf_list.h"
#include "spreadsheet_columns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Export {
namespace {

constexpr int Columns = ::CsvColumns::Count;

// Replaces each of the five characters that have a meaning in HTML text or quoted attributes with
// its entity, one character at a time; the reserve leaves an eighth spare for the entities.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// In print, each location's section starts a new page, but the totals follow straight on. Table
// headers repeat on every page, and no row is split across pages.
const char Style[] = R"(
@page { size: A4; margin: 12mm 12mm 14mm; }
body { font-family: "宋体", "SimSun", "AR PL UMing CN", serif; margin: 1.5em; color: #000; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.15em; margin: 1.2em 0 0.4em; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #666; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
th { background: #eee; }
td.n, th.n { text-align: right; }
td.s, th.s { white-space: nowrap; width: 1%; }
tfoot td { font-weight: bold; }
table.totals { width: auto; min-width: 40%; }
table.totals th, table.totals td { white-space: nowrap; }
@media print {
  body { margin: 0; font-size: 10pt; }
  h1 { font-size: 1.2em; margin: 0 0 0.3em; }
  h2 { font-size: 1.05em; margin: 0 0 0.3em; }
  th, td { padding: 0.1em 0.3em; }
  section + section { break-before: page; }
  section + section.totals { break-before: auto; }
  section.totals h2 { margin-top: 1em; }
  thead { display: table-header-group; }
  tfoot { display: table-row-group; }
  tr { break-inside: avoid; }
}
)";

// Short columns never wrap; numbers stand to the right.
QLatin1String classOf(int column)
{
    if (Shelf::IsNumberColumn(column))
        return QLatin1String(" class=\"n s\"");
    if (Shelf::IsShortColumn(column))
        return QLatin1String(" class=\"s\"");
    return QLatin1String("");
}

} // namespace

const QStringList& CsvColumns()
{
    return ::CsvColumns::Chinese();
}

const QStringList& JsonKeys()
{
    return ::CsvColumns::English();
}

// Column c is field Field::Title + c, so column 3 is the field three places after the title.
int FieldOfColumn(int column)
{
    return Field::Title + column;
}

QByteArray ToCsv(const State& s, Csv::Encoding encoding)
{
    QString out;
    Csv::appendRow(out, CsvColumns());
    QStringList row;
    // Slots run from 1 to MaxRecords and empty ones are skipped, so a row's position is not its
    // slot number.
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        row.clear();
        // Numbers as the file holds them: a hand-edited 2.5 stays 2.5.
        for (int c = 0; c < Columns; ++c)
            row.append(Csv::guardedValue(s.at(FieldOfColumn(c), slot).text()));
        Csv::appendRow(out, row);
    }
    return Csv::encode(out, encoding);
}

QByteArray ToJson(const State& s)
{
    QJsonArray records;
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        QJsonObject o;
        for (int c = 0; c < Columns; ++c) {
            const int field = FieldOfColumn(c);
            const Cell& cell = s.at(field, slot);
            // Discs becomes a JSON number and Waiting a boolean, true only for the number 1; every
            // other field stays text.
            if (field == Field::Discs)
                o.insert(JsonKeys()[c], cell.number());
            else if (field == Field::Waiting)
                o.insert(JsonKeys()[c], cell.number() == 1);
            else
                o.insert(JsonKeys()[c], cell.text());
        }
        records.append(o);
    }
    return QJsonDocument(records).toJson(QJsonDocument::Indented);
}

QByteArray ToHtml(const State& s, const QString& name)
{
    const Shelf::List list = Shelf::ListOf(s);

    QString out;
    // A rough 160 characters a record, plus room for the head and style, so the string seldom
    // regrows.
    out.reserve(s.RecCount * 160 + 4096);
    const QString title = QStringLiteral("碟片清单 — ") + escaped(name);
    // The escaped title fills %1 twice, in the title element and the heading. The style literal is
    // read as UTF-8 because it holds non-ASCII font names.
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta "
                          "charset=\"utf-8\">\n<title>%1</title>\n<style>%2</style>\n</head>\n"
                          "<body>\n<h1>%1</h1>\n")
               .arg(title, QString::fromUtf8(Style));
    // An empty catalogue gets a note, and the totals table still follows.
    if (list.records == 0)
        out += QStringLiteral("<p>碟库中没有记录。</p>\n");

    // The header row is built once and repeated in every section's table; the column names go in
    // unescaped.
    QString head = QStringLiteral("<thead><tr>");
    for (int c = 0; c < Shelf::ColumnCount; ++c)
        head += QLatin1String("<th") + classOf(c) + u'>' + Shelf::ColumnNames()[c] +
                QLatin1String("</th>");
    head += QLatin1String("</tr></thead>\n");

    for (const Shelf::Section& section : list.sections) {
        out += QStringLiteral("<section>\n<h2>%1</h2>\n<table>\n").arg(escaped(section.heading));
        out += head;
        out += QLatin1String("<tbody>\n");
        for (int slot : section.slotsHere) {
            out += QLatin1String("<tr>");
            for (int c = 0; c < Shelf::ColumnCount; ++c)
                out += QLatin1String("<td") + classOf(c) + u'>' +
                       escaped(Shelf::CellText(s, slot, c)) + QLatin1String("</td>");
            out += QLatin1String("</tr>\n");
        }
        // The foot spans three cells, then a number cell, then three more: twelve records holding
        // 30 discs put 12 in the first span and 30 in the number cell.
        out += QStringLiteral("</tbody>\n<tfoot><tr><td colspan=\"3\">%1 条记录</td><td "
                              "class=\"n\">%2</td><td colspan=\"3\">碟</td></tr></tfoot>\n"
                              "</table>\n</section>\n")
                   .arg(section.slotsHere.size())
                   .arg(section.discs);
    }

    out += QStringLiteral("<section class=\"totals\">\n<h2>合计</h2>\n<table class=\"totals\">\n"
                          "<thead><tr><th>位置</th><th "
                          "class=\"n\">记录数</th><th class=\"n\">碟数</th></tr></thead>\n"
                          "<tbody>\n");
    // One row for each entry of list.totals; the overall records and discs follow in the foot.
    for (const Shelf::Section& place : list.totals)
        out +=
            QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td></tr>\n")
                .arg(escaped(place.name))
                .arg(place.slotsHere.size())
                .arg(place.discs);
    out += QStringLiteral("</tbody>\n<tfoot><tr><td>全部</td><td class=\"n\">%1</td><td "
                          "class=\"n\">%2</td></tr></tfoot>\n</table>\n</section>\n</body>\n"
                          "</html>\n")
               .arg(list.records)
               .arg(list.discs);
    return out.toUtf8();
}

} // namespace Export
