#include "gb18030.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <array>
#include <atomic>
#include <memory>

namespace Gb18030 {
namespace {

// Two-byte codes: lead 81..FE, trail 40..FE (7F is no trail).
constexpr int Leads = 126;
constexpr int Trails = 191;
// Four-byte codes b0 b1 b2 b3: b0, b2 in 81..FE, b1, b3 in 30..39. Those with
// b0 in 81..84 are BMP characters, held in chunks of one (b0, b1) each.
constexpr int ChunkSize = 126 * 10;
constexpr int BmpChunks = 4 * 10;
constexpr char32_t SupplementaryBase = 0x10000;

// What ICU gives for a sequence it cannot map: U+FFFD, or U+001A for
// converters whose substitution byte is 1A. Such entries stay 0, and the
// decoder hands the input from there to ICU.
bool isSubstitute(char16_t u)
{
    return u == 0xFFFD || u == 0x1A;
}

bool usable(char16_t u)
{
    return u >= 0x80 && !isSubstitute(u) && !QChar::isSurrogate(u);
}

// Decodes `count` sequences of `width` bytes each; false unless ICU gave
// exactly one UTF-16 unit per sequence (so that the i-th unit is the i-th
// sequence's).
bool decodeEach(const QByteArray& bytes, int width, char16_t* out)
{
    QStringDecoder dec("GB18030", QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(bytes);
    const qsizetype count = bytes.size() / width;
    if (text.size() != count)
        return false;
    for (qsizetype i = 0; i < count; ++i)
        out[i] = usable(text.at(i).unicode()) ? text.at(i).unicode() : 0;
    return true;
}

// Indexed by both bytes at once, so that a character costs one lookup; 0 for
// everything that is not a two-byte code ICU maps.
struct TwoByteTable
{
    std::array<char16_t, 0x10000> at{};

    TwoByteTable()
    {
        QByteArray all;
        all.reserve(Leads * (Trails - 1) * 2);
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                if (trail != 0x7F)
                    all.append(char(lead)).append(char(trail));
        std::array<char16_t, Leads*(Trails - 1)> units{};
        if (decodeEach(all, 2, units.data())) {
            place(units.data(), 0x81, Leads);
            return;
        }
        // One lead at a time, so that a lead ICU treats differently costs
        // only its own row.
        for (int row = 0; row < Leads; ++row) {
            const QByteArray part = all.mid(row * (Trails - 1) * 2, (Trails - 1) * 2);
            if (decodeEach(part, 2, units.data()))
                place(units.data(), 0x81 + row, 1);
        }
    }

    void place(const char16_t* units, int firstLead, int leads)
    {
        for (int lead = firstLead; lead < firstLead + leads; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                if (trail != 0x7F)
                    at[lead << 8 | trail] = *units++;
    }
};

const char16_t* twoByteTable()
{
    static const std::unique_ptr<TwoByteTable> table = std::make_unique<TwoByteTable>();
    return table->at.data();
}

// Four-byte BMP codes are rare in a catalogue; a chunk is filled when one of
// its codes is first met.
std::array<std::atomic<const char16_t*>, BmpChunks> bmpChunks{};
std::array<std::unique_ptr<char16_t[]>, BmpChunks> bmpChunkStore;

const char16_t* fillBmpChunk(int chunk)
{
    auto units = std::make_unique<char16_t[]>(ChunkSize);
    QByteArray bytes;
    bytes.reserve(ChunkSize * 4);
    const char b0 = char(0x81 + chunk / 10);
    const char b1 = char(0x30 + chunk % 10);
    for (int b2 = 0x81; b2 <= 0xFE; ++b2)
        for (int b3 = 0x30; b3 <= 0x39; ++b3)
            bytes.append(b0).append(b1).append(char(b2)).append(char(b3));
    if (!decodeEach(bytes, 4, units.get()))
        std::fill_n(units.get(), ChunkSize, char16_t(0));
    const char16_t* expected = nullptr;
    if (bmpChunks[chunk].compare_exchange_strong(expected, units.get(),
                                                 std::memory_order_acq_rel)) {
        bmpChunkStore[chunk] = std::move(units);
        return bmpChunks[chunk].load(std::memory_order_acquire);
    }
    return expected; // another thread was first
}

// The code point of a well-formed four-byte sequence, or 0 when ICU decides.
char32_t fourByte(uchar b0, uchar b1, uchar b2, uchar b3)
{
    const int inChunk = (b2 - 0x81) * 10 + (b3 - 0x30);
    if (b0 <= 0x84) {
        const int chunk = (b0 - 0x81) * 10 + (b1 - 0x30);
        const char16_t* units = bmpChunks[chunk].load(std::memory_order_acquire);
        if (!units)
            units = fillBmpChunk(chunk);
        return units[inChunk];
    }
    if (b0 >= 0x90 && b0 <= 0xE3) {
        const char32_t cp =
            SupplementaryBase + char32_t(((b0 - 0x90) * 10 + (b1 - 0x30)) * ChunkSize + inChunk);
        return cp <= 0x10FFFF ? cp : 0;
    }
    return 0;
}

// Encoding of the BMP, filled one block of 256 characters at a time when one
// of them is first met. An entry is the code's bytes in writing order, the
// first in the lowest byte: four bytes, or two with TwoByteMark in the unused
// top byte; 0 where ICU decides (ASCII, surrogates, anything not two or four
// bytes) or not filled yet. Entries are atomic only so that two threads may
// fill a block at once: both write the same values.
constinit std::array<std::atomic<quint32>, 0x10000> encodeCodes{};
constinit std::array<std::atomic<bool>, 256> encodeBlockFilled{};
// A four-byte code's last byte is 30..39, so the mark tells the two apart.
constexpr quint32 TwoByteMark = 0x80000000;

int codeLength(quint32 code)
{
    return 4 - int(code >> 30);
}

void fillEncodeBlock(int block)
{
    const int first = block == 0 ? 0x80 : 0;
    std::array<quint32, 256> found{};
    if (block < 0xD8 || block > 0xDF) {
        QString text;
        text.reserve(256);
        for (int i = first; i < 256; ++i)
            text.append(QChar(char16_t(block * 256 + i)));
        const QByteArray bytes =
            QStringEncoder("GB18030", QStringEncoder::Flag::Stateless).encode(text);
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const auto* e = p + bytes.size();
        int i = first;
        for (; i < 256 && p != e; ++i) {
            if (*p < 0x81 || *p == 0xFF || e - p < 2) {
                ++p; // not a code of its own: left to ICU
            } else if (p[1] >= 0x30 && p[1] <= 0x39) {
                if (e - p < 4)
                    break;
                // Read with any other last byte, the mark would be wrong.
                if (p[3] >= 0x30 && p[3] <= 0x39)
                    found[i] =
                        p[0] | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
                p += 4;
            } else {
                found[i] = p[0] | quint32(p[1]) << 8 | TwoByteMark;
                p += 2;
            }
        }
        // Anything short or left over means the codes were not one per character.
        if (i != 256 || p != e)
            found.fill(0);
    }
    for (int i = 0; i < 256; ++i)
        encodeCodes[block * 256 + i].store(found[i], std::memory_order_relaxed);
    encodeBlockFilled[block].store(true, std::memory_order_release);
}

// What the tables encode, from `at` up to the first unit they do not cover.
// Every unit takes at most four bytes, and a code is stored as four whatever
// its length, so the caller provides four bytes of room per unit.
Q_NEVER_INLINE uchar* encodeCovered(const char16_t*& at, const char16_t* e, uchar* w)
{
    const char16_t* p = at;
    while (p != e) {
        // Two at a time through runs of two-byte codes, the common case.
        while (e - p >= 2) {
            const quint32 c0 = encodeCodes[p[0]].load(std::memory_order_relaxed);
            const quint32 c1 = encodeCodes[p[1]].load(std::memory_order_relaxed);
            if (!(c0 & c1 & TwoByteMark))
                break;
            qToLittleEndian(c0, w);
            qToLittleEndian(c1, w + 2);
            w += 4;
            p += 2;
        }
        if (p == e)
            break;
        const char16_t u = *p;
        if (u < 0x80) {
            *w++ = uchar(u);
            ++p;
            continue;
        }
        const quint32 code = encodeCodes[u].load(std::memory_order_relaxed);
        if (code) {
            qToLittleEndian(code, w);
            w += codeLength(code);
            ++p;
            continue;
        }
        if (QChar::isSurrogate(u)) {
            if (!QChar::isHighSurrogate(u) || e - p < 2 || !QChar::isLowSurrogate(p[1]))
                break;
            quint32 linear = QChar::surrogateToUcs4(u, p[1]) - SupplementaryBase;
            w[3] = uchar(0x30 + linear % 10);
            linear /= 10;
            w[2] = uchar(0x81 + linear % 126);
            linear /= 126;
            w[1] = uchar(0x30 + linear % 10);
            w[0] = uchar(0x90 + linear / 10);
            w += 4;
            p += 2;
            continue;
        }
        if (encodeBlockFilled[u >> 8].load(std::memory_order_acquire))
            break;               // ICU's
        fillEncodeBlock(u >> 8); // then look again
    }
    at = p;
    return w;
}

// The common case, ASCII and two-byte codes, up to the first other byte or
// the last byte. Kept apart so that the compiler keeps it all in registers.
// With Stops, also up to the first `stop` (an ASCII byte) that starts a
// character.
template <bool Stops>
Q_NEVER_INLINE char16_t* decodeCommon(const uchar*& at, const uchar* e, char16_t* w,
                                      const char16_t* two, uchar stop)
{
    const uchar* p = at;
    for (;;) {
        // Two two-byte codes at a time through runs of hanzi.
        while (e - p >= 4 && (p[0] & p[2]) >= 0x80) {
            const char16_t u0 = two[p[0] << 8 | p[1]];
            const char16_t u1 = two[p[2] << 8 | p[3]];
            if (!u0 || !u1)
                break;
            w[0] = u0;
            w[1] = u1;
            w += 2;
            p += 4;
        }
        if (e - p < 2)
            break;
        const uchar c = p[0];
        if (c < 0x80) {
            if (Stops && c == stop)
                break;
            *w++ = c;
            ++p;
            continue;
        }
        const char16_t u = two[c << 8 | p[1]];
        if (!u)
            break;
        *w++ = u;
        p += 2;
    }
    at = p;
    return w;
}

} // namespace

qsizetype Decoder::requiredSpace(qsizetype bytes) const
{
    return bytes + m_icu.requiredSpace(bytes);
}

QChar* Decoder::appendToBuffer(QChar* out, QByteArrayView in)
{
    const char* p = in.data();
    const char* const e = p + in.size();
    out = appendCovered(out, p, e);
    if (p != e)
        out = m_icu.appendToBuffer(out, QByteArrayView(p, e - p));
    return out;
}

namespace {

template <bool Stops> QChar* decodeCovered(QChar* out, const char*& at, const char* e, uchar stop)
{
    const auto* p = reinterpret_cast<const uchar*>(at);
    const auto* const end = reinterpret_cast<const uchar*>(e);
    auto* w = reinterpret_cast<char16_t*>(out);
    const char16_t* const two = twoByteTable();
    for (;;) {
        w = decodeCommon<Stops>(p, end, w, two, stop);
        if (p == end)
            break;
        if (*p < 0x80) {
            if (Stops && *p == stop)
                break;
            *w++ = *p++;
            continue;
        }
        if (end - p < 4 || *p == 0x80 || *p == 0xFF || p[1] < 0x30 || p[1] > 0x39 || p[2] < 0x81 ||
            p[2] == 0xFF || p[3] < 0x30 || p[3] > 0x39)
            break;
        const char32_t cp = fourByte(p[0], p[1], p[2], p[3]);
        if (!cp)
            break;
        if (cp < SupplementaryBase) {
            *w++ = char16_t(cp);
        } else {
            *w++ = QChar::highSurrogate(cp);
            *w++ = QChar::lowSurrogate(cp);
        }
        p += 4;
    }
    at = reinterpret_cast<const char*>(p);
    return reinterpret_cast<QChar*>(w);
}

} // namespace

QChar* Decoder::appendCovered(QChar* out, const char*& p, const char* e)
{
    return decodeCovered<false>(out, p, e, 0);
}

QChar* Decoder::appendCovered(QChar* out, const char*& p, const char* e, char stop)
{
    return decodeCovered<true>(out, p, e, uchar(stop));
}

qsizetype Encoder::requiredSpace(qsizetype units) const
{
    return 4 * units + m_icu.requiredSpace(units);
}

char* Encoder::appendToBuffer(char* out, QStringView in)
{
    const char16_t* p = in.utf16();
    const char16_t* const e = p + in.size();
    out = reinterpret_cast<char*>(encodeCovered(p, e, reinterpret_cast<uchar*>(out)));
    if (p != e)
        out = m_icu.appendToBuffer(out, QStringView(p, e));
    return out;
}

char* Encoder::appendCovered(char* out, const char16_t*& p, const char16_t* e)
{
    return reinterpret_cast<char*>(encodeCovered(p, e, reinterpret_cast<uchar*>(out)));
}

} // namespace Gb18030
