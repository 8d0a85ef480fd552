/*
 * Checks a catalogue file the way loading reads it and gathers findings for the command line.
 * CheckCatalogue parses the bytes or takes a table already parsed from them. For a damaged file it
 * records only what a salvaging load can read. Otherwise it turns the parse diagnosis, out-of-set
 * values, duplicate titles and undecodable bytes into CheckFinding entries. Table findings are
 * tied to their fields' byte offsets, converted to line and column through a Locator, and the
 * whole list is sorted by place.
 */
#include "catalogue_check.h"

#include "catalogue_findings.h"
#include "catalogue_scan.h"
#include "field_rules.h"
#include "spreadsheet_columns.h"

#include <QHash>

#include <algorithm>

namespace {

QString choices(const QStringList& values)
{
    return values.join(u'、') + QStringLiteral(" 或空");
}

// The column name comes from the Chinese CSV headers at field - 1. Any field other than the four
// named cases gets the default text, which states the 1-or-0 waiting rule.
QString oddReason(const State& s, const Catalogue::OddValue& odd)
{
    const QString name = CsvColumns::Chinese().at(odd.field - 1);
    const QString value = s.at(odd.field, odd.slot).text();
    switch (odd.field) {
    case Field::Media:
        return QStringLiteral("载体“%1”不是可选的值（%2）")
            .arg(value, choices(FieldRules::Media()));
    case Field::Rating:
        return QStringLiteral("等级“%1”不是可选的值（%2）")
            .arg(value, choices(FieldRules::Ratings()));
    case Field::Location:
        return QStringLiteral("位置“%1”不是可选的值（%2）；保存时这条记录排在最后")
            .arg(value, choices(FieldRules::Locations()));
    case Field::Discs:
        return QStringLiteral("碟数“%1”不是 0 到 %2 的整数")
            .arg(value, QString::number(FieldRules::MaxDiscs));
    default:
        return QStringLiteral("%1“%2”应为 1（在等待区）或 0").arg(name, value);
    }
}

} // namespace

QString CheckFinding::text() const
{
    QString out = severity == Severity::Error ? QStringLiteral("错误：") : QStringLiteral("警告：");
    if (line > 0)
        out += column > 0 ? QStringLiteral("第 %1 行第 %2 列：").arg(line).arg(column)
                          : QStringLiteral("第 %1 行：").arg(line);
    return out + reason;
}

// A damaged file counts as having errors even with an empty list, since the damaged path returns
// before any finding is added.
bool CatalogueCheck::hasErrors() const
{
    return damaged() || std::any_of(findings.begin(), findings.end(), [](const CheckFinding& f) {
               return f.severity == CheckFinding::Severity::Error;
           });
}

QString CatalogueCheck::summaryText() const
{
    QString out = QStringLiteral("%1 条记录，编码 %2")
                      .arg(records)
                      .arg(Catalogue::textEncodingName(outcome.encoding));
    // Any encoding other than the code page gets the note that the next save writes GB18030.
    if (outcome.encoding != Catalogue::TextEncoding::CodePage)
        out += QStringLiteral("（程序下次保存时写回 GB18030）");
    return out;
}

CatalogueCheck CheckCatalogue(QByteArrayView bytes)
{
    auto s = State::create();
    Catalogue::ParseDiagnosis diagnosis;
    // Parses into a fresh table and hands its outcome and diagnosis to the overload below.
    const Catalogue::ParseOutcome outcome = Catalogue::parseCatalogue(bytes, *s, &diagnosis);
    return CheckCatalogue(bytes, *s, outcome, diagnosis);
}

CatalogueCheck CheckCatalogue(QByteArrayView bytes, const State& table,
                              const Catalogue::ParseOutcome& outcome,
                              const Catalogue::ParseDiagnosis& diagnosis)
{
    CatalogueCheck check;
    check.outcome = outcome;
    check.diagnosis = diagnosis;
    check.records = table.RecCount;
    // A damaged file gets no findings. The scratch table only receives what loadReadable salvages,
    // and `readable` reports what a repair would keep.
    if (check.damaged()) {
        auto scratch = State::create();
        check.readable = Catalogue::loadReadable(bytes, *scratch);
        return check;
    }
    const State* s = &table;
    // The reader's own diagnosis is the only Error finding, and it comes with its own line and
    // column.
    if (check.diagnosis.problem != Catalogue::ParseDiagnosis::Problem::None)
        check.findings.append({CheckFinding::Severity::Error, check.diagnosis.line,
                               check.diagnosis.column,
                               Catalogue::diagnosisReason(check.diagnosis)});

    // offsets holds ten field starts per record in file order, so slot 2, field 3 reads index
    // (2-1)*10+3 = 13; an index past the end yields 0.
    const QList<qint64> offsets = Catalogue::recordFieldOffsets(bytes);
    // Where field `field` of the record in `slot` starts; the file's order is
    // the slots' order.
    const auto offsetOf = [&](int slot, int field) {
        return offsets.value(qsizetype(slot - 1) * 10 + field, 0);
    };
    // Findings are first kept with their byte offset, so they can be put in file order before line
    // and column are worked out.
    struct Placed
    {
        qint64 offset;
        CheckFinding finding;
    };
    QList<Placed> placed;
    for (const Catalogue::OddValue& odd : Catalogue::oddValues(*s)) {
        const qint64 offset = offsetOf(odd.slot, odd.field);
        // The reader's own word on that field says more.
        if (check.diagnosis.problem == Catalogue::ParseDiagnosis::Problem::NotANumber &&
            offset == check.diagnosis.offset)
            continue;
        placed.append({offset, {CheckFinding::Severity::Warning, 0, 0, oddReason(*s, odd)}});
    }
    // Each group lists the slots that share one title. Their title offsets are sorted so the
    // Locator is asked in file order, and each group's warning then names every line, for example
    // 第 4、9 行.
    const QList<QList<int>> duplicates = Catalogue::duplicateTitles(*s);
    QList<qint64> titleOffsets;
    for (const QList<int>& group : duplicates)
        for (int slot : group)
            titleOffsets.append(offsetOf(slot, Field::Title));
    std::sort(titleOffsets.begin(), titleOffsets.end());
    QHash<qint64, int> lineOf;
    Catalogue::Locator lines(bytes);
    for (qint64 offset : titleOffsets)
        lineOf.insert(offset, lines.at(offset).line);
    for (const QList<int>& group : duplicates) {
        QStringList where;
        for (int slot : group)
            where << QString::number(lineOf.value(offsetOf(slot, Field::Title)));
        // The group's warning is placed at the title of its first slot.
        placed.append({offsetOf(group.first(), Field::Title),
                       {CheckFinding::Severity::Warning, 0, 0,
                        QStringLiteral("片名“%1”出现了 %2 次（第 %3 行）")
                            .arg(s->at(Field::Title, group.first()).text(),
                                 QString::number(group.size()), where.join(u'、'))}});
    }
    // stable_sort keeps insertion order among findings at the same offset, so odd values stay
    // ahead of duplicate titles.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.offset < b.offset; });
    Catalogue::Locator locate(bytes);
    for (Placed& p : placed) {
        const Catalogue::LineColumn at = locate.at(p.offset);
        p.finding.line = at.line;
        p.finding.column = at.column;
        check.findings.append(std::move(p.finding));
    }
    // Bytes that are no character of the file's encoding are lost at the next
    // save, which writes the code page whole.
    constexpr int BadBytesShown = 100;
    // findBadBytes is given BadBytesShown as its limit and reports the full count through
    // badBytes.
    int badBytes = 0;
    const QString encoding = check.outcome.encoding == Catalogue::TextEncoding::CodePage
                                 ? QStringLiteral("GB18030")
                                 : QStringLiteral("UTF-8");
    for (const Catalogue::BadBytes& b :
         Catalogue::findBadBytes(bytes, check.outcome.encoding, BadBytesShown, &badBytes))
        check.findings.append(
            {CheckFinding::Severity::Warning, b.line, b.column,
             QStringLiteral("字节 %1 不是 %2 编码，读入后成了“\uFFFD”，下次保存时原来的"
                            "字节会丢失")
                 .arg(QString::fromLatin1(b.bytes.toHex(' ').toUpper()), encoding)});
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const CheckFinding& a, const CheckFinding& b) {
                         return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
    // Appended after the sort so this summary always comes last: 130 bad bytes give 100 located
    // warnings and one for the other 30.
    if (badBytes > BadBytesShown)
        check.findings.append({CheckFinding::Severity::Warning, 0, 0,
                               QStringLiteral("另有 %1 处不是 %2 编码的字节")
                                   .arg(badBytes - BadBytesShown)
                                   .arg(encoding)});
    return check;
}
