#include "export_formats.h"

#include "csv_columns.h"
#include "field_rules.h"
#include "statistics.h"
#include "view_screens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Export {
namespace {

constexpr int Columns = ::CsvColumns::Count;

// The find window's figures, caught instead of shown.
class StatFigures : public FindWindowScreen
{
public:
    void setFindWindowShown(bool) override {}
    void setFindText(const QString&) override {}
    void setFindDisc(const QString&, int) override {}
    void setFindMode(int) override {}
    void setStatLabel(int index, const QString& text) override { labels[index] = text; }

    QString labels[15];
};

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

struct Group
{
    QString location;
    QString heading;
    QList<int> members;
};

// Groups in the order the catalogue file writes them: the five shelves, no
// location, then any other location (only from a hand-edited file) as met.
QList<Group> groupsOf(const State& s)
{
    QList<Group> groups;
    for (const QString& loc : FieldRules::Locations())
        groups.append({loc, QStringLiteral("位置 ") + loc, {}});
    groups.append({QString(), QStringLiteral("未定位置"), {}});
    const qsizetype none = groups.size() - 1;
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        const Cell& c = s.at(Field::Location, slot);
        qsizetype g = -1;
        if (c.isEmpty()) {
            g = none;
        } else if (const QString* t = c.textPtr()) {
            g = t->isEmpty() ? none : FieldRules::Locations().indexOf(*t);
        }
        if (g < 0) {
            const QString loc = c.text();
            g = none + 1;
            while (g < groups.size() && groups[g].location != loc)
                ++g;
            if (g == groups.size())
                groups.append({loc, QStringLiteral("其他位置 ") + loc, {}});
        }
        groups[g].members.append(slot);
    }
    return groups;
}

const char Style[] = R"(
body { font-family: "宋体", "SimSun", "AR PL UMing CN", serif; margin: 1.5em; color: #000; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.15em; margin: 1.2em 0 0.4em; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #666; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
th { background: #eee; }
td.n, th.n { text-align: right; }
tfoot td { font-weight: bold; }
@media print {
  body { margin: 0; }
  section + section { break-before: page; }
  thead { display: table-header-group; }
  tfoot { display: table-row-group; }
  tr { break-inside: avoid; }
}
)";

} // namespace

const QStringList& CsvColumns()
{
    return ::CsvColumns::Chinese();
}

const QStringList& JsonKeys()
{
    return ::CsvColumns::English();
}

int FieldOfColumn(int column)
{
    return Field::Title + column;
}

QByteArray ToCsv(const State& s, Csv::Encoding encoding)
{
    QString out;
    Csv::appendRow(out, CsvColumns());
    QStringList row;
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        row.clear();
        // Numbers as the file holds them: a hand-edited 2.5 stays 2.5.
        for (int c = 0; c < Columns; ++c)
            row.append(s.at(FieldOfColumn(c), slot).text());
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

QByteArray ToHtml(State& s, const QString& name)
{
    StatFigures stats;
    CountStats(s, stats);
    const QList<Group> groups = groupsOf(s);

    QString out;
    out.reserve(s.RecCount * 120 + 4096);
    const QString title = QStringLiteral("碟片清单 — ") + escaped(name);
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta "
                          "charset=\"utf-8\">\n<title>%1</title>\n<style>%2</style>\n</head>\n"
                          "<body>\n<h1>%1</h1>\n")
               .arg(title, QString::fromUtf8(Style));
    if (s.RecCount == 0)
        out += QStringLiteral("<p>碟库中没有记录。</p>\n");

    for (qsizetype g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        if (group.members.isEmpty())
            continue;
        long long discs = 0;
        out += QStringLiteral("<section>\n<h2>%1</h2>\n<table>\n<thead><tr><th>碟号</th><th>片名"
                              "</th><th>载体</th><th class=\"n\">碟数</th><th>类型</th><th>等级</"
                              "th><th>等待</th></tr></thead>\n<tbody>\n")
                   .arg(escaped(group.heading));
        for (int slot : group.members) {
            discs += s.at(Field::Discs, slot).whole();
            out += QLatin1String("<tr><td>") + escaped(s.at(Field::DiscNo, slot).text());
            out += QLatin1String("</td><td>") + escaped(s.at(Field::Title, slot).text());
            out += QLatin1String("</td><td>") + escaped(s.at(Field::Media, slot).text());
            out +=
                QLatin1String("</td><td class=\"n\">") + escaped(s.at(Field::Discs, slot).text());
            out += QLatin1String("</td><td>") + escaped(s.at(Field::Genre, slot).text());
            out += QLatin1String("</td><td>") + escaped(s.at(Field::Rating, slot).text());
            out += QLatin1String("</td><td>");
            if (s.at(Field::Waiting, slot).number() == 1)
                out += QStringLiteral("等待");
            out += QLatin1String("</td></tr>\n");
        }
        // The five shelves show the find window's own figures.
        const QString total =
            g < FieldRules::Locations().size() ? stats.labels[5 + g] : QString::number(discs);
        out += QStringLiteral("</tbody>\n<tfoot><tr><td colspan=\"3\">%1 条记录</td><td "
                              "class=\"n\">%2</td><td colspan=\"3\">碟</td></tr></tfoot>\n"
                              "</table>\n</section>\n")
                   .arg(group.members.size())
                   .arg(total);
    }

    out += QStringLiteral("<section>\n<h2>合计</h2>\n<table>\n<thead><tr><th>位置</th><th "
                          "class=\"n\">碟数</th></tr></thead>\n<tbody>\n");
    for (qsizetype i = 0; i < FieldRules::Locations().size(); ++i)
        out += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td></tr>\n")
                   .arg(escaped(FieldRules::Locations()[i]), stats.labels[5 + i]);
    out += QStringLiteral("</tbody>\n<tfoot><tr><td>全部</td><td class=\"n\">%1</td></tr></"
                          "tfoot>\n</table>\n</section>\n</body>\n</html>\n")
               .arg(stats.labels[1]);
    return out.toUtf8();
}

} // namespace Export
