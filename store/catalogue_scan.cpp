#include "catalogue_scan.h"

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

QList<BadBytes> findNonGb18030(QByteArrayView bytes, int limit, int* total)
{
    QList<BadBytes> found;
    int count = 0;
    const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = begin + bytes.size();
    int line = 1, column = 1;
    for (const unsigned char* p = begin; p != end;) {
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
        const int n = characterLength(p, end);
        if (n > 0) {
            p += n;
            ++column;
            continue;
        }
        // One run: an unassigned code, or the bytes up to the next that
        // starts a character.
        const unsigned char* q = p + (n < 0 ? -n : 1);
        while (n == 0 && q != end && *q >= 0x80 && characterLength(q, end) == 0)
            ++q;
        if (count++ < limit)
            found.append(
                {p - begin, line, column, QByteArray(reinterpret_cast<const char*>(p), q - p)});
        column += n < 0 ? 1 : int(q - p);
        p = q;
    }
    if (total)
        *total = count;
    return found;
}

ParseOutcome loadReadable(QByteArrayView bytes, State& s, ParseDiagnosis* diagnosis)
{
    ParseDiagnosis d;
    const ParseOutcome outcome = parseCatalogue(bytes, s, &d);
    // The same reader over the bytes up to the end of the last whole record.
    if (outcome.result == ParseResult::Damaged && d.wholeRecords > 0)
        parseCatalogue(bytes.first(d.wholeRecordsEnd), s);
    if (diagnosis)
        *diagnosis = d;
    return outcome;
}

} // namespace Catalogue
