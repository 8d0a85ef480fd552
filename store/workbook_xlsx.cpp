// The first worksheet of an Office Open XML workbook: the parts the package
// relations lead to, its shared strings, and the number formats that make a
// number a date.
#include "workbook_parts.h"

#include <QHash>

namespace Workbook::Parts {
namespace {

// Matches the local name alone, whatever the namespace prefix, and the first match wins. A missing
// attribute gives an empty view, so toInt and toLongLong give 0.
QStringView attribute(const QXmlStreamReader& xml, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName)
            return a.value();
    return {};
}

// "_x000D_" is how the format writes a character XML cannot hold.
QString unescape(const QString& text)
{
    // With no "_x" in the text no escape is possible, and the text is returned as it is.
    if (!text.contains(u"_x"))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is exactly seven characters: "_x", four hex digits and "_". The test i + 6 <
        // size keeps the closing underscore inside the text. Example: "a_x000D_b" at i = 1 parses
        // "000D" as 13, appends that character, and jumps to the closing underscore, giving "a",
        // character 13, then "b".
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = QStringView(text).sliced(i + 2, 4).toUInt(&ok, 16);
            // When the four characters are not hex, the underscore is copied as an ordinary
            // character and scanning goes on from the next one.
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text of a shared string or an inline one: its runs joined, without the
// phonetic guides some East Asian sheets carry beside the text.
QString richText(QXmlStreamReader& xml)
{
    // Expects the reader on the start tag of the string element (si or is). depth counts the
    // elements entered other than t and rPh, so the end tag met at depth 0 is the element's own
    // and ends the loop. readElementText and skipCurrentElement consume their own end tags, so
    // those never reach the count.
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"t")
                text += xml.readElementText();
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (xml.isEndElement() && depth-- == 0) {
            break;
        }
    }
    return unescape(text);
}

struct Relation
{
    QString type;
    QString target; // a part name, from the package root
};

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/". A name without a slash gives empty, the
// package root.
QString folderOf(const QString& part)
{
    return part.left(part.lastIndexOf(u'/') + 1);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The empty name of the package itself gives
// "_rels/.rels".
QString relationsOf(const QString& part)
{
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(part.lastIndexOf(u'/') + 1) +
           QStringLiteral(".rels");
}

// A target starting with "/" counts from the package root; any other target counts from the part's
// folder. A ".." with nothing left to climb is dropped. Example: folder "xl/worksheets/" and
// target "../sharedStrings.xml" give "xl/sharedStrings.xml".
QString resolved(const QString& folder, QStringView target)
{
    const QString path =
        target.startsWith(u'/') ? target.sliced(1).toString() : folder + target.toString();
    // "worksheets/../sharedStrings.xml"
    QStringList out;
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"..") {
            if (!out.isEmpty())
                out.removeLast();
        } else if (piece != u".") {
            out += piece;
        }
    }
    return out.join(u'/');
}

// Types are matched by their ending, so any namespace URI works. When several relations share a
// type, the hash's iteration order decides which one wins.
QString targetOfType(const QHash<QString, Relation>& relations, QStringView typeEnd)
{
    for (const Relation& r : relations)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return QString();
}

// Runs `onStart` at every element's start until the part ends.
template <typename F>
bool readPart(Archive& archive, const QString& part, QString* error, F onStart)
{
    // When the part cannot be opened, archive.part has already set `error`. A callback may read
    // further itself or call raiseError, which ends the loop.
    const auto device = archive.part(part, error);
    if (!device)
        return false;
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            onStart(xml);
    }
    if (xml.hasError()) {
        *error = xmlFailure(archive, xml, part);
        return false;
    }
    return true;
}

bool readRelations(Archive& archive, const QString& part, QHash<QString, Relation>* relations,
                   QString* error)
{
    // A part without a relations file simply has no relations, which is not an error. Relations
    // are keyed by Id, and a repeated Id keeps the last one.
    const QString name = archive.find(relationsOf(part));
    return name.isEmpty() || readPart(archive, name, error, [&](QXmlStreamReader& xml) {
               if (xml.name() == u"Relationship")
                   relations->insert(attribute(xml, u"Id").toString(),
                                     {attribute(xml, u"Type").toString(),
                                      resolved(folderOf(part), attribute(xml, u"Target"))});
           });
}

// Used only for format ids that the styles part does not define itself. Ids not listed show
// numbers as plain numbers.
DateKind builtInDateKind(int id)
{
    switch (id) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 57:
    case 58:
        return DateKind::Date;
    case 22:
        return DateKind::DateTime;
    case 18:
    case 19:
    case 20:
    case 21:
    case 32:
    case 33:
    case 34:
    case 35:
    case 45:
    case 46:
    case 47:
    case 55:
    case 56:
        return DateKind::Time;
    default:
        return DateKind::None;
    }
}

// What each cell style shows its number as, by the style's index.
bool readStyles(Archive& archive, const QString& part, QList<DateKind>* kinds, QString* error)
{
    // Formats are gathered by id across the whole part, and kinds are computed only at the end, so
    // a numFmt that comes after cellXfs still applies. Only xf elements inside cellXfs are
    // counted, so that the list index equals the index a cell's s attribute names. A custom format
    // with a built-in id overrides the built-in kind.
    QHash<int, QString> formats;
    QList<int> formatOfStyle;
    bool inCellStyles = false;
    const auto device = archive.part(part, error);
    if (!device)
        return false;
    QXmlStreamReader xml(device.get());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                formats.insert(attribute(xml, u"numFmtId").toInt(),
                               attribute(xml, u"formatCode").toString());
            else if (xml.name() == u"cellXfs")
                inCellStyles = true;
            else if (inCellStyles && xml.name() == u"xf")
                formatOfStyle += attribute(xml, u"numFmtId").toInt();
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellStyles = false;
        }
    }
    if (xml.hasError()) {
        *error = xmlFailure(archive, xml, part);
        return false;
    }
    for (const int id : formatOfStyle)
        kinds->append(formats.contains(id) ? dateKindOfFormat(formats.value(id))
                                           : builtInDateKind(id));
    return true;
}

// Holds the shared strings in order, a date kind for each style index, and whether day counts
// start in 1904.
struct Context
{
    QStringList shared;
    QList<DateKind> kinds;
    bool from1904 = false;
};

// A cell's text from its type, its value and its style; false when it names
// a shared string there is none of.
bool cellText(const Context& context, QStringView type, int style, const QString& value,
              QString* text)
{
    // The value is an index into the shared strings. Non-numeric or out-of-range input is the only
    // case that returns false.
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = value.toLongLong(&ok);
        if (!ok || index < 0 || index >= context.shared.size())
            return false;
        *text = context.shared.at(index);
    } else if (type == u"str" || type == u"e") {
        *text = unescape(value);
    } else if (type == u"b") {
        *text = value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == u"d") {
        *text = isoDateText(value);
    } else {
        // This branch covers "n" and a missing type. A value that does not parse is kept as its
        // text. Example: 45000 under a date style becomes a date; under style 0, serialDateText
        // gives empty and it stays "45000".
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok) {
            *text = value;
            return true;
        }
        const DateKind kind =
            style >= 0 && style < context.kinds.size() ? context.kinds.at(style) : DateKind::None;
        *text = serialDateText(number, kind, context.from1904);
        if (text->isEmpty())
            *text = generalNumber(number);
    }
    return true;
}

bool readWorksheet(Archive& archive, const QString& part, const Context& context,
                   QList<QStringList>* rows, QString* error)
{
    // row and column follow cells that carry no reference: a row without r follows the previous
    // row, and a cell without r takes the next column.
    SheetBuilder sheet;
    struct Range
    {
        qint64 top, left, bottom, right;
    };
    QList<Range> merged;
    qint64 row = -1;
    qint64 column = -1;
    QString refusal;
    const bool read = readPart(archive, part, error, [&](QXmlStreamReader& xml) {
        if (xml.name() == u"row") {
            const qint64 number = attribute(xml, u"r").toLongLong();
            row = number > 0 ? number - 1 : row + 1;
            // Reset at each row, so the row's first unreferenced cell lands in column 0.
            column = -1;
        } else if (xml.name() == u"c") {
            qint64 refRow = 0;
            // A reference sets both positions: "C7" gives column 2 and row 6.
            const qint64 refColumn = columnOfReference(attribute(xml, u"r"), &refRow);
            column = refColumn >= 0 ? refColumn : column + 1;
            if (refRow > 0)
                row = refRow - 1;
            const QString type = attribute(xml, u"t").toString();
            const QStringView style = attribute(xml, u"s");
            // A cell without s uses style 0.
            const int styleIndex = style.isEmpty() ? 0 : style.toInt();
            QString value;
            bool inlineText = false;
            // Walks c's children up to its end tag. Formulas and other children are skipped, so a
            // formula cell shows its cached v.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    value = richText(xml);
                    inlineText = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            QString text;
            // Inline text is already final. cellText's numeric branch would otherwise turn a
            // number-like string into a formatted number.
            if (inlineText) {
                text = value;
            } else if (!value.isEmpty() && !cellText(context, type, styleIndex, value, &text)) {
                refusal = damaged(QStringLiteral("单元格引用了不存在的共享文字 %1").arg(value));
                // raiseError ends readPart's loop, and readPart then sets `error` to xmlFailure's
                // damage text. The refusal is kept apart so that it can be put back afterwards.
                xml.raiseError(refusal);
                return;
            }
            if (!sheet.set(row, column, text)) {
                refusal = sheet.error();
                xml.raiseError(refusal);
            }
        } else if (xml.name() == u"mergeCell") {
            // A ref without exactly one colon is skipped. Example: "B2:D3" gives top 1, left 1,
            // bottom 2, right 3.
            const QStringList corners = attribute(xml, u"ref").toString().split(u':');
            if (corners.size() == 2) {
                qint64 top = 0, bottom = 0;
                const qint64 left = columnOfReference(corners[0], &top);
                const qint64 right = columnOfReference(corners[1], &bottom);
                if (left >= 0 && right >= 0 && top > 0 && bottom > 0)
                    merged += {top - 1, left, bottom - 1, right};
            }
        }
    });
    if (!refusal.isEmpty())
        *error = refusal;
    if (!read)
        return false;
    // Merges are cleared only after every cell is in, since cells may arrive in any order.
    for (const Range& r : merged)
        sheet.clearMerged(r.top, r.left, r.bottom, r.right);
    *rows = sheet.take();
    return true;
}

} // namespace

bool readXlsx(Archive& archive, Sheet* sheet, QString* error)
{
    QHash<QString, Relation> packageRelations;
    // The package relations lead to the workbook, whose relations lead to everything else. Shared
    // strings and styles must be in the context before the worksheet is read, because cells name
    // them by index.
    if (!readRelations(archive, QString(), &packageRelations, error))
        return false;
    QString workbook = targetOfType(packageRelations, u"/officeDocument");
    // Falls back to the usual name when the relation is missing or points at no part.
    if (workbook.isEmpty() || archive.find(workbook).isEmpty())
        workbook = archive.find(QStringLiteral("xl/workbook.xml"));
    if (workbook.isEmpty()) {
        *error = QStringLiteral("不是工作簿：压缩包里没有表格");
        return false;
    }
    Context context;
    QString sheetRelation;
    bool haveSheet = false;
    if (!readPart(archive, workbook, error, [&](QXmlStreamReader& xml) {
            if (xml.name() == u"workbookPr") {
                const QStringView v = attribute(xml, u"date1904");
                context.from1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet" && !haveSheet) {
                haveSheet = true;
                sheet->name = attribute(xml, u"name").toString();
                sheetRelation = attribute(xml, u"id").toString();
            }
        }))
        return false;
    QHash<QString, Relation> relations;
    if (!readRelations(archive, workbook, &relations, error))
        return false;
    // The sheet name stays empty and there are no rows.
    if (!haveSheet)
        return true; // a workbook without sheets: nothing in it
    // An unknown id gives an empty type, which is reported as damage.
    const Relation first = relations.value(sheetRelation);
    if (!first.type.endsWith(u"/worksheet")) {
        *error = first.type.endsWith(u"/chartsheet")
                     ? QStringLiteral("第一张工作表“%1”是图表，没有单元格").arg(sheet->name)
                     : damaged(QStringLiteral("找不到工作表“%1”").arg(sheet->name));
        return false;
    }
    const QString shared = archive.find(targetOfType(relations, u"/sharedStrings"));
    // Shared strings and styles are optional. Without shared strings, any "s" cell fails as
    // damaged; without styles, every number shows as a number.
    if (!shared.isEmpty() && !readPart(archive, shared, error, [&](QXmlStreamReader& xml) {
            if (xml.name() == u"si")
                context.shared += richText(xml);
        }))
        return false;
    const QString styles = archive.find(targetOfType(relations, u"/styles"));
    if (!styles.isEmpty() && !readStyles(archive, styles, &context.kinds, error))
        return false;
    const QString part = archive.find(first.target);
    if (part.isEmpty()) {
        *error = damaged(QStringLiteral("缺少 %1").arg(first.target));
        return false;
    }
    return readWorksheet(archive, part, context, &sheet->rows, error);
}

} // namespace Workbook::Parts
