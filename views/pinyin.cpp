#include "pinyin.h"

#include "pinyin_table.h"

#include <QChar>
#include <QString>

namespace {

int SetOf(char32_t c)
{
    using namespace PinyinTable;
    const char32_t block = c >> BlockBits;
    if (block >= char32_t(BlockCount))
        return 0;
    return Entries[(int(BlockOf[block]) << BlockBits) | int(c & ((1u << BlockBits) - 1))];
}

bool IsCompatibilityIdeograph(char32_t c)
{
    return (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// A compatibility ideograph reads as the character it stands for.
int ReadingSetOf(char32_t c)
{
    const int set = SetOf(c);
    if (set != 0 || !IsCompatibilityIdeograph(c))
        return set;
    const QString d = QChar::decomposition(c);
    if (d.size() == 1)
        return SetOf(d.at(0).unicode());
    if (d.size() == 2 && d.at(0).isHighSurrogate())
        return SetOf(QChar::surrogateToUcs4(d.at(0), d.at(1)));
    return 0;
}

// A Latin letter or digit as typed ('a'..'z', '0'..'9'), or 0.
char16_t Typed(char32_t c)
{
    if (c < 0x80) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            return char16_t(c);
        if (c >= 'A' && c <= 'Z')
            return char16_t(c - 'A' + 'a');
        return 0;
    }
    if (c >= 0xFF10 && c <= 0xFF5A) // full width
        return Typed(c - 0xFF10 + '0');
    // Accented Latin letters: é is typed e.
    if (c >= 0xC0 && c < 0x250) {
        const QString d = QChar::decomposition(c);
        return d.isEmpty() ? 0 : Typed(d.at(0).unicode());
    }
    return 0;
}

// One character of a title that typing can match: a letter or digit, or the
// reading set of a Chinese character.
struct Unit
{
    char16_t letter;
    int set;
};

class Matcher
{
public:
    Matcher(const Unit* units, int count, QStringView typed)
        : m_units(units), m_count(count), m_typed(typed)
    {
    }

    // Whether the units from i on take the typed letters from j on.
    bool match(int i, int j)
    {
        if (j == m_typed.size())
            return true;
        if (i == m_count || (m_failed[i] >> j & 1))
            return false;
        const Unit& u = m_units[i];
        if (u.set == 0) {
            if (u.letter == m_typed[j].unicode() && match(i + 1, j + 1))
                return true;
        } else {
            using namespace PinyinTable;
            // Several readings may share a start ("zhang", "zhong"); the
            // failures already met are remembered, so each is tried once.
            for (int m = SetStart[u.set]; m < SetStart[u.set + 1]; ++m) {
                const int k = SetMembers[m];
                const char* s = SyllableText + SyllableStart[k];
                const int len = SyllableStart[k + 1] - SyllableStart[k];
                for (int l = 0; l < len && j + l < m_typed.size(); ++l) {
                    if (s[l] != m_typed[j + l].unicode())
                        break;
                    if (match(i + 1, j + l + 1))
                        return true;
                }
            }
        }
        m_failed[i] |= quint64(1) << j;
        return false;
    }

private:
    const Unit* m_units;
    int m_count;
    QStringView m_typed;
    quint64 m_failed[MaxTyped] = {};
};

} // namespace

QLatin1StringView Readings::at(int i) const
{
    using namespace PinyinTable;
    const int k = m_first[i];
    return QLatin1StringView(SyllableText + SyllableStart[k],
                             SyllableStart[k + 1] - SyllableStart[k]);
}

Readings ReadingsOf(char32_t c)
{
    const int set = ReadingSetOf(c);
    using namespace PinyinTable;
    return Readings(SetMembers + SetStart[set], SetStart[set + 1] - SetStart[set]);
}

bool TitleBeginsWithTyped(QStringView title, QStringView typed)
{
    const int n = int(typed.size());
    if (n == 0 || n > MaxTyped)
        return false;
    // Each unit takes at least one typed letter: n of them are enough.
    Unit units[MaxTyped];
    int count = 0;
    for (qsizetype i = 0; i < title.size() && count < n; ++i) {
        char32_t c = title[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(title[i].unicode(), title[i + 1].unicode());
            ++i;
        }
        if (const char16_t letter = Typed(c)) {
            units[count++] = {letter, 0};
        } else if (const int set = ReadingSetOf(c)) {
            units[count++] = {0, set};
        }
    }
    return Matcher(units, count, typed).match(0, 0);
}
