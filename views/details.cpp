#include "details.h"

#include "lists.h"

#include <QStringEncoder>
#include <QVarLengthArray>

#include <bitset>
#include <memory>

namespace {

using WideTable = std::bitset<0x10000>;

// Reads code lengths off the converter's output for a run of characters; false
// when the output lost step with the input.
bool MarkWide(QStringView chars, const QByteArray& bytes, WideTable& wide)
{
    qsizetype i = 0, k = 0;
    for (; k < chars.size() && i < bytes.size(); ++k) {
        const uchar lead = uchar(bytes[i]);
        const bool multi = lead >= 0x81 && lead <= 0xFE && i + 1 < bytes.size();
        if (multi && uchar(bytes[i + 1]) >= 0x30 && uchar(bytes[i + 1]) <= 0x39) {
            i += 4; // a four-byte GB18030 code: not in code page 936
        } else if (multi) {
            wide.set(chars[k].unicode());
            i += 2;
        } else {
            if (lead == 0)
                wide.set(chars[k].unicode());
            ++i;
        }
    }
    return k == chars.size() && i == bytes.size();
}

// The converter's own table, asked a block at a time. Characters that it
// drops without output (format controls, variation selectors) put a block
// out of step; those blocks are asked one character at a time.
WideTable BuildWideTable()
{
    WideTable wide;
    QStringEncoder enc("GBK");
    if (!enc.isValid())
        enc = QStringEncoder("GB18030");
    if (!enc.isValid())
        return wide;
    char16_t block[256];
    for (char32_t base = 0; base < 0x10000; base += 256) {
        if (base >= 0xD800 && base <= 0xDFFF)
            continue; // surrogate halves: no character of their own
        for (int j = 0; j < 256; ++j)
            block[j] = char16_t(base + j);
        const QStringView chars(block, 256);
        WideTable marked;
        if (MarkWide(chars, enc.encode(chars), marked)) {
            wide |= marked;
            continue;
        }
        for (qsizetype j = 0; j < chars.size(); ++j) {
            const QByteArray b = enc.encode(chars.sliced(j, 1));
            if (b.size() == 2 || (b.size() == 1 && b[0] == 0))
                wide.set(chars[j].unicode());
        }
    }
    return wide;
}

const WideTable& Wide()
{
    static const std::unique_ptr<WideTable> table = std::make_unique<WideTable>(BuildWideTable());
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

void ShowRecord(State& s, Screen& screen, int slot)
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
    return c < 0x10000 && Wide().test(c) ? 2 : 1;
}

void ShowListDetails(State& s, Screen& screen)
{
    ShowRecord(s, screen, CurrentListSlot(s));
}
void ShowWaitDetails(State& s, Screen& screen)
{
    ShowRecord(s, screen, CurrentWaitSlot(s));
}

void ClearDetails(State&, Screen& screen)
{
    for (DetailLabel l :
         {DetailLabel::Data1, DetailLabel::Data2, DetailLabel::Data3, DetailLabel::Data4,
          DetailLabel::Data5, DetailLabel::Data6, DetailLabel::Data7_0, DetailLabel::Data7_1,
          DetailLabel::Data7_2, DetailLabel::Data8})
        screen.setDetail(l, QString());
}

void ShowSynopsis(State& s, Screen& screen, const QString& text)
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

void Data7Click(State& s, Screen& screen)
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
