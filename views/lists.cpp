/*
 * Keeps the main list and the waiting list in step with the catalogue. ListIndex and WaitIndex
 * hold the slots shown, counted from 1 up to ListCount and WaitCount, while the grids count from
 * 0, so grid row r reads index r + 1. RefreshList runs the view builder, then settles ListRow, the
 * details, the active list and the background, and rebuilds the waiting list last by filtering the
 * main list's slots, so the waiting list always keeps the main list's order. Row text, row
 * pictures, the selection handlers and type-to-find all read these same arrays.
 */
#include "lists.h"

#include "details.h"
#include "field_rules.h"
#include "pinyin.h"
#include "view_modes.h"

#include <algorithm>

namespace {

int IndexAt(const std::array<int, State::Slots>& index, int row)
{
    // A row outside the array gives slot 0, the value callers take as no record.
    return row >= 0 && row < State::Slots ? index[row] : 0;
}

} // namespace

int MainRowSlot(const State& s, int gridRow)
{
    // The row is checked against the list's own count first, so entries past ListCount are never
    // read; grid row 0 reads ListIndex[1].
    return gridRow >= 0 && gridRow < s.ListCount ? IndexAt(s.ListIndex, gridRow + 1) : 0;
}

int WaitRowSlot(const State& s, int gridRow)
{
    return gridRow >= 0 && gridRow < s.WaitCount ? IndexAt(s.WaitIndex, gridRow + 1) : 0;
}

int CurrentListSlot(const State& s)
{
    // ListRow is counted from 1, the same as the index array, so it needs no shift.
    return IndexAt(s.ListIndex, s.ListRow);
}
int CurrentWaitSlot(const State& s)
{
    return IndexAt(s.WaitIndex, s.WaitRow);
}

QString RowText(const State& s, int slot, qsizetype titleAtMost)
{
    const Cell& id = s.at(Field::Id, slot);
    const double d = id.number();
    QString title = s.at(Field::Title, slot).text();
    if (titleAtMost >= 0 && title.size() > titleAtMost) {
        qsizetype n = titleAtMost;
        // Stepping back over a high surrogate keeps whole pairs: with titleAtMost 5 and a pair at
        // positions 4 and 5, four characters stay. The n > 0 test keeps titleAtMost 0 from reading
        // at(-1).
        if (n > 0 && title.at(n - 1).isHighSurrogate())
            --n;
        title.truncate(n);
    }
    // Full stop, spaces and 《 keep the titles aligned for ids of up to four digits.
    QStringView sep = u".《";
    // Id 7 gives " 7.   《", 42 gives " 42.  《", 512 gives " 512. 《" and 1234 gives " 1234.《", so
    // every id and its spaces take the same width.
    if (d < 10)
        sep = u".   《";
    else if (d < 100)
        sep = u".  《";
    else if (d < 1000)
        sep = u". 《";
    QString row;
    row.reserve(12 + title.size());
    row += u' ';
    row += id.text();
    row += sep;
    row += title;
    row += u'》';
    return row;
}

RowPicture MainRowPicture(const State& s, int slot)
{
    // An empty rating decides the picture before the location does. byLocation pairs with the
    // location list by position: the first location gives A1 and the fifth D. A location that is
    // not in the list gives None.
    if (s.at(Field::Rating, slot).equalsText(u""))
        return RowPicture::REG;
    const Cell& loc = s.at(Field::Location, slot);
    if (loc.equalsText(u""))
        return RowPicture::ST;
    // In the order of the location list.
    static constexpr RowPicture byLocation[] = {RowPicture::A1, RowPicture::A2, RowPicture::B,
                                                RowPicture::C, RowPicture::D};
    const QStringList& locations = FieldRules::Locations();
    for (int i = 0; i < locations.size(); ++i) {
        if (loc.equalsText(locations[i]))
            return byLocation[i];
    }
    return RowPicture::None;
}

QString RowPictureName(RowPicture picture)
{
    switch (picture) {
    case RowPicture::A1:
        return QStringLiteral("RowSkin_A1");
    case RowPicture::A2:
        return QStringLiteral("RowSkin_A2");
    case RowPicture::B:
        return QStringLiteral("RowSkin_B");
    case RowPicture::C:
        return QStringLiteral("RowSkin_C");
    case RowPicture::D:
        return QStringLiteral("RowSkin_D");
    case RowPicture::ST:
        return QStringLiteral("RowSkin_ST");
    case RowPicture::REG:
        return QStringLiteral("RowSkin_REG");
    case RowPicture::WAIT:
        return QStringLiteral("RowSkin_WAIT");
    case RowPicture::None:
        break;
    }
    return QString();
}

void FillAnimeBox(State& s, MainWindowScreen& screen)
{
    screen.fillMainList(s.ListCount);
}
void FillSubBox(State& s, MainWindowScreen& screen)
{
    screen.fillWaitList(s.WaitCount);
}

void RefreshList(State& s, MainWindowScreen& screen)
{
    RunViewBuilder(s);
    FillAnimeBox(s, screen);
    // RunViewBuilder may have changed ListCount, so the row is clamped afterwards to 1..ListCount,
    // or 0 when the list is empty. For example, row 12 after a search leaves 8 rows becomes 8,
    // which is grid row 7.
    if (s.ListRow > s.ListCount)
        s.ListRow = s.ListCount;
    if (s.ListRow == 0 && s.ListCount != 0)
        s.ListRow = 1;
    if (s.ListRow != 0 && s.ListCount != 0)
        screen.setMainCurrentRow(s.ListRow - 1);
    // The details panel is cleared when the current slot holds no record, so it never shows a
    // record that has left the view.
    if (s.holdsRecord(CurrentListSlot(s)))
        ShowListDetails(s, screen);
    else
        ClearDetails(s, screen);
    // FocusList is set before SetBackground because the background picture depends on it.
    if (s.ListCount == 0) {
        screen.setAnimePadVisible(true);
        s.FocusList = ActiveList::None;
    } else {
        screen.setAnimePadVisible(false);
        s.FocusList = ActiveList::Main;
    }
    SetBackground(s, screen);
    // Comes last because the waiting list is built from the ListIndex just rebuilt.
    RefreshWaitList(s, screen);
}

void RefreshWaitList(State& s, MainWindowScreen& screen)
{
    s.WaitCount = 0;
    for (int k = 1; k <= s.ListCount; ++k) {
        const int slot = s.ListIndex[k];
        // Only main-list records whose waiting value is exactly 1 are taken, in main-list order.
        if (s.at(Field::Waiting, slot).number() == 1)
            s.WaitIndex[++s.WaitCount] = slot;
    }
    FillSubBox(s, screen);
    if (s.WaitRow > s.WaitCount)
        s.WaitRow = s.WaitCount;
    if (s.WaitRow == 0 && s.WaitCount != 0)
        s.WaitRow = 1;
    if (s.WaitRow != 0 && s.WaitCount != 0)
        screen.setWaitCurrentRow(s.WaitRow - 1);
    screen.setSubPadVisible(s.WaitCount == 0);
}

QString BackgroundPicture(int skinNo, ActiveList focusList)
{
    const int list = int(focusList);
    // SkinNo 0, the value before load, or a list value outside 0..2 gives an empty name, which
    // SetBackground skips, so the old picture stays. The suffix is indexed by the list's numeric
    // value: skin 2 with value 1 gives "SkinMain2A".
    if ((skinNo != 1 && skinNo != 2) || list < 0 || list > 2)
        return QString();
    static constexpr QStringView suffix[] = {u"", u"A", u"B"};
    QString name = QStringLiteral("SkinMain") + QString::number(skinNo);
    name += suffix[list];
    return name;
}

void SetBackground(State& s, MainWindowScreen& screen)
{
    const QString picture = BackgroundPicture(s.SkinNo, s.FocusList);
    if (!picture.isEmpty())
        screen.setBackground(picture);
}

void AnimeBoxSelChange(State& s, MainWindowScreen& screen, int gridRow)
{
    s.ListRow = gridRow + 1;
    ShowListDetails(s, screen);
}

void SubBoxSelChange(State& s, MainWindowScreen& screen, int gridRow)
{
    s.WaitRow = gridRow + 1;
    ShowWaitDetails(s, screen);
}

void AnimeBoxMouseDown(State& s, MainWindowScreen& screen, int gridRow)
{
    // An empty list ignores the click, so focus never moves to a list with no rows. A mouse down,
    // unlike a selection change, also makes this list the active one and repaints the background.
    if (s.ListCount == 0)
        return;
    s.FocusList = ActiveList::Main;
    SetBackground(s, screen);
    s.ListRow = gridRow + 1;
    ShowListDetails(s, screen);
}

void SubBoxMouseDown(State& s, MainWindowScreen& screen, int gridRow)
{
    if (s.WaitCount == 0)
        return;
    s.FocusList = ActiveList::Wait;
    SetBackground(s, screen);
    s.WaitRow = gridRow + 1;
    ShowWaitDetails(s, screen);
}

int TypedRow(const State& s, ActiveList list, QStringView typed, int gridRow, bool grows)
{
    const bool wait = list == ActiveList::Wait;
    const std::array<int, State::Slots>& index = wait ? s.WaitIndex : s.ListIndex;
    const int rows = wait ? s.WaitCount : s.ListCount;
    if (rows <= 0 || typed.isEmpty())
        return -1;
    bool digits = true;
    for (QChar c : typed)
        digits = digits && c >= u'0' && c <= u'9';
    // Only digits 0 to 9 count; a single other character sends the search to the titles.
    if (digits) {
        // The number shown at the start of the row, the record's id.
        const int number = typed.size() <= 4 ? typed.toInt() : 0;
        for (int k = 1; k <= rows; ++k) {
            if (number > 0 && index[k] == number)
                return k - 1;
        }
        return -1;
    }
    // While typing grows, the search starts at the current row, since that row may still match the
    // longer text; otherwise it starts at the next row. The modulo wraps round: with 5 rows and
    // gridRow 4 not growing, the search starts at row 0. A gridRow of -1 starts at row 0.
    const int first = std::max(grows ? gridRow : gridRow + 1, 0) % rows;
    for (int i = 0; i < rows; ++i) {
        const int row = (first + i) % rows;
        const Cell& title = s.at(Field::Title, index[row + 1]);
        const QString* text = title.textPtr();
        if (text ? TitleBeginsWithTyped(*text, typed) : TitleBeginsWithTyped(title.text(), typed))
            return row;
    }
    return -1;
}

QList<int> FirstRowsOfEachView(const State& s, int rows)
{
    QList<int> picked;
    int all = 0;
    int byLetter[4] = {};
    for (int slot = 1; slot <= State::MaxRecords; ++slot) {
        if (!s.holdsRecord(slot))
            continue;
        // A slot is taken if it is among the first `rows` records overall, or among the first
        // `rows` of its location's first letter, A to D. Locations A-1 and A-2 therefore share one
        // counter.
        bool wanted = all++ < rows;
        const QString location = s.at(Field::Location, slot).text();
        const int letter = location.isEmpty() ? -1 : int(location.at(0).unicode()) - 'A';
        if (letter >= 0 && letter < 4 && byLetter[letter]++ < rows)
            wanted = true;
        if (wanted)
            picked << slot;
        // The loop stops once the overall count and all four letter counts have reached `rows`.
        if (all >= rows && byLetter[0] >= rows && byLetter[1] >= rows && byLetter[2] >= rows &&
            byLetter[3] >= rows)
            break;
    }
    return picked;
}
