// GB18030 decoding and encoding of the whole-program bench's catalogue text
// (5000 records, about 5 MB): ICU through Qt, glibc's iconv and the program's
// own tables, each as one block. iconv also reports how many codes it
// decodes differently from ICU.
#include "bench_data.h"
#include "catalogue_codec.h"
#include "gb18030.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iconv.h>

namespace {

// Holds the catalogue in both forms: the bytes from the program's own writer, and ICU's decoding
// of them. The decoding is the reference that the iconv and table benches must reproduce.
struct Text
{
    QByteArray bytes;
    QString text;
    Text()
    {
        const auto s = BenchData::fullCatalogue();
        bytes = Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
        text = QStringDecoder("GB18030").decode(bytes);
    }
};

// Built on the first call, which each bench makes before its timed loop, so building the 5000
// records is never timed.
const Text& text()
{
    static const Text t;
    return t;
}

void setSizes(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_bytes"] = double(bytes);
}

// iconv_open signals failure with iconv_t(-1), so the destructor and isValid both test for that
// value before the handle is used or closed.
class Iconv
{
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    bool isValid() const { return m_cd != iconv_t(-1); }
    // Converts as much as it can, skipping a byte it cannot; returns the end.
    char* convert(const char* in, size_t inLeft, char* out, size_t outLeft)
    {
        // Resets the conversion state, so one call's leftovers cannot change how the next input
        // begins.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        auto* p = const_cast<char*>(in);
        while (inLeft > 0) {
            // On an error other than a full output, one input byte is dropped and conversion
            // resumes. A dropped byte leaves nothing in the output, not even a replacement
            // character.
            if (iconv(m_cd, &p, &inLeft, &out, &outLeft) == size_t(-1)) {
                // E2BIG means the output is full: stop and return what fits. A failure on the last
                // byte also ends the loop, since nothing is left to skip.
                if (errno == E2BIG || inLeft == 0)
                    break;
                ++p;
                --inLeft;
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// Codes of the two-byte range and of the BMP's four-byte range that iconv
// decodes to something else than ICU, each code taken alone.
int iconvDifferences()
{
    Iconv cd("UTF-16LE", "GB18030");
    // Stateless, so each decode call starts clean and every code is judged on its own bytes.
    QStringDecoder icu("GB18030", QStringDecoder::Flag::Stateless);
    int differ = 0;
    auto check = [&](const QByteArray& seq) {
        // Sixteen bytes of room. A single code gives at most two UTF-16 units, four bytes, so it
        // always fits.
        char16_t buf[8];
        const char* end = cd.convert(seq.constData(), size_t(seq.size()),
                                     reinterpret_cast<char*>(buf), sizeof buf);
        const QString viaIconv(reinterpret_cast<const QChar*>(buf),
                               (end - reinterpret_cast<char*>(buf)) / 2);
        if (viaIconv != icu.decode(seq))
            ++differ;
    };
    // 126 lead bytes times 190 trail bytes (0x7F excluded) gives 23940 two-byte codes.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F)
                check(QByteArray() + char(lead) + char(trail));
    // 4 × 10 × 126 × 10 gives 50400 four-byte codes, so each call converts 74340 codes one by one.
    for (int b0 = 0x81; b0 <= 0x84; ++b0)
        for (int b1 = 0x30; b1 <= 0x39; ++b1)
            for (int b2 = 0x81; b2 <= 0xFE; ++b2)
                for (int b3 = 0x30; b3 <= 0x39; ++b3)
                    check(QByteArray() + char(b0) + char(b1) + char(b2) + char(b3));
    return differ;
}

// --- decoding ---

void BM_DecodeIcu(benchmark::State& state)
{
    const auto& t = text();
    for (auto _ : state) {
        // The decoder is built inside the loop, so its set-up cost is part of each timed
        // iteration.
        QString s = QStringDecoder("GB18030", QStringDecoder::Flag::Stateless).decode(t.bytes);
        benchmark::DoNotOptimize(s.data());
    }
    setSizes(state, t.bytes.size());
}
BENCHMARK(BM_DecodeIcu)->Unit(benchmark::kMillisecond);

void BM_DecodeIconv(benchmark::State& state)
{
    const auto& t = text();
    Iconv cd("UTF-16LE", "GB18030");
    if (!cd.isValid()) {
        state.SkipWithError("no GB18030 in iconv");
        return;
    }
    // Declared outside the loop so its buffer is reused. One input byte yields at most one UTF-16
    // unit, since a four-byte code gives at most two, so the byte count bounds the output.
    QString out;
    for (auto _ : state) {
        out.resize(t.bytes.size());
        const char* end = cd.convert(t.bytes.constData(), size_t(t.bytes.size()),
                                     reinterpret_cast<char*>(out.data()), size_t(out.size()) * 2);
        // The end pointer minus the start, in bytes, halved, is the number of units written.
        out.truncate((end - reinterpret_cast<const char*>(out.constData())) / 2);
        benchmark::DoNotOptimize(out.data());
    }
    // Checked after timing against ICU's text. A mismatch marks the run as failed but leaves its
    // times.
    if (out != t.text)
        state.SkipWithError("iconv decoded the catalogue differently");
    setSizes(state, t.bytes.size());
    // Counted after the loop, so the 74340 single-code conversions are never timed.
    state.counters["codes_unlike_icu"] = iconvDifferences();
}
BENCHMARK(BM_DecodeIconv)->Unit(benchmark::kMillisecond);

void BM_DecodeTable(benchmark::State& state)
{
    const auto& t = text();
    Gb18030::Decoder dec;
    QString out;
    for (auto _ : state) {
        // Sized to the decoder's bound. appendToBuffer returns the end of what it wrote, which
        // sets the final length.
        out.resize(dec.requiredSpace(t.bytes.size()));
        out.truncate(dec.appendToBuffer(out.data(), t.bytes) - out.constData());
        benchmark::DoNotOptimize(out.data());
    }
    if (out != t.text)
        state.SkipWithError("the tables decoded the catalogue differently");
    setSizes(state, t.bytes.size());
}
BENCHMARK(BM_DecodeTable)->Unit(benchmark::kMillisecond);

// --- encoding ---

void BM_EncodeIcu(benchmark::State& state)
{
    const auto& t = text();
    for (auto _ : state) {
        QByteArray b = QStringEncoder("GB18030", QStringEncoder::Flag::Stateless).encode(t.text);
        benchmark::DoNotOptimize(b.data());
    }
    setSizes(state, t.bytes.size());
}
BENCHMARK(BM_EncodeIcu)->Unit(benchmark::kMillisecond);

void BM_EncodeIconv(benchmark::State& state)
{
    const auto& t = text();
    Iconv cd("GB18030", "UTF-16LE");
    if (!cd.isValid()) {
        state.SkipWithError("no GB18030 in iconv");
        return;
    }
    QByteArray out;
    for (auto _ : state) {
        // Four output bytes per UTF-16 unit bounds any GB18030 encoding of the text.
        out.resize(t.text.size() * 4);
        const char* end = cd.convert(reinterpret_cast<const char*>(t.text.constData()),
                                     size_t(t.text.size()) * 2, out.data(), size_t(out.size()));
        out.truncate(end - out.constData());
        benchmark::DoNotOptimize(out.data());
    }
    if (out != t.bytes)
        state.SkipWithError("iconv encoded the catalogue differently");
    setSizes(state, t.bytes.size());
}
BENCHMARK(BM_EncodeIconv)->Unit(benchmark::kMillisecond);

void BM_EncodeTable(benchmark::State& state)
{
    const auto& t = text();
    Gb18030::Encoder enc;
    QByteArray out;
    for (auto _ : state) {
        out.resize(enc.requiredSpace(t.text.size()));
        out.truncate(enc.appendToBuffer(out.data(), t.text) - out.constData());
        benchmark::DoNotOptimize(out.data());
    }
    if (out != t.bytes)
        state.SkipWithError("the tables encoded the catalogue differently");
    setSizes(state, t.bytes.size());
}
BENCHMARK(BM_EncodeTable)->Unit(benchmark::kMillisecond);

// What the tables cost when first used, in a process that has not used them:
// run alone (--benchmark_filter=FirstUse). They are compiled in, so this is
// the pages of them that the 3755 common hanzi touch.
void BM_TableFirstUse(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // A four-byte input, so the first decode's time is mostly the first touch of the tables.
    const QByteArray hanzi("\xC4\xE3\xBA\xC3");
    const QString pool = BenchData::hanziPool();
    // Three untimed measurements: a first decode, a first encode of the pool, and a second encode
    // as the warm baseline. encode_first_ms minus encode_again_ms is the encoder's first-use cost.
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(Catalogue::decodeText(hanzi));
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(Catalogue::encodeText(pool));
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(Catalogue::encodeText(pool));
    const auto t3 = Clock::now();
    // The loop only satisfies the framework. The result is in the counters.
    for (auto _ : state)
        benchmark::DoNotOptimize(Catalogue::decodeText(hanzi));
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    state.counters["decode_first_ms"] = ms(t1 - t0);
    state.counters["encode_first_ms"] = ms(t2 - t1);
    state.counters["encode_again_ms"] = ms(t3 - t2);
}
// Pinned to one iteration, so the timed loop adds little beside the first-use readings.
BENCHMARK(BM_TableFirstUse)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
