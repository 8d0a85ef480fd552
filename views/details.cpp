/*
 * Fills the main window's details panel from one record and pages its synopsis three lines at a
 * time. ShowRecord zeroes the pager counters SynStart and SynShown in the shared State, and
 * Data7Click passes the same text again, so paging carries on where the counters stopped. Lines
 * are measured in display columns from s.Widths, up to 32 each.
 */
#include "details.h"

#include "lists.h"

#include <QVarLengthArray>

namespace {

// Hands back the cell's own string when it holds one, sparing a copy of a long synopsis; otherwise
// the text goes into `scratch`, which the caller keeps alive while the reference is used.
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
    // For a, a surrogate pair, then b, the offsets are 0, 1 and 3, with the end at 4: the pair's
    // second half is skipped, so length is 3.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            continue;
        start.append(i);
    }
    const qsizetype length = start.size();
    start.append(text.size());

    // Past the last character a click changes nothing and the labels keep the last page; an empty
    // text is let through and blanks the lines.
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
            // Running past the end closes the line; the step is still counted, which the clamps
            // below absorb.
            if (s.SynStart > length) {
                width = 32;
                continue;
            }
            const qsizetype at = start[s.SynStart - 1];
            const char16_t u = text[at].unicode();
            // A carriage return (13) sets the width one short of the limit, so the line ends after
            // the next character that adds a column.
            if (u == 13)
                width = 31;
            else if (QChar::isSurrogate(u))
                width += 1; // beyond the BMP or a lone half: not in code page 936
            else
                width += s.Widths.columns(u);
        }
        // With three one-column characters, the first line counts four steps and shows offsets 0
        // to 3; the next two lines show nothing.
        const qsizetype from = std::min<qsizetype>(s.SynShown, length);
        const qsizetype to = std::min<qsizetype>(qsizetype(s.SynShown) + count, length);
        screen.setDetail(line, text.sliced(start[from], start[to] - start[from]));
        s.SynShown += count;
    }
}

void Data7Click(State& s, MainWindowScreen& screen)
{
    int slot;
    // Any other focus has no current record to page, so the click is ignored.
    if (s.FocusList == ActiveList::Main)
        slot = CurrentListSlot(s);
    else if (s.FocusList == ActiveList::Wait)
        slot = CurrentWaitSlot(s);
    else
        return;
    QString scratch;
    ShowSynopsis(s, screen, FieldText(s, Field::Synopsis, slot, scratch));
}
