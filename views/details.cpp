#include "details.h"

#include "lists.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <bitset>
#include <memory>

namespace {

// Code lengths are asked of the converter a character at a time, the first
// time each one is met: building the whole table up front cost the first
// refresh after start-up several milliseconds. Everything runs on one thread.
class WideTable
{
public:
    WideTable() : m_enc("GBK")
    {
        if (!m_enc.isValid())
            m_enc = QStringEncoder("GB18030");
    }

    bool wide(char16_t c)
    {
        if (!m_known.test(c)) {
            m_known.set(c);
            if (isWide(c))
                m_wide.set(c);
        }
        return m_wide.test(c);
    }

private:
    // Two bytes, or the single byte 0; a four-byte GB18030 code, a dropped
    // character or a substitute is not in code page 936.
    bool isWide(char16_t c)
    {
        if (!m_enc.isValid() || QChar::isSurrogate(c))
            return false;
        const QByteArray b = m_enc.encode(QStringView(&c, 1));
        return b.size() == 2 || (b.size() == 1 && b[0] == 0);
    }

    QStringEncoder m_enc;
    std::bitset<0x10000> m_known;
    std::bitset<0x10000> m_wide;
};

WideTable& Wide()
{
    static const std::unique_ptr<WideTable> table = std::make_unique<WideTable>();
    return *table;
}

const QString& FieldText(const State& s, int field, int slot, QString& scratch)
{
    const Cell& c = s.at(field, slot);
    if (const QString* t = c.textPtr())
        return *t;
    scratch = c.text();
    return scratch;
}

void ShowRecord(State& s, MainWindowScreen& screen, int slot)
{
    if (!s.holdsRecord(slot)) {
        ClearDetails(s, screen);
        return;
    }
    screen.setDetail(DetailLabel::Data1,
                     QStringLiteral("《") + s.at(Field::Title, slot).text() + QStringLiteral("》"));
    screen.setDetail(DetailLabel::Data2, s.at(Field::Media, slot).text());
    screen.setDetail(DetailLabel::Data3, s.at(Field::Discs, slot).text());
    screen.setDetail(DetailLabel::Data4, s.at(Field::Genre, slot).text());
    screen.setDetail(DetailLabel::Data5, s.at(Field::Rating, slot).text());
    screen.setDetail(DetailLabel::Data6, s.at(Field::Location, slot).text());
    s.SynStart = 0;
    s.SynShown = 0;
    QString scratch;
    ShowSynopsis(s, screen, FieldText(s, Field::Synopsis, slot, scratch));
    screen.setDetail(DetailLabel::Data8, s.at(Field::DiscNo, slot).text());
}

} // namespace

int SynopsisColumns(char32_t c)
{
    return c < 0x10000 && Wide().wide(char16_t(c)) ? 2 : 1;
}

void ShowListDetails(State& s, MainWindowScreen& screen)
{
    ShowRecord(s, screen, CurrentListSlot(s));
}
void ShowWaitDetails(State& s, MainWindowScreen& screen)
{
    ShowRecord(s, screen, CurrentWaitSlot(s));
}

void ClearDetails(State&, MainWindowScreen& screen)
{
    for (DetailLabel l :
         {DetailLabel::Data1, DetailLabel::Data2, DetailLabel::Data3, DetailLabel::Data4,
          DetailLabel::Data5, DetailLabel::Data6, DetailLabel::Data7_0, DetailLabel::Data7_1,
          DetailLabel::Data7_2, DetailLabel::Data8})
        screen.setDetail(l, QString());
}

void ShowSynopsis(State& s, MainWindowScreen& screen, const QString& text)
{
    // Positions count characters, so a surrogate pair is one position.
    QVarLengthArray<qsizetype, 512> start; // code-unit offset of each character, then the end
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            continue;
        start.append(i);
    }
    const qsizetype length = start.size();
    start.append(text.size());

    if (length != 0 && s.SynStart >= length)
        return;

    static constexpr DetailLabel lines[] = {DetailLabel::Data7_0, DetailLabel::Data7_1,
                                            DetailLabel::Data7_2};
    for (DetailLabel line : lines) {
        int width = 0;
        int count = 0;
        while (width < 32) {
            ++s.SynStart;
            ++count;
            if (s.SynStart > length) {
                width = 32;
                continue;
            }
            const qsizetype at = start[s.SynStart - 1];
            const char16_t u = text[at].unicode();
            if (u == 13)
                width = 31;
            else if (QChar::isSurrogate(u))
                width += 1; // beyond the BMP or a lone half: not in code page 936
            else
                width += SynopsisColumns(u);
        }
        const qsizetype from = std::min<qsizetype>(s.SynShown, length);
        const qsizetype to = std::min<qsizetype>(qsizetype(s.SynShown) + count, length);
        screen.setDetail(line, text.sliced(start[from], start[to] - start[from]));
        s.SynShown += count;
    }
}

void Data7Click(State& s, MainWindowScreen& screen)
{
    int slot;
    if (s.FocusList == 1)
        slot = CurrentListSlot(s);
    else if (s.FocusList == 2)
        slot = CurrentWaitSlot(s);
    else
        return;
    QString scratch;
    ShowSynopsis(s, screen, FieldText(s, Field::Synopsis, slot, scratch));
}
