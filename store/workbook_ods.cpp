// The first table of an OpenDocument spreadsheet. Rows and cells may say they
// repeat up to the sheet's end; only repeats that hold a value are made.
#include "workbook_parts.h"

namespace Workbook::Parts {
namespace {

constexpr QStringView OfficeNs = u"urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr QStringView TableNs = u"urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr QStringView TextNs = u"urn:oasis:names:tc:opendocument:xmlns:text:1.0";

QStringView attribute(const QXmlStreamReader& xml, QStringView ns, QStringView localName)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == localName && a.namespaceUri() == ns)
            return a.value();
    return {};
}

qint64 repeats(const QXmlStreamReader& xml, QStringView localName)
{
    const qint64 n = attribute(xml, TableNs, localName).toLongLong();
    return n > 0 ? n : 1;
}

// The text inside a paragraph: spans and links give their text, notes and
// comments nothing.
void inlineText(QXmlStreamReader& xml, QString* out)
{
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token == QXmlStreamReader::Characters) {
            out->append(xml.text());
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (xml.namespaceUri() == TextNs && name == u"s") {
                // A run of spaces; a few hundred is more than any cell shows.
                const qint64 n = attribute(xml, TextNs, u"c").toLongLong();
                out->append(QString(qsizetype(std::clamp<qint64>(n, 1, 1000)), u' '));
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && name == u"tab") {
                out->append(u'\t');
                xml.skipCurrentElement();
            } else if (xml.namespaceUri() == TextNs && name == u"line-break") {
                out->append(u'\n');
                xml.skipCurrentElement();
            } else if (name == u"annotation" || name == u"note" || name == u"ruby-text") {
                xml.skipCurrentElement();
            } else {
                inlineText(xml, out);
            }
        }
    }
}

// What the cell shows, one line per paragraph; the reader ends on the cell's
// end.
QString shownText(QXmlStreamReader& xml)
{
    QString text;
    bool first = true;
    while (xml.readNextStartElement()) {
        if (xml.namespaceUri() == TextNs && (xml.name() == u"p" || xml.name() == u"h")) {
            if (!std::exchange(first, false))
                text += u'\n';
            inlineText(xml, &text);
        } else {
            xml.skipCurrentElement();
        }
    }
    return text;
}

QString cellText(QXmlStreamReader& xml)
{
    const QString type = attribute(xml, OfficeNs, u"value-type").toString();
    const QString value = attribute(xml, OfficeNs, u"value").toString();
    const QString date = attribute(xml, OfficeNs, u"date-value").toString();
    const QString truth = attribute(xml, OfficeNs, u"boolean-value").toString();
    const QString string = attribute(xml, OfficeNs, u"string-value").toString();
    const QString shown = shownText(xml);
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A truth value a formula gives is a number shown as a word.
    const bool shownAsWord = !shown.isEmpty() && std::none_of(shown.begin(), shown.end(),
                                                              [](QChar c) { return c.isDigit(); });
    if (type == u"float" && ok && !shownAsWord)
        return generalNumber(number);
    if (type == u"date" && !date.isEmpty())
        return isoDateText(date);
    if (type == u"boolean")
        return truth == u"true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == u"string" && !string.isEmpty())
        return string;
    // Percentages, currencies and times as formatted.
    return shown;
}

bool readRow(QXmlStreamReader& xml, SheetBuilder& sheet, qint64* row)
{
    const qint64 count = repeats(xml, u"number-rows-repeated");
    QList<std::pair<qint64, QString>> cells;
    qint64 column = 0;
    while (xml.readNextStartElement()) {
        const bool covered = xml.name() == u"covered-table-cell";
        if (!covered && xml.name() != u"table-cell") {
            xml.skipCurrentElement();
            continue;
        }
        const qint64 across = repeats(xml, u"number-columns-repeated");
        // The cells a merged range covers show nothing.
        QString text;
        if (covered)
            xml.skipCurrentElement();
        else
            text = cellText(xml);
        if (!text.isEmpty())
            for (qint64 k = 0; k < across && column + k <= MaxColumns; ++k)
                cells.append({column + k, text});
        column += across;
    }
    if (!cells.isEmpty())
        for (qint64 k = 0; k < count; ++k)
            for (const auto& [c, text] : cells)
                if (!sheet.set(*row + k, c, text))
                    return false;
    *row += count;
    return true;
}

bool readContent(Archive& archive, Sheet* out, QString* error)
{
    const QString part = archive.find(QStringLiteral("content.xml"));
    const auto device = archive.part(part, error);
    if (!device)
        return false;
    QXmlStreamReader xml(device.get());
    SheetBuilder sheet;
    bool inTable = false;
    qint64 row = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && xml.namespaceUri() == TableNs) {
            if (xml.name() == u"table") {
                inTable = true;
                out->name = attribute(xml, TableNs, u"name").toString();
            } else if (inTable && xml.name() == u"table-row") {
                if (!readRow(xml, sheet, &row)) {
                    *error = sheet.error();
                    return false;
                }
            }
        } else if (token == QXmlStreamReader::EndElement && xml.namespaceUri() == TableNs &&
                   xml.name() == u"table" && inTable) {
            break; // the first table only
        }
    }
    if (xml.hasError()) {
        *error = xmlFailure(archive, xml, part);
        return false;
    }
    out->rows = sheet.take();
    return true;
}

} // namespace

bool readOds(Archive& archive, Sheet* sheet, QString* error)
{
    const QString mimetype = archive.find(QStringLiteral("mimetype"));
    if (!mimetype.isEmpty()) {
        const auto device = archive.part(mimetype, error);
        if (!device)
            return false;
        const QByteArray type = device->read(200);
        if (!type.contains("spreadsheet")) {
            *error = QStringLiteral("不是表格文件（%1）").arg(QString::fromUtf8(type));
            return false;
        }
    }
    // A password encrypts every part and says so in the manifest.
    bool encrypted = archive.isEncrypted(archive.find(QStringLiteral("content.xml")));
    const QString manifest = archive.find(QStringLiteral("META-INF/manifest.xml"));
    if (!encrypted && !manifest.isEmpty()) {
        const auto device = archive.part(manifest, error);
        if (!device)
            return false;
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd() && !encrypted)
            encrypted = xml.readNext() == QXmlStreamReader::StartElement &&
                        xml.name() == u"encryption-data";
    }
    if (encrypted) {
        *error = passwordRefusal();
        return false;
    }
    return readContent(archive, sheet, error);
}

} // namespace Workbook::Parts
