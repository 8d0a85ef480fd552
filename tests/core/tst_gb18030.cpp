// The table-driven GB18030 converter against Qt's ICU converter, over every
// code either direction can meet, the one rule of what makes a character
// against what ICU reads, and the catalogue's text functions against
// the ICU-only versions they replaced.
#include "catalogue_codec.h"
#include "code_page_reference.h"
#include "gb18030.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest/QTest>

#include <cstring>

namespace {

QString icuDecode(QByteArrayView bytes)
{
    // Each call uses a fresh stateless decoder, so nothing read in one call carries into the next.
    // Every check in this file treats this reading as the expected one.
    return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless).decode(bytes);
}

QByteArray icuEncode(QStringView text)
{
    return QStringEncoder("GB18030", QStringEncoder::Flag::Stateless).encode(text);
}

QString tableDecode(QByteArrayView bytes)
{
    // Each call uses a fresh decoder. requiredSpace(n) must bound the UTF-16 units that n bytes
    // can produce. appendToBuffer writes from out.data() and returns the position after its last
    // unit, so the difference is the length that truncate keeps.
    Gb18030::Decoder dec;
    QString out(dec.requiredSpace(bytes.size()), Qt::Uninitialized);
    out.truncate(dec.appendToBuffer(out.data(), bytes) - out.constData());
    return out;
}

QByteArray tableEncode(QStringView text)
{
    // Encoding follows the same pattern: requiredSpace bounds the bytes for text.size() units, and
    // the returned end pointer gives the length written.
    Gb18030::Encoder enc;
    QByteArray out(enc.requiredSpace(text.size()), Qt::Uninitialized);
    out.truncate(enc.appendToBuffer(out.data(), text) - out.constData());
    return out;
}

// decodeText as it was before the tables: ICU for everything but € at 80.
QString referenceDecodeText(QByteArrayView bytes)
{
    const char* b = bytes.data();
    const char* e = b + bytes.size();
    bool ascii = true;
    for (const char* p = b; p != e; ++p)
        ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
    // Pure ASCII is read byte for byte through Latin-1, which maps 00 to 7F to the same code
    // points, without going through ICU.
    if (ascii)
        return QString::fromLatin1(b, e - b);
    // Without any 80 byte there is no euro to find, so ICU reads the whole text.
    if (!std::memchr(b, 0x80, size_t(e - b)))
        return icuDecode(bytes);
    // A byte 80 stands alone unless it is the trail of a two-byte code:
    // then ICU reads it as one U+FFFD, whatever came before.
    const auto standsAlone = [&](qsizetype i) {
        // Both readings end in LF, so a sequence left open by the cut is settled against an ASCII
        // byte instead of being dropped at the end. The byte at i stands alone exactly when taking
        // it in changes the prefix's reading by one added U+FFFD; if the byte completes or joins a
        // sequence, the two readings differ in some other way.
        const QString before = icuDecode(bytes.first(i).toByteArray() + '\n');
        return icuDecode(bytes.first(i + 1).toByteArray() + '\n') ==
               before.chopped(1) + QChar(0xFFFD) + u'\n';
    };
    QString out;
    const char* seg = b;
    // standsAlone is asked about the whole prefix from b, not from seg, so bytes before an earlier
    // euro still decide whether a later 80 is a trail. The output, however, decodes each segment
    // on its own.
    for (const char* p = b; p != e; ++p) {
        if (static_cast<unsigned char>(*p) == 0x80 && standsAlone(p - b)) {
            out += icuDecode(QByteArrayView(seg, p));
            // Each lone 80 becomes U+20AC and the next segment starts after it; the last segment
            // is decoded on return.
            out += QChar(0x20AC);
            seg = p + 1;
        }
    }
    return out + icuDecode(QByteArrayView(seg, e));
}

// encodeText as it was before the tables.
QByteArray referenceEncodeText(QStringView text)
{
    QByteArray out;
    qsizetype seg = 0;
    // The loop runs one step past the end so that the last run is flushed when i equals size. A
    // run ends at each double quote or U+20AC: ICU encodes the run, then the quote becomes an
    // apostrophe byte and the euro becomes 80. For a"€ the result is 61 27 80, with empty runs in
    // between.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'"' && text[i] != QChar(0x20AC))
            continue;
        out += icuEncode(text.sliced(seg, i - seg));
        if (i < text.size())
            out += text[i] == u'"' ? '\'' : '\x80';
        seg = i + 1;
    }
    return out;
}

// Each int becomes one byte through char, so values outside 00 to FF would wrap, and a 00 in the
// list is kept as a byte.
QByteArray bytesOf(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

QByteArray hex(QByteArrayView b)
{
    return b.toByteArray().toHex(' ');
}

// Each unit is written in lower-case hex followed by a space, so the failure messages put their
// next word straight after it.
QByteArray units(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out += QByteArray::number(c.unicode(), 16) + ' ';
    return out;
}

// The argument is evaluated once, into in_. On a difference, QFAIL reports the bytes and both unit
// lists and returns from the test function, so the first mismatch ends that test. The
// do/while(false) lets the macro stand as one statement after an if.
#define COMPARE_DECODE(bytes)                                                                      \
    do {                                                                                           \
        const QByteArray in_ = (bytes);                                                            \
        const QString got_ = tableDecode(in_);                                                     \
        const QString want_ = icuDecode(in_);                                                      \
        if (got_ != want_)                                                                         \
            QFAIL(qPrintable("decoding " + hex(in_) + ": " + units(got_) + "instead of " +         \
                             units(want_)));                                                       \
    } while (false)

// The encoding counterpart reports the input's units and both byte strings.
#define COMPARE_ENCODE(text)                                                                       \
    do {                                                                                           \
        const QString in_ = (text);                                                                \
        const QByteArray got_ = tableEncode(in_);                                                  \
        const QByteArray want_ = icuEncode(in_);                                                   \
        if (got_ != want_)                                                                         \
            QFAIL(qPrintable("encoding " + units(in_) + ": " + hex(got_) + " instead of " +        \
                             hex(want_)));                                                         \
    } while (false)

// Bytes that exercise every branch of the decoder: ASCII, both ends of the
// lead and trail ranges, four-byte pieces, 7F, 80, FF.
QByteArray randomBytes(QRandomGenerator& rng, int length)
{
    // Bit 8 of each random word decides the byte: when set, the low byte gives any of the 256
    // values; when clear, bits 9 and up index pick. For r = 0x0200, bit 8 is clear and (r >> 9) %
    // 27 = 1, which picks 22.
    static const uchar pick[] = {0x00, 0x22, 0x2C, 0x30, 0x35, 0x39, 0x40, 0x41, 0x7E,
                                 0x7F, 0x80, 0x81, 0x82, 0x84, 0x85, 0x8F, 0x90, 0xA1,
                                 0xA2, 0xA3, 0xB0, 0xD7, 0xE3, 0xE4, 0xFD, 0xFE, 0xFF};
    QByteArray out;
    for (int i = 0; i < length; ++i) {
        const quint32 r = rng.generate();
        out.append(char((r & 0x100) ? uchar(r) : pick[(r >> 9) % sizeof pick]));
    }
    return out;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the rows that its namesake
// then runs once per row through QFETCH.
class TestGb18030 : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryTwoByteSequenceAsIcu();
    void decodesEveryFourByteSequenceAsIcu();
    void decodesEdgeCasesAsIcu_data();
    void decodesEdgeCasesAsIcu();
    void decodesRandomBytesAsIcu();
    void encodesEveryBmpUnitAsIcu();
    void encodesEverySupplementaryCharacterAsIcu();
    void encodesRandomUtf16AsIcu();
    void catalogueTextsAsBefore_data();
    void catalogueTextsAsBefore();
    void catalogueTextsOfRandomInputAsBefore();
    void characterLengthAsIcu();
    void linesAndColumnsAsIcu_data();
    void linesAndColumnsAsIcu();
};

// Every lead with every following byte, alone, before ASCII, before a
// two-byte character and cut short; then each lead's whole row in one go.
void TestGb18030::decodesEveryTwoByteSequenceAsIcu()
{
    SKIP_WITHOUT_ICU();
    // Leads run from 80 to FF, so 80 and FF are also tried in first position.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        COMPARE_DECODE(bytesOf({lead}));
        QByteArray row;
        for (int trail = 0; trail <= 0xFF; ++trail) {
            const QByteArray pair = bytesOf({lead, trail});
            COMPARE_DECODE(pair);
            COMPARE_DECODE(pair + "A");
            COMPARE_DECODE(pair + bytesOf({0xB0, 0xA1}));
            COMPARE_DECODE("x" + pair + bytesOf({0x81}));
            // Only trails from 40 up join the row. A digit after a lead begins a four-byte
            // sequence, so lower trails could make neighbouring pairs run together into other
            // sequences.
            if (trail >= 0x40)
                row += pair;
        }
        COMPARE_DECODE(row);
    }
}

// The whole four-byte space, each sequence alone and each chunk of one
// (first, second) byte pair as one text.
void TestGb18030::decodesEveryFourByteSequenceAsIcu()
{
    SKIP_WITHOUT_ICU();
    // seq is allocated once and then overwritten. The loops cover 126 × 10 × 126 × 10 = 1,587,600
    // sequences, and each chunk holds the 1,260 sequences that share b0 and b1, which is 5,040
    // bytes.
    QByteArray seq(4, Qt::Uninitialized);
    for (int b0 = 0x81; b0 <= 0xFE; ++b0) {
        for (int b1 = 0x30; b1 <= 0x39; ++b1) {
            QByteArray chunk;
            for (int b2 = 0x81; b2 <= 0xFE; ++b2) {
                for (int b3 = 0x30; b3 <= 0x39; ++b3) {
                    seq[0] = char(b0);
                    seq[1] = char(b1);
                    seq[2] = char(b2);
                    seq[3] = char(b3);
                    COMPARE_DECODE(seq);
                    chunk += seq;
                }
            }
            COMPARE_DECODE(chunk);
            // Cut one, two and three bytes short.
            COMPARE_DECODE(chunk.chopped(1));
            COMPARE_DECODE(chunk.chopped(2));
            COMPARE_DECODE(chunk.chopped(3));
        }
    }
}

void TestGb18030::decodesEdgeCasesAsIcu_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("lone 80") << bytesOf({0x80});
    QTest::newRow("80 as a trail") << bytesOf({0x81, 0x80, 0x41});
    QTest::newRow("lead then 7F") << bytesOf({0xB0, 0x7F, 0xB0, 0xA1});
    QTest::newRow("lead then FF") << bytesOf({0xB0, 0xFF, 0xB0, 0xA1});
    QTest::newRow("lead at the end") << bytesOf({0xB0, 0xA1, 0xB0});
    QTest::newRow("four-byte, two bytes") << bytesOf({0x81, 0x30, 0x41});
    QTest::newRow("four-byte, three bytes") << bytesOf({0x81, 0x30, 0x81, 0x41});
    QTest::newRow("four-byte, bad fourth") << bytesOf({0x81, 0x30, 0x81, 0x40, 0xB0, 0xA1});
    QTest::newRow("BOM first") << bytesOf({0x84, 0x31, 0x95, 0x33, 0x41});
    QTest::newRow("BOM after text") << bytesOf({0x41, 0x84, 0x31, 0x95, 0x33});
    QTest::newRow("U+FFFD") << bytesOf({0x84, 0x31, 0xA4, 0x37});
    QTest::newRow("past the BMP's end")
        << bytesOf({0x84, 0x31, 0xA4, 0x39, 0x84, 0x31, 0xA5, 0x30});
    QTest::newRow("U+10000") << bytesOf({0x90, 0x30, 0x81, 0x30});
    QTest::newRow("U+10FFFF") << bytesOf({0xE3, 0x32, 0x9A, 0x35});
    QTest::newRow("past U+10FFFF") << bytesOf({0xE3, 0x32, 0x9A, 0x36, 0x41});
    QTest::newRow("unassigned first byte 85") << bytesOf({0x85, 0x30, 0x81, 0x30, 0xB0, 0xA1});
    QTest::newRow("unassigned first byte FE") << bytesOf({0xFE, 0x39, 0xFE, 0x39, 0xB0, 0xA1});
}

void TestGb18030::decodesEdgeCasesAsIcu()
{
    SKIP_WITHOUT_ICU();
    QFETCH(QByteArray, bytes);
    COMPARE_DECODE(bytes);
    // Doubled, a row's unfinished tail meets the start of its own copy instead of the end of the
    // text. Placed between a two-byte sequence and z, the row is read in the middle of a text.
    COMPARE_DECODE(bytes + bytes);
    COMPARE_DECODE(bytesOf({0xC4, 0xE3}) + bytes + "z");
}

void TestGb18030::decodesRandomBytesAsIcu()
{
    SKIP_WITHOUT_ICU();
    // The fixed seed gives every run the same 20,000 inputs of 1 to 40 bytes, so a failure
    // repeats.
    QRandomGenerator rng(18030);
    for (int i = 0; i < 20000; ++i)
        COMPARE_DECODE(randomBytes(rng, 1 + int(rng.bounded(40))));
}

// Each unit alone (lone halves included), beside ASCII and beside a
// supplementary character; the whole BMP in one text.
void TestGb18030::encodesEveryBmpUnitAsIcu()
{
    SKIP_WITHOUT_ICU();
    QString all;
    // Putting U+2000B after c places a high-surrogate c directly before another high surrogate,
    // which leaves c lone.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        COMPARE_ENCODE(QString(c));
        COMPARE_ENCODE(QStringLiteral("a") + c + QStringLiteral("b"));
        COMPARE_ENCODE(QString(c) + QStringLiteral("\U0002000B"));
        all += c;
    }
    // In all, the units run in order, so DBFF stands next to DC00. That one pair is read as a
    // valid supplementary character, while every other surrogate stays lone.
    COMPARE_ENCODE(all);
}

void TestGb18030::encodesEverySupplementaryCharacterAsIcu()
{
    SKIP_WITHOUT_ICU();
    QString block;
    // 1,048,576 characters in blocks of 4,096 (8,192 units) fill exactly 256 blocks. block is
    // therefore empty after the loop, and the last check encodes the empty text.
    for (char32_t cp = 0x10000; cp <= 0x10FFFF; ++cp) {
        const QChar pair[2] = {QChar::highSurrogate(cp), QChar::lowSurrogate(cp)};
        COMPARE_ENCODE(QString(pair, 2));
        block.append(pair, 2);
        if (block.size() == 8192) {
            COMPARE_ENCODE(block);
            block.clear();
        }
    }
    COMPARE_ENCODE(block);
}

void TestGb18030::encodesRandomUtf16AsIcu()
{
    SKIP_WITHOUT_ICU();
    // The picks include the double quote, 80 and U+20AC, which encodeText handles apart from ICU,
    // plus lone surrogates. Bit 0 chooses between a random unit taken from the word's top 16 bits
    // and a pick indexed by the bits above bit 0.
    static const char16_t pick[] = {0x41,   0x22,   0x80,   0x20AC, 0x4E00, 0x9FA5, 0xE5E5,
                                    0xFFFD, 0xFEFF, 0xFFFF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF};
    QRandomGenerator rng(936);
    for (int i = 0; i < 20000; ++i) {
        QString s;
        const int n = 1 + int(rng.bounded(30));
        for (int k = 0; k < n; ++k) {
            const quint32 r = rng.generate();
            s += QChar((r & 1) ? char16_t(r >> 16) : pick[(r >> 1) % std::size(pick)]);
        }
        COMPARE_ENCODE(s);
        // Besides matching ICU, encodeText must match the reference on the same text.
        QCOMPARE(hex(Catalogue::encodeText(s)), hex(referenceEncodeText(s)));
    }
}

void TestGb18030::catalogueTextsAsBefore_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QByteArray("DVD-9");
    QTest::newRow("euro alone") << bytesOf({0x80});
    QTest::newRow("euro between hanzi") << bytesOf({0xC4, 0xE3, 0x80, 0xBA, 0xC3});
    QTest::newRow("80 as a trail, then euro") << bytesOf({0x81, 0x80, 0x80});
    QTest::newRow("euro after an unfinished lead") << bytesOf({0xB0, 0x80, 0x80, 0xB0});
    QTest::newRow("euro after three bytes of four") << bytesOf({0x81, 0x30, 0x81, 0x80});
    QTest::newRow("GB18030's own euro") << bytesOf({0xA2, 0xE3});
}

void TestGb18030::catalogueTextsAsBefore()
{
    SKIP_WITHOUT_ICU();
    QFETCH(QByteArray, bytes);
    const QString text = Catalogue::decodeText(bytes);
    QCOMPARE(units(text), units(referenceDecodeText(bytes)));
    // The decoded text is encoded again with both functions, so a euro that decoding produced also
    // passes through encodeText's own rule for it.
    QCOMPARE(hex(Catalogue::encodeText(text)), hex(referenceEncodeText(text)));
}

void TestGb18030::catalogueTextsOfRandomInputAsBefore()
{
    SKIP_WITHOUT_ICU();
    QRandomGenerator rng(2003);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray bytes = randomBytes(rng, 1 + int(rng.bounded(40)));
        const QString text = Catalogue::decodeText(bytes);
        const QString want = referenceDecodeText(bytes);
        // The explicit messages show the input bytes, which a plain comparison of the outputs
        // would not report.
        if (text != want)
            QFAIL(qPrintable("decoding " + hex(bytes) + ": " + units(text) + "instead of " +
                             units(want)));
        const QByteArray encoded = Catalogue::encodeText(text);
        if (encoded != referenceEncodeText(text))
            QFAIL(qPrintable("encoding " + units(text) + ": " + hex(encoded) + " instead of " +
                             hex(referenceEncodeText(text))));
    }
}

namespace {

// What ICU makes of `seq` followed by an ASCII byte, checked against what
// characterLength says starts it: one character of that many bytes, or one
// U+FFFD standing for that many bytes, the rest read on from there.
QByteArray lengthDisagreement(const QByteArray& seq)
{
    // The appended A lets ICU settle an unfinished sequence against an ASCII byte instead of
    // dropping it at the end.
    const QByteArray in = seq + 'A';
    const int n = Gb18030::characterLength(in.constData(), in.size());
    // A length of zero, or one beyond the input in either sign, is reported at once.
    if (n == 0 || n > in.size() || -n > in.size())
        return "length " + QByteArray::number(n);
    // A positive n is compared with ICU's reading of its n bytes, while a negative n stands for
    // one U+FFFD.
    const QString first = n > 0 ? icuDecode(in.first(n)) : QString(QChar(0xFFFD));
    const QString whole = icuDecode(in);
    // ICU's reading of the whole input must split at |n| into the first piece followed by what ICU
    // reads from the bytes after it.
    if (whole != first + icuDecode(in.sliced(qAbs(n))))
        return "length " + QByteArray::number(n) + ", ICU reads " + units(whole);
    // One character means one unit, or a high surrogate followed by its low surrogate.
    const bool oneCharacter =
        first.size() == 1 || (first.size() == 2 && first[0].isHighSurrogate());
    // U+FFFD has a code of its own, 84 31 A4 37.
    const bool replaced =
        first == QString(QChar(0xFFFD)) && in.first(qAbs(n)) != "\x84\x31\xA4\x37";
    // A positive length must give one character, and that character must not be a replacement
    // produced from bad bytes.
    if (n > 0 && (!oneCharacter || replaced))
        return "length " + QByteArray::number(n) + ", ICU reads " + units(first);
    // Cut short by the end, the bytes are dropped, and only then.
    const int cut = Gb18030::characterLength(seq.constData(), seq.size());
    // Without the A, characterLength must return 0 exactly when ICU reads nothing, and otherwise
    // the same length as with the A.
    if ((cut == 0) != (icuDecode(seq).isEmpty()) || (cut != 0 && cut != n))
        return "at the end, length " + QByteArray::number(cut) + ", ICU reads " +
               units(icuDecode(seq));
    return QByteArray();
}

} // namespace

// Every one- and two-byte sequence; every byte after a lead and the first of
// a four-byte code's digits; every last byte of four-byte codes around the
// edges; and every four-byte code of the standard's form.
void TestGb18030::characterLengthAsIcu()
{
    SKIP_WITHOUT_ICU();
    QList<QByteArray> sequences;
    // The list holds 256 one-byte and 65,536 two-byte sequences. Then, for 8 leads and 4 second
    // bytes, every third byte is tried alone and with 10 chosen fourth bytes: 8,192 three-byte and
    // 81,920 four-byte sequences.
    for (int b0 = 0; b0 <= 0xFF; ++b0) {
        sequences << bytesOf({b0});
        for (int b1 = 0; b1 <= 0xFF; ++b1)
            sequences << bytesOf({b0, b1});
    }
    for (int b0 : {0x81, 0x84, 0x85, 0x8F, 0x90, 0xE3, 0xE4, 0xFE})
        for (int b1 : {0x30, 0x31, 0x32, 0x39})
            for (int b2 = 0; b2 <= 0xFF; ++b2) {
                sequences << bytesOf({b0, b1, b2});
                for (int b3 : {0x00, 0x2F, 0x30, 0x39, 0x3A, 0x7F, 0x80, 0x81, 0xFE, 0xFF})
                    sequences << bytesOf({b0, b1, b2, b3});
            }
    for (const QByteArray& seq : std::as_const(sequences)) {
        const QByteArray wrong = lengthDisagreement(seq);
        if (!wrong.isEmpty())
            QFAIL(qPrintable(hex(seq) + ": " + wrong));
    }
    // Each four-byte code of the form, by whole chunks: ICU's U+FFFD where
    // the length is negative, one character where it is 4.
    QByteArray chunk;
    for (int b0 = 0x81; b0 <= 0xFE; ++b0) {
        for (int b1 = 0x30; b1 <= 0x39; ++b1) {
            chunk.clear();
            for (int b2 = 0x81; b2 <= 0xFE; ++b2)
                for (int b3 = 0x30; b3 <= 0x39; ++b3)
                    chunk += bytesOf({b0, b1, b2, b3});
            // ICU reads the whole chunk once, and at walks its output one character per four-byte
            // code, taking two units for a surrogate pair.
            const QString icu = icuDecode(chunk);
            qsizetype at = 0;
            for (qsizetype i = 0; i < chunk.size(); i += 4) {
                const int n = Gb18030::characterLength(chunk.constData() + i, 4);
                // A U+FFFD counts as replaced unless the code is 84 31 A4 37. A negative length
                // must occur exactly at the replaced codes.
                const bool replaced =
                    icu.at(at) == QChar(0xFFFD) && chunk.sliced(i, 4) != "\x84\x31\xA4\x37";
                if (qAbs(n) != 4 || (n < 0) != replaced)
                    QFAIL(
                        qPrintable(hex(chunk.sliced(i, 4)) + ": length " + QByteArray::number(n)));
                at += icu.at(at).isHighSurrogate() ? 2 : 1;
            }
            // Ending exactly at ICU's size shows that each code gave one character and no more.
            QCOMPARE(at, icu.size());
        }
    }
}

void TestGb18030::linesAndColumnsAsIcu_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("hanzi and four-byte codes")
        << bytesOf({0xC4, 0xE3, 0x81, 0x30, 0x81, 0x30, 0x90, 0x30, 0x81, 0x30, 'x'});
    QTest::newRow("lead byte before LF") << bytesOf({'a', 0x81, '\n', 'x', 'y'});
    QTest::newRow("lead byte before CR") << bytesOf({'a', 0x81, '\r', 'x'});
    QTest::newRow("lead and digit before LF") << bytesOf({0x81, 0x30, '\n', 'x'});
    QTest::newRow("three bytes of four before CR LF")
        << bytesOf({0x81, 0x30, 0x81, '\r', '\n', 'x'});
    QTest::newRow("lead, FF") << bytesOf({0x81, 0xFF, 'x', 0xFF, 'x'});
    QTest::newRow("lead before a comma") << bytesOf({'"', 0xB0, '"', ',', 'x'});
    QTest::newRow("unassigned four-byte code") << bytesOf({0x84, 0x31, 0xA5, 0x30, 'x'});
}

// The place of each ASCII byte that starts a character, counted in what ICU
// reads up to it.
void TestGb18030::linesAndColumnsAsIcu()
{
    SKIP_WITHOUT_ICU();
    QFETCH(QByteArray, bytes);
    const QByteArray file = "\"2003-12-24\"\r\n" + bytes + "\r\n";
    Catalogue::Locator locator(file);
    for (qsizetype offset = 0; offset < file.size(); ++offset) {
        // Bytes that start a character whatever comes before them.
        const uchar c = uchar(file[offset]);
        // A byte from 40 up after one from 81 may be a trail, and a digit may sit inside a
        // four-byte code. These, together with bytes from 80 and CR and LF, are skipped because
        // they need not start a character.
        const bool trail = c >= 0x40 && offset > 0 && uchar(file[offset - 1]) >= 0x81;
        if (c >= 0x80 || c == '\n' || c == '\r' || (c >= '0' && c <= '9') || trail)
            continue;
        const QString read = icuDecode(file.first(offset + 1)).chopped(1);
        int line = 1, column = 1;
        for (qsizetype i = 0; i < read.size(); ++i) {
            // An LF, or a CR not followed by LF, ends a line, so CR LF counts once. A CR at the
            // very end of read was followed by the byte at offset, which is never LF. A low
            // surrogate adds no column, so a surrogate pair counts as one.
            if (read[i] == u'\n' ||
                (read[i] == u'\r' && (i + 1 == read.size() || read[i + 1] != u'\n'))) {
                ++line;
                column = 1;
            } else if (read[i] != u'\r' && !read[i].isLowSurrogate()) {
                ++column;
            }
        }
        const Catalogue::LineColumn at = locator.at(offset);
        if (at.line != line || at.column != column)
            QFAIL(qPrintable(QStringLiteral("offset %1: line %2 column %3 instead of %4 and %5")
                                 .arg(offset)
                                 .arg(at.line)
                                 .arg(at.column)
                                 .arg(line)
                                 .arg(column)));
    }
}

QTEST_GUILESS_MAIN(TestGb18030)
#include "tst_gb18030.moc"
