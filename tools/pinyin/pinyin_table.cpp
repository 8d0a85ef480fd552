// Turns the Unihan database's Mandarin readings into the compact table that
// views/pinyin.cpp looks characters up in.
//
// Usage: mirelda_pinyin_table Unihan_Readings.txt pinyin_table.cpp
//
// Every reading of kMandarin, kXHC1983 and kTGHZ2013 (today's usage and the two
// modern dictionaries) counts, so a character with several readings is found
// by any of them; kHanyuPinyin, whose historical readings would find titles
// nobody reads that way, only where those three say nothing. Tones are
// dropped; ü is kept as "v", as pinyin keyboards type it, and also as "u".

#include "pinyin_table.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

using PinyinTable::BlockBits;
constexpr int BlockSize = 1 << BlockBits;

// "lǜ" -> "lv"; empty when the reading holds anything but letters once its
// marks are gone.
QString Toneless(const QString& reading)
{
    const QString d = reading.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : d) {
        if (c == QChar(0x0308) && out.endsWith(u'u')) {
            out.back() = u'v';
        } else if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        } else if (c >= u'a' && c <= u'z') {
            out += c;
        } else {
            return QString();
        }
    }
    return out;
}

// The readings of one field's value: "xíng", "20811.060:háng,xìng",
// "0442.080:háng 0443.050:hàng".
QStringList Readings(const QString& value)
{
    QStringList out;
    for (const QString& entry : value.split(u' ', Qt::SkipEmptyParts)) {
        const QString readings = entry.mid(entry.lastIndexOf(u':') + 1);
        for (const QString& r : readings.split(u',', Qt::SkipEmptyParts))
            out << r;
    }
    return out;
}

template <typename T>
void WriteArray(QTextStream& out, const char* type, const char* name, const std::vector<T>& values)
{
    out << "const " << type << ' ' << name << "[] = {";
    for (size_t i = 0; i < values.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << values[i] << ',';
    out << "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s Unihan_Readings.txt pinyin_table.cpp\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::set<QByteArray> fields = {"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013"};
    const QByteArray fallback = "kHanyuPinyin";
    std::map<char32_t, std::set<QString>> byChar;
    std::map<char32_t, std::set<QString>> historical;
    QByteArray version;
    int dropped = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine().trimmed();
        if (line.startsWith("# Unihan_Readings.txt") || line.startsWith("# Date:"))
            version += line.mid(2) + ' ';
        if (!line.startsWith("U+"))
            continue;
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 3 || !fields.count(parts[1]))
            continue;
        bool ok = false;
        const char32_t cp = char32_t(parts[0].mid(2).toUInt(&ok, 16));
        if (!ok)
            continue;
        for (const QString& r : Readings(QString::fromUtf8(parts[2]))) {
            const QString t = Toneless(r);
            if (t.isEmpty()) {
                ++dropped;
                continue;
            }
            std::set<QString>& set = parts[1] == fallback ? historical[cp] : byChar[cp];
            set.insert(t);
            if (t.contains(u'v'))
                set.insert(QString(t).replace(u'v', u'u'));
        }
    }
    for (const auto& [cp, set] : historical)
        byChar.emplace(cp, set); // only where the other fields have nothing
    if (byChar.empty()) {
        std::fprintf(stderr, "no readings found in %s\n", argv[1]);
        return 1;
    }

    std::set<QString> allSyllables;
    for (const auto& [cp, set] : byChar)
        allSyllables.insert(set.begin(), set.end());
    std::map<QString, int> syllableIndex;
    std::vector<int> syllableStart;
    QByteArray syllableText;
    for (const QString& s : allSyllables) {
        syllableIndex[s] = int(syllableIndex.size());
        syllableStart.push_back(int(syllableText.size()));
        syllableText += s.toLatin1();
    }
    syllableStart.push_back(int(syllableText.size()));

    // Reading sets, set 0 being "none".
    std::map<std::vector<int>, int> setIndex;
    std::vector<int> setStart = {0};
    std::vector<int> setMembers;
    std::map<char32_t, int> setOf;
    for (const auto& [cp, set] : byChar) {
        std::vector<int> members;
        for (const QString& s : set)
            members.push_back(syllableIndex[s]);
        auto [it, added] = setIndex.emplace(members, int(setIndex.size()) + 1);
        if (added) {
            setMembers.insert(setMembers.end(), members.begin(), members.end());
            setStart.push_back(int(setMembers.size()));
        }
        setOf[cp] = it->second;
    }
    setStart.insert(setStart.begin(), 0); // set 0: empty
    // The table's entries are 16 bits wide.
    if (setIndex.size() + 1 > 0xffff || setMembers.size() > 0xffff) {
        std::fprintf(stderr, "too many reading sets: %zu\n", setIndex.size());
        return 1;
    }

    // Two levels: the block of 128 code points, then the set of each; blocks
    // without a reading share block 0.
    const char32_t last = setOf.rbegin()->first;
    const int blockCount = int(last >> BlockBits) + 1;
    std::vector<int> blockOf(size_t(blockCount), 0);
    std::vector<int> entries(BlockSize, 0);
    std::map<std::vector<int>, int> blockIndex;
    blockIndex[std::vector<int>(BlockSize, 0)] = 0;
    for (int b = 0; b < blockCount; ++b) {
        std::vector<int> block(BlockSize, 0);
        bool any = false;
        for (int i = 0; i < BlockSize; ++i) {
            const auto it = setOf.find(char32_t((b << BlockBits) | i));
            if (it != setOf.end()) {
                block[size_t(i)] = it->second;
                any = true;
            }
        }
        if (!any)
            continue;
        auto [it, added] = blockIndex.emplace(block, int(blockIndex.size()));
        if (added)
            entries.insert(entries.end(), block.begin(), block.end());
        blockOf[size_t(b)] = it->second;
    }

    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    QTextStream s(&out);
    s << "// Generated by tools/pinyin from " << version.trimmed()
      << ". Do not edit.\n\n#include \"pinyin_table.h\"\n\nnamespace PinyinTable {\n\n";
    s << "const char SyllableText[] = \"" << syllableText << "\";\n";
    WriteArray(s, "quint16", "SyllableStart", syllableStart);
    WriteArray(s, "quint16", "SetStart", setStart);
    WriteArray(s, "quint16", "SetMembers", setMembers);
    WriteArray(s, "quint16", "BlockOf", blockOf);
    WriteArray(s, "quint16", "Entries", entries);
    s << "const int BlockCount = " << blockCount << ";\n";
    s << "\n} // namespace PinyinTable\n";
    s.flush();
    if (!out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("pinyin table: %zu characters, %zu syllables, %zu reading sets, %zu blocks, "
                "%d readings dropped\n",
                byChar.size(), allSyllables.size(), setIndex.size(), blockIndex.size(), dropped);
    return 0;
}
