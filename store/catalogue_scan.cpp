#include "catalogue_scan.h"

#include "gb18030.h"
#include "utf8.h"

#include <algorithm>

namespace Catalogue {
namespace {

// What the bytes at p make, as Gb18030::characterLength says, with the
// byte 80 a character (the euro of code page 936) and a character cut short
// by the end of the file one replacement for all its bytes.
int characterLength(const unsigned char* p, const unsigned char* e)
{
    if (*p == 0x80)
        return 1;
    const int n = Gb18030::characterLength(reinterpret_cast<const char*>(p), e - p);
    return n != 0 ? n : -int(e - p);
}

// The end of the run of bad bytes that starts at p: malformed bytes run on
// into malformed bytes after them; a code no character has stands alone.
// `replacements` gets how many "\uFFFD" the load reads for the run.
const unsigned char* badRunEnd(const unsigned char* p, const unsigned char* e, int* replacements)
{
    int n = characterLength(p, e);
    const unsigned char* q = p - n;
    *replacements = 1;
    while (n != -4 && q != e && *q >= 0x80) {
        n = characterLength(q, e);
        if (n >= 0 || n == -4)
            break;
        q -= n;
        ++*replacements;
    }
    return q;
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
        int replacements = 0;
        p = badRunEnd(p, end, &replacements);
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
        const unsigned char* q = p + 1;
        int replacements = 1;
        if (utf8) {
            while (q != end && (*q & 0xC0) == 0x80)
                ++q;
        } else {
            q = badRunEnd(p, end, &replacements);
        }
        if (count++ < limit)
            found.append(
                {p - begin, line, column, QByteArray(reinterpret_cast<const char*>(p), q - p)});
        column += replacements;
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
