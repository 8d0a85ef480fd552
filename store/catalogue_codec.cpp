#include "catalogue_codec.h"

#include "catalogue_text_decoder.h"
#include "field_rules.h"
#include "text_pool.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>

namespace Catalogue {
namespace {

qsizetype bomLength(TextEncoding e)
{
    return e == TextEncoding::Utf8WithBom ? 3 : 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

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
    // The first non-blank byte once restIsBlank() said false.
    const char* blankEnd() const { return m_blankEnd; }
    // The first line end CR CR LF met between fields, or null. The writer never
    // makes one; a file whose CR LF were converted again has one on every line,
    // and reading it as a CR and a CR LF shifts every record by a field.
    const char* doubledLineEnd() const { return m_doubled; }
    bool atEnd() const { return m_p == m_end; }

private:
    void skipSeparator()
    {
        if (m_p != m_end) {
            if (*m_p == '\r') {
                ++m_p;
                if (!m_doubled && m_end - m_p >= 2 && m_p[0] == '\r' && m_p[1] == '\n')
                    m_doubled = m_p - 1;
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
    const char* m_doubled = nullptr;
};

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
            m_d->earlierRecord = m_d->record;
            m_d->earlierField = m_d->field;
        }
        m_d->problem = problem;
        m_d->offset = at - m_bytes.data();
        m_d->record = record;
        m_d->field = field;
        m_d->found = std::move(found);
        const LineColumn at_ = Locator(m_bytes).at(m_d->offset);
        m_d->line = at_.line;
        m_d->column = at_.column;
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

QList<qint64> recordFieldOffsets(QByteArrayView bytes)
{
    QList<qint64> out;
    Scanner scan(bytes.sliced(bomLength(textEncodingOf(bytes))));
    RawField f;
    if (!scan.next(f) || scan.restIsBlank())
        return out;
    for (int n = 1; n <= State::MaxRecords; ++n) {
        for (int field = 0; field < 10; ++field) {
            if (!scan.next(f)) {
                out.resize(qsizetype(n - 1) * 10);
                return out;
            }
            out.append(fieldStart(f) - bytes.data());
        }
        if (scan.restIsBlank())
            break;
    }
    return out;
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

    outcome.encoding = textEncodingOf(bytes, &outcome.damagedBytes);
    Scanner scan(bytes.sliced(bomLength(outcome.encoding)));
    // A text never has more UTF-16 units than bytes but for malformed input,
    // whose texts then get their own allocations; untouched room is never
    // paged in. The cap keeps a hostile file from reserving twice its size.
    TextPool pool(std::min<qsizetype>(bytes.size(), 8 << 20));
    TextDecoder dec(&pool, outcome.encoding != TextEncoding::CodePage);
    RawField f;
    if (!scan.next(f)) {
        diag.report(scan.atEnd() ? P::EmptyFile : P::UnclosedText, scan.pos(), 0, 1);
        return outcome;
    }
    s.FileHeader = toCell(f, dec);
    if (headerIsEmpty(s.FileHeader)) {
        // An empty catalogue is this line alone: whatever follows it would be
        // dropped by the next save.
        if (!scan.restIsBlank()) {
            diag.report(P::RecordsAfterEmptyHeader, scan.blankEnd(), 1, 1);
            return outcome;
        }
        outcome.result = ParseResult::Empty;
        return outcome;
    }
    if (!headerLooksDated(s.FileHeader)) {
        diag.report(P::BadHeader, fieldStart(f), 0, 1, s.FileHeader.text());
        return outcome;
    }

    if (scan.doubledLineEnd()) {
        diag.report(P::DoubledLineEnds, scan.doubledLineEnd(), 0, 1);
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
        if (scan.doubledLineEnd()) {
            diag.report(P::DoubledLineEnds, scan.doubledLineEnd(), n, 10);
            zeroSlots(s, 1, n);
            return outcome;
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

} // namespace Catalogue
