/*
 * Decodes CSV bytes to text, then walks that text once with a cursor that keeps its line and
 * column, splitting it into rows of fields; writing goes the other way, quoting fields as needed
 * and then encoding the whole text. Decoding comes first, so every position is counted in
 * characters, and a decoding error is placed afterwards by counting lines up to it. The Reader's
 * cursor, line and column are shared by all its steps, so each move goes through advance or
 * skipLineEnd, or updates the counts by hand.
 */
#include "csv.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Csv {
namespace {

constexpr char16_t Bom = 0xFEFF;
constexpr char16_t Replacement = 0xFFFD;

class Reader
{
public:
    explicit Reader(const QString& text) : m_p(text.constData()), m_end(m_p + text.size()) {}

    bool run(QList<Row>* rows, ParseError* error, qsizetype maxRows)
    {
        // A negative maxRows means no limit; the check comes before each row, so with maxRows 2 a
        // third row is never read, and skipped empty lines do not count.
        while (m_p != m_end && (maxRows < 0 || rows->size() < maxRows)) {
            if (atLineEnd()) {
                skipLineEnd(); // an empty line holds no row
                continue;
            }
            Row row;
            row.line = m_line;
            for (;;) {
                Field f;
                if (!readField(&f, error))
                    return false;
                // Checked before the append, so a row keeps at most MaxFieldsPerRow fields and the
                // error points at the first field past them.
                if (row.fields.size() == MaxFieldsPerRow) {
                    *error = {f.line, f.column,
                              QStringLiteral("一行超过 %1 个值").arg(MaxFieldsPerRow)};
                    return false;
                }
                row.fields.append(std::move(f));
                if (m_p != m_end && *m_p == u',') {
                    advance();
                    continue;
                }
                // Whatever stopped readField here is a line end, since a field ends only at a
                // comma, a line end or the end of the text.
                if (m_p != m_end)
                    skipLineEnd();
                break;
            }
            rows->append(std::move(row));
        }
        return true;
    }

private:
    // Reads *m_p, so callers check m_p != m_end first.
    bool atLineEnd() const { return *m_p == u'\r' || *m_p == u'\n'; }

    void advance()
    {
        // A character outside the BMP is one column, not two.
        if (!m_p->isLowSurrogate())
            ++m_column;
        ++m_p;
    }

    void skipLineEnd()
    {
        // CR LF, a lone CR and a lone LF each end one line; for CR LF both characters are stepped
        // over.
        if (*m_p == u'\r' && m_p + 1 != m_end && m_p[1] == u'\n')
            ++m_p;
        ++m_p;
        ++m_line;
        m_column = 1;
    }

    bool readField(Field* f, ParseError* error)
    {
        f->line = m_line;
        f->column = m_column;
        if (m_p == m_end || *m_p != u'"') {
            const QChar* b = m_p;
            while (m_p != m_end && *m_p != u',' && !atLineEnd()) {
                if (*m_p == u'"') {
                    *error = {m_line, m_column, QStringLiteral("没有引号的值中间出现了引号")};
                    return false;
                }
                advance();
            }
            f->text = QString(b, m_p - b);
            return true;
        }
        advance();
        for (;;) {
            if (m_p == m_end) {
                *error = {f->line, f->column, QStringLiteral("引号开始的值到文件结束都没有结束")};
                return false;
            }
            if (*m_p == u'"') {
                advance();
                // Inside quotes a doubled quote is one literal quote: "a""b" reads as a"b.
                if (m_p != m_end && *m_p == u'"') {
                    f->text += u'"';
                    advance();
                    continue;
                }
                if (m_p != m_end && *m_p != u',' && !atLineEnd()) {
                    *error = {m_line, m_column, QStringLiteral("结束引号之后、逗号之前还有字符")};
                    return false;
                }
                f->text.squeeze(); // grown a character at a time
                return true;
            }
            if (atLineEnd()) {
                // Kept as it stands: a synopsis keeps its CR LF.
                if (*m_p == u'\r' && m_p + 1 != m_end && m_p[1] == u'\n')
                    f->text += *m_p++;
                f->text += *m_p++;
                // The pointer moves by hand here rather than through advance, because the line
                // count goes up and the column starts again instead.
                ++m_line;
                m_column = 1;
                continue;
            }
            f->text += *m_p;
            advance();
        }
    }

    const QChar* m_p;
    const QChar* m_end;
    int m_line = 1;
    int m_column = 1;
};

bool needsQuotes(const QString& s)
{
    for (QChar c : s)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

// Line and column of a character of the text, both from 1.
void locate(const QString& text, qsizetype at, int* line, int* column)
{
    *line = 1;
    *column = 1;
    for (qsizetype i = 0; i < at; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))) {
            ++*line;
            *column = 1;
        } else if (c != u'\r' && !c.isLowSurrogate()) {
            ++*column;
        }
    }
}

} // namespace

bool parse(QByteArrayView bytes, Encoding encoding, QList<Row>* rows, ParseError* error,
           qsizetype maxRows)
{
    rows->clear();
    // One byte-order mark is dropped below, in either encoding; the decoder
    // must not drop one of its own as well.
    constexpr auto flags =
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder dec = encoding == Encoding::Utf8 ? QStringDecoder(QStringDecoder::Utf8, flags)
                                                    : QStringDecoder("GB18030", flags);
    QString text = dec.decode(bytes);
    if (dec.hasError()) {
        const qsizetype bad = text.indexOf(QChar(Replacement));
        int line = 0, column = 0;
        locate(text, bad < 0 ? 0 : bad, &line, &column);
        *error = {line, column,
                  encoding == Encoding::Utf8
                      ? QStringLiteral("不是 UTF-8 编码的文字（可用 --encoding gb18030 试试）")
                      : QStringLiteral("不是 GB18030 编码的文字（可用 --encoding utf-8 试试）")};
        return false;
    }
    if (text.startsWith(QChar(Bom)))
        text.remove(0, 1);
    Reader reader(text);
    return reader.run(rows, error, maxRows);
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
        // Quotes inside are doubled, the form the Reader turns back into one.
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

QByteArray encode(const QString& text, Encoding encoding)
{
    // The mark EF BB BF decodes to U+FEFF, which parse drops again when reading back.
    if (encoding == Encoding::Utf8)
        return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder enc("GB18030", QStringEncoder::Flag::Stateless);
    return enc.encode(text);
}

} // namespace Csv
