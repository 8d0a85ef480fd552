// Writes the code page's tables (store/code_page_tables.h) from the results
// of Qt's ICU converters on the build machine, checking on the way that ICU's
// GB18030 has the shape the tables assume.
//
// Usage: mirelda_code_page_tables code_page_tables.cpp

#include "code_page_tables.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>
#include <vector>

namespace {

using namespace CodePageTables;

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "mirelda_code_page_tables: %s\n", qPrintable(why));
    std::exit(1);
}

QString decode(const QByteArray& bytes)
{
    return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless).decode(bytes);
}

QByteArray fourBytes(quint32 code)
{
    QByteArray b(4, Qt::Uninitialized);
    b[3] = char(0x30 + code % 10);
    code /= 10;
    b[2] = char(0x81 + code % 126);
    code /= 126;
    b[1] = char(0x30 + code % 10);
    b[0] = char(0x81 + code / 10);
    return b;
}

quint32 codeOf(const QByteArray& b)
{
    const auto* u = reinterpret_cast<const uchar*>(b.constData());
    return ((u[0] - 0x81u) * 10 + (u[1] - 0x30u)) * 1260 + (u[2] - 0x81u) * 10 + (u[3] - 0x30u);
}

// One BMP character from `bytes`, or -1 for ICU's replacement of a code it
// does not map (a U+FFFD that is the character U+FFFD's own code counts).
int decodeOne(const QByteArray& bytes, const QByteArray& codeOfReplacement)
{
    const QString s = decode(bytes);
    if (s.size() != 1 || s.at(0).isSurrogate())
        fail("not one BMP character for " + QString::fromLatin1(bytes.toHex(' ')));
    if (s.at(0) == QChar(0xFFFD) && bytes != codeOfReplacement)
        return -1;
    return s.at(0).unicode();
}

// The pairs, in order, merged where both code and character go up by one.
std::vector<FourByteRun> runsOf(const std::vector<FourByteRun>& pairs)
{
    std::vector<FourByteRun> runs;
    for (size_t i = 0; i < pairs.size(); ++i) {
        const bool follows = i > 0 && pairs[i].code == pairs[i - 1].code + 1 &&
                             pairs[i].character == pairs[i - 1].character + 1;
        if (!follows)
            runs.push_back(pairs[i]);
    }
    return runs;
}

class Writer
{
public:
    void line(const QByteArray& text) { m_out += text + '\n'; }

    template <typename T> void array(const char* declaration, const T* values, size_t count)
    {
        m_out += QByteArray(declaration) + " = {";
        for (size_t i = 0; i < count; ++i) {
            if (i % 12 == 0)
                m_out += "\n   ";
            m_out += " 0x" + QByteArray::number(qulonglong(values[i]), 16) + ',';
        }
        m_out += "\n};\n";
    }

    void runs(const char* name, const std::vector<FourByteRun>& runs)
    {
        m_out += "const FourByteRun " + QByteArray(name) + "[] = {";
        for (size_t i = 0; i < runs.size(); ++i) {
            if (i % 4 == 0)
                m_out += "\n   ";
            m_out += " {" + QByteArray::number(runs[i].code) + ", 0x" +
                     QByteArray::number(runs[i].character, 16) + "},";
        }
        m_out += "\n};\nconst int " + QByteArray(name) +
                 "Count = " + QByteArray::number(qulonglong(runs.size())) + ";\n";
    }

    const QByteArray& text() const { return m_out; }

private:
    QByteArray m_out;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        fail("usage: mirelda_code_page_tables code_page_tables.cpp");
    if (!QStringDecoder("GB18030").isValid() || !QStringEncoder("GBK").isValid())
        fail("this Qt has no ICU converter for GB18030 and GBK");
    const QByteArray replacementCode =
        QStringEncoder("GB18030", QStringEncoder::Flag::Stateless).encode(QString(QChar(0xFFFD)));

    std::vector<char16_t> two(0x8000, 0);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char pair[2] = {char(lead), char(trail)};
            const int u = decodeOne(QByteArray(pair, 2), replacementCode);
            if (u <= 0)
                fail(QString::asprintf("no character for %02X %02X", lead, trail));
            two[(lead << 8 | trail) - 0x8000] = char16_t(u);
        }
    }

    std::vector<FourByteRun> byCode;
    for (quint32 code = 0; code < 4 * 12600; ++code) {
        const int u = decodeOne(fourBytes(code), replacementCode);
        if ((u >= 0) != (code < BmpFourByteCodes))
            fail(QString::asprintf("the BMP's four-byte codes do not end at %u", code));
        if (u >= 0)
            byCode.push_back({code, char16_t(u)});
    }

    std::vector<quint16> twoCodeOf(0x10000, 0);
    std::vector<FourByteRun> byCharacter;
    QStringEncoder enc("GB18030", QStringEncoder::Flag::Stateless);
    for (char32_t u = 0x80; u <= 0xFFFF; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QByteArray b = enc.encode(QString(QChar(char16_t(u))));
        if (b.size() == 2 && uchar(b[0]) >= 0x81 && uchar(b[1]) >= 0x40)
            twoCodeOf[u] = quint16(uchar(b[0]) << 8 | uchar(b[1]));
        else if (b.size() == 4 && codeOf(b) < BmpFourByteCodes)
            byCharacter.push_back({codeOf(b), char16_t(u)});
        else
            fail(QString::asprintf("U+%04X has no code of two or four bytes", unsigned(u)));
    }

    std::vector<quint64> wide(0x10000 / 64, 0);
    QStringEncoder gbk("GBK", QStringEncoder::Flag::Stateless);
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QByteArray b = gbk.encode(QString(QChar(char16_t(u))));
        if (b.size() == 2 || (b.size() == 1 && b[0] == 0))
            wide[u / 64] |= quint64(1) << (u % 64);
    }

    Writer w;
    w.line("// Made by mirelda_code_page_tables from ICU's GB18030 and GBK; do not edit.");
    w.line("#include \"code_page_tables.h\"");
    w.line("");
    w.line("namespace CodePageTables {");
    w.line("");
    w.array("const char16_t twoByte[0x8000]", two.data(), two.size());
    w.runs("runsByCode", runsOf(byCode));
    w.runs("runsByCharacter", runsOf(byCharacter));
    w.array("const quint16 twoByteCodeOf[0x10000]", twoCodeOf.data(), twoCodeOf.size());
    w.array("const quint64 wideInCodePage[0x10000 / 64]", wide.data(), wide.size());
    w.line("");
    w.line("} // namespace CodePageTables");

    QSaveFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(w.text()) != w.text().size() || !out.commit())
        fail("cannot write " + out.fileName());
    return 0;
}
