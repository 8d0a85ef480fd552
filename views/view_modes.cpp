/*
 * Builds the main list's index. Every builder goes through Scan, which clears ListCount and
 * ListIndex and then appends, in slot order, each occupied slot that its predicate accepts. The
 * letter filters test the first character of a stored Location text, and the find modes look for
 * FindMsgValue in chosen fields through ContainsText. The matchers report through the shared
 * FindMatch field.
 */
#include "view_modes.h"

#include <algorithm>

namespace {

template <typename Pred> void Scan(State& s, Pred listed)
{
    // Zeroing all of ListIndex from 1 keeps entries from a longer earlier list from staying past
    // ListCount.
    s.ListCount = 0;
    std::fill(s.ListIndex.begin() + 1, s.ListIndex.end(), 0);
    // Slot 0 is skipped, and && asks the predicate only about slots whose Id is above 0.
    for (int slot = 1; slot < State::Slots; ++slot) {
        if (s.at(Field::Id, slot).number() > 0 && listed(slot))
            s.ListIndex[++s.ListCount] = slot;
    }
}

void FilterByLetter(State& s, char16_t letter)
{
    // A number can never begin with a letter, so only stored texts can match.
    Scan(s, [&](int slot) {
        const QString* loc = s.at(Field::Location, slot).textPtr();
        return loc && !loc->isEmpty() && loc->front() == letter;
    });
}

bool CellContains(const Cell& c, QStringView needle)
{
    if (const QString* t = c.textPtr())
        return ContainsText(*t, needle);
    // Number cells are searched in their text() form; a cell that is neither text nor number never
    // matches.
    if (c.isNumber())
        return ContainsText(c.text(), needle);
    return false;
}

// The matchers run for every slot, but a free slot can never be listed; only
// the last slot's result survives the scan in FindMatch, so that one is kept.
template <typename Match> void ScanMatches(State& s, Match match)
{
    Scan(s, [&](int slot) {
        match(s, slot);
        return s.FindMatch == 1;
    });
    // Scan never hands a free slot to match, so a free MaxRecords slot is matched here directly
    // and leaves FindMatch with its result.
    if (!(s.at(Field::Id, State::MaxRecords).number() > 0))
        match(s, State::MaxRecords);
}

} // namespace

bool ContainsText(QStringView haystack, QStringView needle)
{
    if (needle.isEmpty() || needle.size() > haystack.size())
        return false;
    const bool startsLow = needle.front().isLowSurrogate();
    const bool endsHigh = needle.back().isHighSurrogate();
    // Without a lone half at either edge, the plain substring search cannot split a pair.
    if (!startsLow && !endsHigh)
        return haystack.contains(needle);
    // A needle with a lone half at an edge could otherwise match half of a pair.
    qsizetype from = 0;
    for (;;) {
        const qsizetype p = haystack.indexOf(needle, from);
        if (p < 0)
            return false;
        const qsizetype end = p + needle.size();
        // Example: haystack "a" plus a high and a low half, needle the low half alone: p=2 and
        // haystack[1] is high, so the hit is skipped. The search resumes at 3, finds nothing and
        // returns false.
        const bool splitsStart = startsLow && p > 0 && haystack[p - 1].isHighSurrogate();
        const bool splitsEnd = endsHigh && end < haystack.size() && haystack[end].isLowSurrogate();
        if (!splitsStart && !splitsEnd)
            return true;
        from = p + 1;
    }
}

void MatchTitle(State& s, int slot)
{
    s.FindMatch = CellContains(s.at(Field::Title, slot), s.FindMsgValue) ? 1 : 0;
}

void MatchText(State& s, int slot)
{
    static constexpr int examined[] = {Field::Title,  Field::Media,    Field::Genre,
                                       Field::Rating, Field::Location, Field::Synopsis};
    // Cleared first so that no matching field leaves 0; the loop stops at the first field that
    // matches.
    s.FindMatch = 0;
    for (int f : examined) {
        if (CellContains(s.at(f, slot), s.FindMsgValue)) {
            s.FindMatch = 1;
            return;
        }
    }
}

void FilterA(State& s)
{
    FilterByLetter(s, u'A');
}
void FilterB(State& s)
{
    FilterByLetter(s, u'B');
}
void FilterC(State& s)
{
    FilterByLetter(s, u'C');
}
void FilterD(State& s)
{
    FilterByLetter(s, u'D');
}

void FilterAll(State& s)
{
    Scan(s, [](int) { return true; });
}

void FindTitle(State& s)
{
    ScanMatches(s, MatchTitle);
}
void FindText(State& s)
{
    ScanMatches(s, MatchText);
}

void FindDiscEqual(State& s)
{
    // The wanted count uses the same whole() conversion as each slot's Discs cell.
    const long long wanted = Cell(s.FindDiscValue).whole();
    Scan(s, [&](int slot) { return s.at(Field::Discs, slot).whole() == wanted; });
}

void FindDiscMore(State& s)
{
    const long long wanted = Cell(s.FindDiscValue).whole();
    Scan(s, [&](int slot) { return s.at(Field::Discs, slot).whole() > wanted; });
}

void RunViewBuilder(State& s)
{
    // A ViewMode with no case leaves ListIndex and ListCount as they were.
    switch (s.ViewMode) {
    case View::A:
        FilterA(s);
        break;
    case View::B:
        FilterB(s);
        break;
    case View::C:
        FilterC(s);
        break;
    case View::D:
        FilterD(s);
        break;
    case View::All:
        FilterAll(s);
        break;
    case View::FindTitle:
        FindTitle(s);
        break;
    case View::FindText:
        FindText(s);
        break;
    case View::FindDiscEqual:
        FindDiscEqual(s);
        break;
    case View::FindDiscMore:
        FindDiscMore(s);
        break;
    default:
        break;
    }
}
