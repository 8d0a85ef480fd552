#include "spreadsheet_csv.h"

#include "gb18030.h"
#include "utf8.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>

namespace Csv {
namespace {

constexpr char16_t Replacement = 0xFFFD;

class Reader
{
public:
    Reader(QStringView text, QChar separator)
        : m_p(text.data()), m_end(m_p + text.size()), m_sep(separator)
    {
    }

    void run(QList<Row>* rows, QList<ParseError>* errors, qsizetype maxRows, qsizetype maxErrors)
    {
        m_errors = errors;
        m_maxErrors = maxErrors;
        while (m_p != m_end && (maxRows < 0 || rows->size() < maxRows)) {
            if (atLineEnd()) {
                // An empty line holds no record, but a spreadsheet shows it as a row.
                skipLineEnd();
                ++m_row;
                continue;
            }
            Row row;
            row.row = m_row;
            for (int column = 1;; ++column) {
                Field f;
                f.where = {m_row, column};
                const bool more = readField(&f, &row);
                if (row.fields.size() < MaxFieldsPerRow) {
                    row.fields.append(std::move(f));
                } else if (!row.broken) {
                    // The rest of the row is still read, for its quotes.
                    fail(&row, f.where, QStringLiteral("一行超过 %1 个值").arg(MaxFieldsPerRow));
                }
                if (!more) {
                    rows->append(std::move(row));
                    return;
                }
                if (m_p != m_end && *m_p == m_sep) {
                    advance();
                    continue;
                }
                if (m_p != m_end)
                    skipLineEnd();
                break;
            }
            ++m_row;
            rows->append(std::move(row));
        }
    }

    bool atLineEnd() const { return *m_p == u'\r' || *m_p == u'\n'; }
    bool atFieldEnd() const { return m_p == m_end || *m_p == m_sep || atLineEnd(); }

    qsizetype dropped() const { return m_dropped; }

private:
    void fail(Row* row, Where where, const QString& reason)
    {
        // A row too wide has said so; what it holds further on is not read.
        if (row->broken && row->fields.size() >= MaxFieldsPerRow)
            return;
        row->broken = true;
        if (m_errors->size() < m_maxErrors)
            m_errors->append({where, reason});
        else
            ++m_dropped;
    }

    void advance() { ++m_p; }

    void skipLineEnd()
    {
        if (*m_p == u'\r' && m_p + 1 != m_end && m_p[1] == u'\n')
            ++m_p;
        ++m_p;
    }

    // One more character of a quoted value, counted whole and kept up to
    // the limit.
    static void keep(Field* f, QChar c)
    {
        if (!c.isLowSurrogate())
            ++f->length;
        // Never half a pair at the cut.
        const qsizetype room = MaxValueUnits - f->text.size();
        if (c.isHighSurrogate() ? room >= 2
            : c.isLowSurrogate()
                ? room >= 1 && !f->text.isEmpty() && f->text.back().isHighSurrogate()
                : room >= 1)
            f->text += c;
    }

    // False when a quote never closes: the rest of the text is that value.
    bool readField(Field* f, Row* row)
    {
        if (m_p == m_end || *m_p != u'"') {
            // A quote further in is a character, as spreadsheets read it.
            const QChar* b = m_p;
            while (!atFieldEnd()) {
                // A character outside the BMP is one, not two.
                if (!m_p->isLowSurrogate())
                    ++f->length;
                advance();
            }
            qsizetype kept = std::min<qsizetype>(m_p - b, MaxValueUnits);
            if (kept < m_p - b && b[kept - 1].isHighSurrogate())
                --kept; // never half a pair at the cut
            f->text = QString(b, kept);
            return true;
        }
        advance();
        for (;;) {
            if (m_p == m_end) {
                fail(row, f->where, QStringLiteral("引号开始的值到文件结束都没有结束"));
                return false;
            }
            if (*m_p == u'"') {
                advance();
                if (m_p != m_end && *m_p == u'"') {
                    keep(f, u'"');
                    advance();
                    continue;
                }
                if (!atFieldEnd()) {
                    fail(row, f->where,
                         m_sep == u'\t' ? QStringLiteral("结束引号之后、制表符之前还有字符")
                                        : QStringLiteral("结束引号之后、逗号之前还有字符"));
                    while (!atFieldEnd())
                        advance();
                }
                f->text.squeeze(); // grown a character at a time
                return true;
            }
            if (atLineEnd()) {
                // Kept as it stands: a synopsis keeps its CR LF.
                if (*m_p == u'\r' && m_p + 1 != m_end && m_p[1] == u'\n')
                    keep(f, *m_p++);
                keep(f, *m_p++);
                continue;
            }
            keep(f, *m_p);
            advance();
        }
    }

    const QChar* m_p;
    const QChar* m_end;
    const QChar m_sep;
    QList<ParseError>* m_errors = nullptr;
    qsizetype m_maxErrors = 0;
    qsizetype m_dropped = 0;
    int m_row = 1;
};

bool needsQuotes(const QString& s)
{
    for (QChar c : s)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// The place of a character of the text as the reader would give it, the
// separator found from the text before it.
Where locate(QStringView text, qsizetype at)
{
    const QStringView before = text.first(at);
    const QChar sep = detectSeparator(before);
    Where where{1, 1, {}};
    bool quoted = false, fieldStart = true;
    for (qsizetype i = 0; i < at; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < at && text.at(i + 1) == u'"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
        } else if (c == sep) {
            ++where.column;
            fieldStart = true;
        } else if (c == u'\n' ||
                   (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))) {
            ++where.row;
            where.column = 1;
            fieldStart = true;
        } else if (c != u'\r') {
            fieldStart = false;
        }
    }
    // Past the header, the column has its name.
    QList<Row> rows;
    QList<ParseError> errors;
    split(before, sep, &rows, &errors, 1);
    if (!rows.isEmpty() && where.row > rows.first().row &&
        where.column <= rows.first().fields.size())
        where.header = shownValue(rows.first().fields.at(where.column - 1).text.trimmed());
    return where;
}

QByteArrayView bomOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return "\xEF\xBB\xBF";
    case Encoding::Gb18030:
        return "\x84\x31\x95\x33";
    case Encoding::Utf16Le:
        return "\xFF\xFE";
    case Encoding::Utf16Be:
        return "\xFE\xFF";
    }
    return {};
}

// UTF-8 with a byte-order mark kept as a character: one was dropped already.
bool decodeUtf8(QByteArrayView bytes, QString* text)
{
    QStringDecoder dec(QStringDecoder::Utf8,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    *text = dec.decode(bytes);
    return !dec.hasError();
}

// Whether the whole file is strict UTF-8, with its text when it is. A look at
// the start decides nearly every file that is not (GBK fails within its first
// characters) without decoding it; the decoder checks the rest on its way.
bool readsAsUtf8(QByteArrayView bytes, QString* text)
{
    qsizetype look = std::min<qsizetype>(bytes.size(), 64 * 1024);
    // Not in the middle of a character.
    while (look < bytes.size() && look > 0 && (static_cast<uchar>(bytes.at(look)) & 0xC0) == 0x80)
        --look;
    if (Utf8::firstInvalid(bytes.first(look)) >= 0)
        return false;
    return decodeUtf8(bytes, text);
}

QString notEncodingReason(Encoding encoding)
{
    return QStringLiteral("不是 %1 编码的文字").arg(encodingName(encoding));
}

qsizetype firstLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

// Half of a UTF-16 pair stands for no character and could be saved as none:
// the text is refused as bytes of another encoding would be.
bool wholeCharacters(QString* text, Encoding encoding, ParseError* error,
                     qsizetype* badAt = nullptr)
{
    const qsizetype at = firstLoneSurrogate(*text);
    if (at < 0)
        return true;
    if (badAt)
        *badAt = at;
    *error = {locate(*text, at),
              notEncodingReason(encoding) + QStringLiteral("（半个 UTF-16 代理对）")};
    text->clear();
    return false;
}

} // namespace

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Gb18030:
        return QStringLiteral("GB18030");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16 BE");
    }
    return QString();
}

namespace {

// Whether every byte belongs to a character GB18030 has, as ICU would say.
bool wholeGb18030(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const e = p + bytes.size();
    while (p < e) {
        const int n = Gb18030::characterLength(p, e - p);
        if (n <= 0)
            return false;
        p += n;
    }
    return true;
}

std::optional<Encoding> encodingOfBom(QByteArrayView bytes)
{
    for (Encoding e : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Gb18030})
        if (bytes.startsWith(bomOf(e)))
            return e;
    return std::nullopt;
}

} // namespace

Encoding detectEncoding(QByteArrayView bytes)
{
    if (const auto e = encodingOfBom(bytes))
        return *e;
    QString text;
    return readsAsUtf8(bytes, &text) ? Encoding::Utf8 : Encoding::Gb18030;
}

namespace {

// decode, with the character the first bad byte stands at: a place in
// the text, finer than a value's, for telling which reading got further.
bool decodeAt(QByteArrayView bytes, Encoding encoding, QString* text, ParseError* error,
              qsizetype* badAt);

} // namespace

bool decodeFound(QByteArrayView bytes, Encoding* encoding, QString* text, ParseError* error)
{
    if (const auto e = encodingOfBom(bytes)) {
        *encoding = *e;
        return decode(bytes, *encoding, text, error);
    }
    // Decoded once whichever it is.
    if (readsAsUtf8(bytes, text)) {
        *encoding = Encoding::Utf8;
        return wholeCharacters(text, *encoding, error);
    }
    *encoding = Encoding::Gb18030;
    qsizetype asGbAt = 0, asUtf8At = 0;
    if (decodeAt(bytes, *encoding, text, error, &asGbAt))
        return true;
    // Neither: the reading that gets further is the file's, and its first
    // bad byte is the one to point at (a UTF-8 file with one line of GBK).
    ParseError asUtf8;
    QString ignored;
    decodeAt(bytes, Encoding::Utf8, &ignored, &asUtf8, &asUtf8At);
    if (asUtf8At > asGbAt) {
        *encoding = Encoding::Utf8;
        *error = asUtf8;
    }
    error->reason +=
        QStringLiteral("（也不是 %1）")
            .arg(encodingName(*encoding == Encoding::Utf8 ? Encoding::Gb18030 : Encoding::Utf8));
    return false;
}

bool decode(QByteArrayView bytes, Encoding encoding, QString* text, ParseError* error)
{
    qsizetype at = 0;
    return decodeAt(bytes, encoding, text, error, &at);
}

namespace {

bool decodeAt(QByteArrayView bytes, Encoding encoding, QString* text, ParseError* error,
              qsizetype* badAt)
{
    if (bytes.startsWith(bomOf(encoding)))
        bytes = bytes.sliced(bomOf(encoding).size());
    if (encoding == Encoding::Utf8) {
        if (decodeUtf8(bytes, text))
            return wholeCharacters(text, encoding, error, badAt);
        const qsizetype bad = std::max<qsizetype>(Utf8::firstInvalid(bytes), 0);
        const QString before = QString::fromUtf8(bytes.first(bad));
        *badAt = before.size();
        *error = {locate(before, before.size()), notEncodingReason(encoding)};
        text->clear();
        return false;
    }
    // A byte-order mark left after the one dropped is a character of the
    // text: the decoder must not drop it as well.
    bool bad = false;
    if (encoding == Encoding::Gb18030) {
        // The program's own tables: Qt has no GB18030 where it is built without ICU.
        *text = Gb18030::decode(bytes);
        bad = !wholeGb18030(bytes);
    } else {
        constexpr auto flags =
            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
        QStringDecoder dec = encoding == Encoding::Utf16Le
                                 ? QStringDecoder(QStringDecoder::Utf16LE, flags)
                                 : QStringDecoder(QStringDecoder::Utf16BE, flags);
        *text = dec.decode(bytes);
        bad = dec.hasError() || bytes.size() % 2 != 0;
    }
    if (bad) {
        const qsizetype at = text->indexOf(QChar(Replacement));
        *badAt = at < 0 ? text->size() : at;
        *error = {locate(*text, *badAt), notEncodingReason(encoding)};
        text->clear();
        return false;
    }
    return wholeCharacters(text, encoding, error, badAt);
}

} // namespace

QChar detectSeparator(QStringView text)
{
    bool quoted = false, tabs = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u',')
            return u',';
        else if (c == u'\t')
            tabs = true;
        else if (c == u'\r' || c == u'\n')
            break;
    }
    return tabs ? u'\t' : u',';
}

void split(QStringView text, QChar separator, QList<Row>* rows, QList<ParseError>* errors,
           qsizetype maxRows, qsizetype maxErrors, qsizetype* dropped)
{
    rows->clear();
    Reader reader(text, separator);
    reader.run(rows, errors, maxRows, maxErrors);
    if (dropped)
        *dropped = reader.dropped();
}

bool parse(QByteArrayView bytes, Encoding encoding, QList<Row>* rows, ParseError* error,
           qsizetype maxRows)
{
    rows->clear();
    QString text;
    if (!decode(bytes, encoding, &text, error))
        return false;
    QList<ParseError> errors;
    split(text, u',', rows, &errors, maxRows, 1);
    if (errors.isEmpty())
        return true;
    *error = errors.first();
    return false;
}

void appendRow(QString& out, const QStringList& fields)
{
    // A lone empty value would be an empty line, which holds no row.
    if (fields.size() == 1 && fields.first().isEmpty()) {
        out += QLatin1String("\"\"\r\n");
        return;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString& f = fields.at(i);
        if (needsQuotes(f)) {
            out += u'"';
            for (QChar c : f) {
                if (c == u'"')
                    out += u'"';
                out += c;
            }
            out += u'"';
        } else {
            out += f;
        }
    }
    out += QLatin1String("\r\n");
}

namespace {

bool startsFormula(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i] == u'\'')
        ++i;
    return i < value.size() && QStringView(u"=+-@\t\r").contains(value[i]);
}

} // namespace

QString guardedValue(const QString& value)
{
    return startsFormula(value) ? u'\'' + value : value;
}

QString unguardedValue(const QString& value)
{
    return value.startsWith(u'\'') && startsFormula(value) ? value.sliced(1) : value;
}

QString shownValue(QStringView value, qsizetype most)
{
    QString out;
    QStringView part = value.size() > most ? value.first(most) : value;
    if (part.size() < value.size() && !part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1); // not half a character
    out.reserve(part.size() + 2);
    for (QChar c : part) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (c.category() == QChar::Other_Control)
            out += QLatin1String("\\x") + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 ||
                 u == 0x2029) // they turn or break the lines around them
            out += QLatin1String("\\u") + QString::number(u, 16).toUpper();
        else
            out += c;
    }
    if (part.size() < value.size())
        out += u'…';
    return out;
}

QByteArray encode(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return bomOf(encoding).toByteArray() + text.toUtf8();
    case Encoding::Gb18030:
        return Gb18030::encode(text);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        QStringEncoder enc(encoding == Encoding::Utf16Le ? QStringEncoder::Utf16LE
                                                         : QStringEncoder::Utf16BE,
                           QStringEncoder::Flag::Stateless);
        return bomOf(encoding).toByteArray() + QByteArray(enc.encode(text));
    }
    }
    return QByteArray();
}

} // namespace Csv
