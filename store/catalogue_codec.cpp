#include "catalogue_codec.h"

#include "field_rules.h"
#include "gb18030.h"
#include "text_pool.h"

#include <QScopeGuard>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Catalogue {
namespace {

constexpr char16_t Euro = 0x20AC;
// Code page 936 has € as the single byte 80, which GB18030 left unassigned.
constexpr unsigned char EuroByte = 0x80;

bool isBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool isAscii(const char* b, const char* e)
{
    for (; b != e; ++b)
        if (static_cast<unsigned char>(*b) >= 0x80)
            return false;
    return true;
}

// A growing byte buffer that converters can write into directly.
class Out
{
public:
    explicit Out(qsizetype reserve) { m_buf.resize(std::max<qsizetype>(reserve, 64)); }

    char* room(qsizetype n)
    {
        if (m_used + n > m_buf.size())
            m_buf.resize(std::max(m_buf.size() * 2, m_used + n));
        return m_buf.data() + m_used;
    }
    void advanceTo(char* end) { m_used = end - m_buf.data(); }
    void put(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    void put(const char* s, qsizetype n)
    {
        std::memcpy(room(n), s, size_t(n));
        m_used += n;
    }
    QByteArray take()
    {
        m_buf.resize(m_used);
        return std::move(m_buf);
    }

private:
    QByteArray m_buf;
    qsizetype m_used = 0;
};

// The first `a` or `b` in [p, e), or e. Eight units at a time where SSE2 is
// there, since the catalogue's writer looks through every text it writes.
const char16_t* findEither(const char16_t* p, const char16_t* e, char16_t a, char16_t b)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    for (; e - p >= 8; p += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)));
        if (hits)
            return p + qCountTrailingZeroBits(uint(hits)) / 2;
    }
#endif
    for (; p != e; ++p)
        if (*p == a || *p == b)
            return p;
    return e;
}

class TextEncoder
{
public:
    void append(Out& out, QStringView text)
    {
        const char16_t* p = text.utf16();
        const char16_t* const e = p + text.size();
        char* w = out.room(4 * text.size());
        for (;;) {
            const char16_t* stop = findEither(p, e, u'"', Euro);
            w = m_enc.appendCovered(w, p, stop);
            if (p != stop) {
                // ICU up to the next character written apart, as if the
                // text were encoded in pieces cut there.
                out.advanceTo(w);
                encode(out, QStringView(p, stop));
                p = stop;
                w = out.room(4 * (e - p));
            }
            if (p == e)
                break;
            // The format has no way to write a double quote: it becomes the
            // apostrophe, as the editor does when it stores a record.
            *w++ = *p == u'"' ? '\'' : char(EuroByte);
            ++p;
        }
        out.advanceTo(w);
    }

private:
    void encode(Out& out, QStringView s)
    {
        char* w = out.room(m_enc.requiredSpace(s.size()));
        out.advanceTo(m_enc.appendToBuffer(w, s));
    }

    Gb18030::Encoder m_enc;
};

class TextDecoder
{
public:
    TextDecoder() = default;
    explicit TextDecoder(TextPool* pool) : m_pool(pool) {}

    QString decode(const char* b, const char* e)
    {
        // Nearly every text: what the tables cover, straight into the pool.
        // Anything else (€ at 80 among it) starts again the long way.
        if (m_pool) {
            if (QChar* w = m_pool->room(e - b)) {
                const char* p = b;
                QChar* end = m_dec.appendCovered(w, p, e);
                if (p == e)
                    return m_pool->take(w, end - w);
            }
        }
        if (isAscii(b, e))
            return m_pool ? m_pool->addLatin1(b, e - b) : QString::fromLatin1(b, e - b);
        const bool hasEuro = std::memchr(b, EuroByte, size_t(e - b));
        if (m_pool && !hasEuro) {
            // Straight into the pool, sparing a copy of nearly every text.
            if (QChar* w = m_pool->room(m_dec.requiredSpace(e - b)))
                return m_pool->take(w, m_dec.appendToBuffer(w, QByteArrayView(b, e - b)) - w);
        }
        m_scratch.clear();
        if (!hasEuro) {
            appendDecoded(b, e);
        } else {
            // 80 is also a valid second byte, so find the ones that stand alone.
            const char* seg = b;
            const char* p = b;
            while (p != e) {
                const auto c = static_cast<unsigned char>(*p);
                if (c == EuroByte) {
                    appendDecoded(seg, p);
                    m_scratch.append(QChar(Euro));
                    seg = ++p;
                } else {
                    p += charLength(p, e);
                }
            }
            appendDecoded(seg, e);
        }
        // Copy out at its exact size: decoding into the QString itself would
        // leave the worst-case capacity allocated for every text of the table.
        if (m_pool)
            return m_pool->add(m_scratch.constData(), m_scratch.size());
        return QString(m_scratch.constData(), m_scratch.size());
    }

    // The text of a quoted field that starts at b, up to its closing quote,
    // found on the way: nullptr (and nothing taken) when the tables do not
    // cover the text, for the caller to read it the long way.
    const char* decodeQuoted(const char* b, const char* end, QString* text)
    {
        if (!m_pool)
            return nullptr;
        // However long the text, the pool has room for the rest of the file.
        QChar* w = m_pool->room(end - b);
        if (!w)
            return nullptr;
        const char* p = b;
        QChar* e = m_dec.appendCovered(w, p, end, '"');
        if (p == end || *p != '"')
            return nullptr;
        *text = m_pool->take(w, e - w);
        return p;
    }

private:
    // Length of the GB18030 character at p; 1 for a byte that starts none.
    static int charLength(const char* p, const char* e)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x81 || c == 0xFF || e - p < 2)
            return 1;
        const auto c1 = static_cast<unsigned char>(p[1]);
        if (c1 >= 0x30 && c1 <= 0x39) {
            if (e - p >= 4) {
                const auto c2 = static_cast<unsigned char>(p[2]);
                const auto c3 = static_cast<unsigned char>(p[3]);
                if (c2 >= 0x81 && c2 <= 0xFE && c3 >= 0x30 && c3 <= 0x39)
                    return 4;
            }
            return 1;
        }
        return (c1 >= 0x40 && c1 != 0x7F && c1 != 0xFF) ? 2 : 1;
    }

    void appendDecoded(const char* b, const char* e)
    {
        if (b == e)
            return;
        const qsizetype old = m_scratch.size();
        m_scratch.resize(old + m_dec.requiredSpace(e - b));
        const QChar* end = m_dec.appendToBuffer(m_scratch.data() + old, QByteArrayView(b, e - b));
        m_scratch.resize(end - m_scratch.constData());
    }

    Gb18030::Decoder m_dec;
    QVarLengthArray<QChar, 1024> m_scratch;
    TextPool* m_pool = nullptr;
};

// A field as it stands in the file, not yet decoded.
struct RawField
{
    enum Kind { Empty, Unquoted, Quoted } kind = Empty;
    const char* b = nullptr;
    const char* e = nullptr;
};

Cell toCell(const RawField& f, TextDecoder& dec)
{
    switch (f.kind) {
    case RawField::Empty:
        return Cell();
    case RawField::Quoted:
        return Cell(dec.decode(f.b, f.e));
    case RawField::Unquoted: {
        double v = 0;
        if (Cell::parseNumber(f.b, f.e, &v))
            return Cell(v);
        QString t = dec.decode(f.b, f.e);
        // Keeps the table writable: a double quote could never be written back.
        if (std::memchr(f.b, '"', size_t(f.e - f.b)))
            t.replace(u'"', u'\'');
        return Cell(std::move(t));
    }
    }
    return Cell();
}

class Scanner
{
public:
    explicit Scanner(QByteArrayView bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    // Reads the next field and the separator after it; false when nothing is
    // left to read or a text is never closed.
    bool next(RawField& f)
    {
        if (m_p == m_end)
            return false;
        while (m_p != m_end && *m_p == ' ')
            ++m_p;
        if (m_p != m_end && *m_p == '"') {
            const char* b = m_p + 1;
            const void* q = std::memchr(b, '"', size_t(m_end - b));
            if (!q)
                return false;
            f = {RawField::Quoted, b, static_cast<const char*>(q)};
            m_p = f.e + 1;
            // Anything between the closing quote and the separator is dropped.
            skipToSeparator();
        } else {
            const char* b = m_p;
            skipToSeparator();
            const char* e = m_p;
            // Trailing spaces are no more part of the value than leading ones.
            while (e != b && e[-1] == ' ')
                --e;
            f = {e == b ? RawField::Empty : RawField::Unquoted, b, e};
        }
        skipSeparator();
        return true;
    }

    // next() and toCell() in one, a quoted text decoded as it is scanned.
    bool read(RawField& f, Cell& cell, TextDecoder& dec)
    {
        const char* q = m_p;
        while (q != m_end && *q == ' ')
            ++q;
        if (q != m_end && *q == '"') {
            QString text;
            if (const char* close = dec.decodeQuoted(q + 1, m_end, &text)) {
                f = {RawField::Quoted, q + 1, close};
                cell = Cell(std::move(text));
                m_p = close + 1;
                skipToSeparator();
                skipSeparator();
                return true;
            }
        }
        if (!next(f))
            return false;
        cell = toCell(f, dec);
        return true;
    }

    // Only spaces and line ends are left. The end of the blank run is kept,
    // so that a long run is scanned once however often this is asked.
    bool restIsBlank()
    {
        if (m_p > m_blankEnd) {
            const char* q = m_p;
            while (q != m_end && isBlank(*q))
                ++q;
            m_blankEnd = q;
        }
        return m_blankEnd == m_end;
    }

    // After a failed next(): the end of the file, or the quote that never closed.
    const char* pos() const { return m_p; }
    bool atEnd() const { return m_p == m_end; }

private:
    void skipSeparator()
    {
        if (m_p != m_end) {
            if (*m_p == '\r') {
                ++m_p;
                if (m_p != m_end && *m_p == '\n')
                    ++m_p;
            } else {
                ++m_p; // ',' or '\n'
            }
        }
    }

    void skipToSeparator()
    {
        while (m_p != m_end && *m_p != ',' && *m_p != '\r' && *m_p != '\n')
            ++m_p;
    }

    const char* m_p;
    const char* m_end;
    const char* m_blankEnd = nullptr;
};

void appendNumber(Out& out, double v)
{
    char buf[Cell::NumberTextMax];
    out.put(buf, Cell::formatNumber(v, buf));
}

void appendCell(Out& out, const Cell& c, TextEncoder& enc)
{
    if (c.isNumber()) {
        appendNumber(out, c.number());
    } else if (const QString* t = c.textPtr()) {
        out.put('"');
        enc.append(out, *t);
        out.put('"');
    }
}

bool headerIsEmpty(const Cell& h)
{
    if (h.isEmpty())
        return true;
    if (h.isNumber())
        return h.number() == 0;
    const QString& t = *h.textPtr();
    double v = 0;
    return t.isEmpty() || (Cell::parseNumber(t, &v) && v == 0);
}

// The fifth character of the header taken as text, counting characters,
// not UTF-16 units.
bool headerLooksDated(const Cell& h)
{
    const QString t = h.text();
    int chars = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t.at(i).isLowSurrogate() && i > 0 && t.at(i - 1).isHighSurrogate())
            continue;
        if (++chars == 5)
            return t.at(i) == u'-';
    }
    return false;
}

void zeroSlot(Cell& c)
{
    if (!c.isNumber() || c.number() != 0)
        c = Cell(0);
}

void zeroSlots(State& s, int from, int to)
{
    for (auto& column : s.AnimeData)
        for (int slot = from; slot <= to; ++slot)
            zeroSlot(column[slot]);
}

const char* fieldStart(const RawField& f)
{
    return f.kind == RawField::Quoted ? f.b - 1 : f.b;
}

// Length of the character that starts at p, for counting columns.
int columnBytes(const char* p, const char* e)
{
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x81 || c == 0xFF || e - p < 2)
        return 1;
    const auto c1 = static_cast<unsigned char>(p[1]);
    if (c1 >= 0x30 && c1 <= 0x39)
        return e - p >= 4 ? 4 : 1;
    return 2;
}

// Fills the diagnosis when one was asked for; the first problem met stays.
class Diagnoser
{
public:
    Diagnoser(QByteArrayView bytes, ParseDiagnosis* d) : m_bytes(bytes), m_d(d) {}

    bool wanted() const { return m_d && m_d->problem == ParseDiagnosis::Problem::None; }

    void report(ParseDiagnosis::Problem problem, const char* at, int record, int field,
                QString found = QString())
    {
        if (!m_d)
            return;
        // A failure to read outranks a suspicious field met before it.
        const bool fatal = problem != ParseDiagnosis::Problem::NotANumber &&
                           problem != ParseDiagnosis::Problem::TooManyRecords;
        if (!wanted()) {
            if (!fatal || !m_d->earlier.isEmpty())
                return;
            m_d->earlier = diagnosisText(*m_d);
        }
        m_d->problem = problem;
        m_d->offset = at - m_bytes.data();
        m_d->record = record;
        m_d->field = field;
        m_d->found = std::move(found);
        m_d->line = 1;
        m_d->column = 1;
        const char* end = m_bytes.data() + m_bytes.size();
        for (const char* p = m_bytes.data(); p < at;) {
            if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
                ++m_d->line;
                m_d->column = 1;
                ++p;
            } else if (*p == '\r') {
                ++p;
            } else {
                ++m_d->column;
                p += columnBytes(p, end);
            }
        }
    }

    // A field where the writer puts a number (running number, discs, waiting
    // flag) holding a text: nearly always a record that lost or gained a field.
    void checkNumber(const RawField& f, const Cell& c, int record, int field)
    {
        if (!wanted() || !c.isText())
            return;
        double v = 0;
        if (f.kind == RawField::Unquoted || !Cell::parseNumber(*c.textPtr(), &v))
            report(ParseDiagnosis::Problem::NotANumber, fieldStart(f), record, field, c.text());
    }

private:
    QByteArrayView m_bytes;
    ParseDiagnosis* m_d;
};

} // namespace

QString diagnosisText(const ParseDiagnosis& d)
{
    using P = ParseDiagnosis::Problem;
    QString found;
    for (QChar c : QStringView(d.found).left(40)) {
        const bool control =
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
        found += control ? QChar(u'\u25A1') : c;
    }
    if (d.found.size() > 40)
        found += u'…';
    static const char* const fieldNames[] = {"",     "序号", "片名", "载体", "碟数", "类型",
                                             "等级", "位置", "简介", "碟号", "等待"};
    const QString where = d.record == 0
                              ? QStringLiteral("文件头")
                              : QStringLiteral("第 %1 条记录的第 %2 个字段（%3）")
                                    .arg(d.record)
                                    .arg(d.field)
                                    .arg(QString::fromUtf8(fieldNames[std::clamp(d.field, 0, 10)]));
    QString reason;
    switch (d.problem) {
    case P::None:
        return QString();
    case P::EmptyFile:
        reason = QStringLiteral("文件是空的，读不到文件头");
        break;
    case P::UnclosedText:
        reason = where + QStringLiteral("：引号开始的文本到文件结束都没有结束");
        break;
    case P::BadHeader:
        reason =
            QStringLiteral("文件头“%1”不是日期（应为 \"yyyy-mm-dd\"，第五个字符是“-”）").arg(found);
        break;
    case P::NoRecords:
        reason = QStringLiteral("文件头之后没有记录");
        break;
    case P::RecordCut:
        reason =
            QStringLiteral("第 %1 条记录不完整：读到第 %2 个字段时文件结束了（每条记录 10 个字段）")
                .arg(d.record)
                .arg(d.field);
        break;
    case P::NotANumber:
        reason =
            where + QStringLiteral("应是数字，却是“%1”（这条记录可能少了或多了字段）").arg(found);
        break;
    case P::TooManyRecords:
        reason = QStringLiteral("记录超过 %1 条：从第 %2 条起不会读入")
                     .arg(State::MaxRecords)
                     .arg(d.record);
        break;
    }
    QString text = QStringLiteral("第 %1 行第 %2 列（字节偏移 %3）：%4")
                       .arg(d.line)
                       .arg(d.column)
                       .arg(d.offset)
                       .arg(reason);
    if (!d.earlier.isEmpty())
        text += QStringLiteral("\n此前已有可疑之处，多半是原因：") + d.earlier;
    return text;
}

QByteArray encodeText(QStringView text)
{
    // The writer asks for four bytes a unit before it starts.
    Out out(text.size() * 4);
    TextEncoder enc;
    enc.append(out, text);
    return out.take();
}

QString decodeText(QByteArrayView bytes)
{
    TextDecoder dec;
    return dec.decode(bytes.data(), bytes.data() + bytes.size());
}

// One pass over the bytes, each looked at a bounded number of times, and it
// stops at the 5000th record: with the file size cap, time and memory are
// bounded whatever the file holds.
ParseOutcome parseCatalogue(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis)
{
    using P = ParseDiagnosis::Problem;
    ParseOutcome outcome;
    int n = 0;
    // The slots a load fills are written once, not cleared first; the rest
    // are cleared on the way out, whatever the outcome.
    zeroSlots(s, 0, 0);
    const auto clearRest = qScopeGuard([&] { zeroSlots(s, n + 1, State::MaxRecords); });
    s.RecCount = 0;
    s.FileHeader = Cell();
    if (diagnosis)
        *diagnosis = ParseDiagnosis();
    Diagnoser diag(bytes, diagnosis);

    Scanner scan(bytes);
    // A text never has more UTF-16 units than bytes but for malformed input,
    // whose texts then get their own allocations; untouched room is never
    // paged in. The cap keeps a hostile file from reserving twice its size.
    TextPool pool(std::min<qsizetype>(bytes.size(), 8 << 20));
    TextDecoder dec(&pool);
    RawField f;
    if (!scan.next(f)) {
        diag.report(scan.atEnd() ? P::EmptyFile : P::UnclosedText, scan.pos(), 0, 1);
        return outcome;
    }
    s.FileHeader = toCell(f, dec);
    if (headerIsEmpty(s.FileHeader)) {
        outcome.result = ParseResult::Empty;
        return outcome;
    }
    if (!headerLooksDated(s.FileHeader)) {
        diag.report(P::BadHeader, fieldStart(f), 0, 1, s.FileHeader.text());
        return outcome;
    }

    outcome.inRecords = true;
    // A header with nothing but blank lines after it has no record.
    if (scan.restIsBlank()) {
        diag.report(P::NoRecords, scan.pos(), 1, 1);
        return outcome;
    }
    for (;;) {
        ++n;
        // The running number is read but not trusted: the slot gives the id.
        if (!scan.next(f)) {
            diag.report(scan.atEnd() ? P::RecordCut : P::UnclosedText, scan.pos(), n, 1);
            zeroSlots(s, 1, n);
            return outcome;
        }
        if (diag.wanted())
            diag.checkNumber(f, toCell(f, dec), n, 1);
        for (int field = 1; field <= 9; ++field) {
            if (!scan.read(f, s.AnimeData[field][n], dec)) {
                diag.report(scan.atEnd() ? P::RecordCut : P::UnclosedText, scan.pos(), n,
                            field + 1);
                zeroSlots(s, 1, n);
                return outcome;
            }
            if (field == Field::Discs || field == Field::Waiting)
                diag.checkNumber(f, s.AnimeData[field][n], n, field + 1);
        }
        s.AnimeData[Field::Id][n] = Cell(n);
        zeroSlot(s.AnimeData[Field::Spare][n]);
        if (diagnosis) {
            diagnosis->wholeRecords = n;
            diagnosis->wholeRecordsEnd = scan.pos() - bytes.data();
        }
        // Blank lines after the last record end the file, they start no record.
        if (scan.restIsBlank())
            break;
        if (n == State::MaxRecords) {
            outcome.truncated = true;
            diag.report(P::TooManyRecords, scan.pos(), n + 1, 1);
            break;
        }
    }
    s.RecCount = n;
    outcome.result = ParseResult::Loaded;
    return outcome;
}

QByteArray serialiseCatalogue(const State& s, QDate date)
{
    // Groups in writing order: the five locations, then no location; a
    // location none of these (only from a hand-edited file) goes last rather
    // than being lost.
    const QStringList& locations = FieldRules::Locations();
    const int noLocationGroup = int(locations.size());
    const int unknownGroup = noLocationGroup + 1;
    std::array<signed char, State::Slots> group;
    group.fill(-1);
    int records = 0;
    qsizetype textChars = 0;
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        ++records;
        const Cell& loc = s.at(Field::Location, slot);
        group[slot] = static_cast<signed char>(unknownGroup);
        if (loc.equalsText(u"")) {
            group[slot] = static_cast<signed char>(noLocationGroup);
        } else {
            for (int g = 0; g < noLocationGroup; ++g) {
                if (loc.equalsText(locations[g])) {
                    group[slot] = static_cast<signed char>(g);
                    break;
                }
            }
        }
        for (int field = 1; field <= 9; ++field)
            if (const QString* t = s.at(field, slot).textPtr())
                textChars += t->size();
    }
    if (records == 0)
        return QByteArrayLiteral("0\r\n");

    Out out(textChars * 2 + qsizetype(records) * 48 + 16);
    const QByteArray header = QStringLiteral("\"%1-%2-%3\"\r\n")
                                  .arg(date.year(), 4, 10, QLatin1Char('0'))
                                  .arg(date.month(), 2, 10, QLatin1Char('0'))
                                  .arg(date.day(), 2, 10, QLatin1Char('0'))
                                  .toLatin1();
    out.put(header.constData(), header.size());

    TextEncoder enc;
    int n = 0;
    for (int g = 0; g <= unknownGroup; ++g) {
        for (int slot = 1; slot <= State::MaxRecords; ++slot) {
            if (group[slot] != g)
                continue;
            appendNumber(out, ++n);
            for (int field = 1; field <= 9; ++field) {
                out.put(',');
                appendCell(out, s.at(field, slot), enc);
            }
            out.put("\r\n", 2);
        }
    }
    return out.take();
}

} // namespace Catalogue
