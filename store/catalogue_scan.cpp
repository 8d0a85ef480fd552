#include "catalogue_scan.h"

#include "utf8.h"

#include <algorithm>

namespace Catalogue {
namespace {

// Bytes of the GB18030 character at p: positive for one, negative for a
// four-byte code no character has, 0 when none starts there.
int characterLength(const unsigned char* p, const unsigned char* e)
{
    const unsigned c = p[0];
    if (c <= 0x80) // ASCII, and € at 80
        return 1;
    if (c == 0xFF || e - p < 2)
        return 0;
    const unsigned c1 = p[1];
    if ((c1 >= 0x40 && c1 <= 0x7E) || (c1 >= 0x80 && c1 <= 0xFE))
        return 2;
    if (c1 < 0x30 || c1 > 0x39 || e - p < 4)
        return 0;
    const unsigned c2 = p[2], c3 = p[3];
    if (c2 < 0x81 || c2 > 0xFE || c3 < 0x30 || c3 > 0x39)
        return 0;
    // Four-byte codes count on from 81 30 81 30: the BMP fills the first
    // 39420, the other planes start at 90 30 81 30; the rest is unassigned.
    const long linear =
        (((long(c) - 0x81) * 10 + (c1 - 0x30)) * 126 + (c2 - 0x81)) * 10 + (c3 - 0x30);
    constexpr long BmpCodes = 39420;
    constexpr long PlanesStart = 189000;
    constexpr long PlaneCodes = 0x100000;
    const bool assigned =
        linear < BmpCodes || (linear >= PlanesStart && linear < PlanesStart + PlaneCodes);
    return assigned ? 4 : -4;
}

} // namespace

int countNonGb18030(QByteArrayView bytes, int stopAbove)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    int count = 0;
    while (p != end && count <= stopAbove) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int n = characterLength(p, end);
        if (n > 0) {
            p += n;
            continue;
        }
        ++count;
        const unsigned char* q = p + (n < 0 ? -n : 1);
        while (n == 0 && q != end && *q >= 0x80 && characterLength(q, end) == 0)
            ++q;
        p = q;
    }
    return count;
}

QList<BadBytes> findBadBytes(QByteArrayView bytes, TextEncoding encoding, int limit, int* total)
{
    QList<BadBytes> found;
    int count = 0;
    const bool utf8 = encoding != TextEncoding::CodePage;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    int line = 1, column = 1;
    for (const unsigned char* p = begin + (encoding == TextEncoding::Utf8WithBom ? 3 : 0);
         p < end;) {
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
            ++line;
            column = 1;
            ++p;
            continue;
        }
        if (*p == '\r') {
            ++p;
            continue;
        }
        const int n = utf8 ? Utf8::characterLength(p, end) : characterLength(p, end);
        if (n > 0) {
            p += n;
            ++column;
            continue;
        }
        // One run: an unassigned code, or the bytes up to the next that
        // starts a character.
        const unsigned char* q = p + (n < 0 ? -n : 1);
        if (utf8) {
            while (q != end && (*q & 0xC0) == 0x80)
                ++q;
        } else {
            while (n == 0 && q != end && *q >= 0x80 && characterLength(q, end) == 0)
                ++q;
        }
        if (count++ < limit)
            found.append(
                {p - begin, line, column, QByteArray(reinterpret_cast<const char*>(p), q - p)});
        column += n < 0 || utf8 ? 1 : int(q - p);
        p = q;
    }
    if (total)
        *total = count;
    return found;
}

namespace {

// The records before the damage, and before its likely cause.
Readable keepWhole(QByteArrayView bytes, State& s, const ParseOutcome& outcome,
                   const ParseDiagnosis& d)
{
    Readable r;
    r.outcome = outcome;
    // A text for the running number means the record before lost a field,
    // or gained one; a text for discs or the waiting flag, this record.
    const int cause = d.earlierField == 1 ? d.earlierRecord - 1 : d.earlierRecord;
    const int keep =
        d.earlierRecord > 0 ? std::clamp(cause - 1, 0, d.wholeRecords) : d.wholeRecords;
    if (keep == d.wholeRecords) {
        parseCatalogue(bytes.first(d.wholeRecordsEnd), s);
    } else {
        // Up to where the first field of the record after the last kept starts.
        const QList<qint64> starts = recordFieldOffsets(bytes);
        parseCatalogue(bytes.first(starts.value(qsizetype(keep) * 10, 0)), s);
    }
    r.kept = s.RecCount;
    r.leftOut = d.wholeRecords - r.kept;
    return r;
}

// The same bytes with a header the reader takes in front of `from`, after any
// byte-order mark.
QByteArray withHeader(QByteArrayView bytes, qsizetype from)
{
    const qsizetype bom = Utf8::startsWithBom(bytes) ? 3 : 0;
    QByteArray out;
    out.reserve(bytes.size() + 16);
    out.append(bytes.first(bom));
    out.append("\"2000-01-01\"\r\n");
    out.append(bytes.sliced(std::max(from, bom)));
    return out;
}

// Every run of CRs before an LF made one CR LF.
QByteArray singleLineEnds(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype crs = 0;
    for (const char c : bytes) {
        if (c == '\r') {
            ++crs;
            continue;
        }
        out.append(c == '\n' ? std::min<qsizetype>(crs, 1) : crs, '\r');
        crs = 0;
        out.append(c);
    }
    out.append(crs, '\r');
    return out;
}

} // namespace

Readable loadReadable(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis)
{
    using P = ParseDiagnosis::Problem;
    ParseDiagnosis d;
    const ParseOutcome outcome = parseCatalogue(bytes, s, &d);
    if (diagnosis)
        *diagnosis = d;
    if (outcome.result != ParseResult::Damaged) {
        Readable r;
        r.outcome = outcome;
        r.kept = s.RecCount;
        return r;
    }
    // Each reading below parses into `s`; the best one is read again last.
    const auto better = [&](QByteArray mended, Readable* best, QByteArray* bestBytes) {
        Readable r = loadReadable(mended, s);
        if (r.kept > best->kept) {
            *best = r;
            *bestBytes = std::move(mended);
        }
    };
    Readable best = keepWhole(bytes, s, outcome, d);
    QByteArray bestBytes;
    if (d.problem == P::DoubledLineEnds) {
        better(singleLineEnds(bytes), &best, &bestBytes);
    } else if (d.problem == P::BadHeader || d.problem == P::RecordsAfterEmptyHeader) {
        const qsizetype lf = bytes.indexOf('\n');
        if (lf >= 0) {
            // The line after may be the header, or the first record.
            better(bytes.sliced(lf + 1).toByteArray(), &best, &bestBytes);
            better(withHeader(bytes, lf + 1), &best, &bestBytes);
        }
        if (d.problem == P::BadHeader)
            better(withHeader(bytes, 0), &best, &bestBytes);
    }
    if (bestBytes.isEmpty()) {
        keepWhole(bytes, s, outcome, d);
        return best;
    }
    loadReadable(bestBytes, s);
    best.outcome = outcome;
    best.mended = true;
    return best;
}

} // namespace Catalogue
