// The writer of "Anime.ini": the table to the bytes SaveDatabase writes.
#include "catalogue_writer.h"

#include "field_rules.h"
#include "gb18030.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Catalogue {
namespace {

constexpr char16_t Euro = 0x20AC;
// Code page 936 has € as the single byte 80, which GB18030 left unassigned.
constexpr unsigned char EuroByte = 0x80;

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
            // Encoded as if the text were cut at each character written apart.
            w = m_enc.appendToBuffer(w, QStringView(p, stop));
            p = stop;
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
    Gb18030::Encoder m_enc;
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

} // namespace

QByteArray encodeText(QStringView text)
{
    // The writer asks for four bytes a unit before it starts.
    Out out(text.size() * 4);
    TextEncoder enc;
    enc.append(out, text);
    return out.take();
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
