/*
 * Carries out the record editor's logic on a plain EditorFields value, without widgets. The choice
 * groups map a picture index to one of FieldRules' value lists and back. DataLoad fills the fields
 * from slot EditRec, and PutFields writes them into a row. EditorSave and EditorAddNext turn that
 * row into an undoable step: a new row through MakeRoom, or a RewriteStep over the old one.
 * DataPut writes the row straight into the table without a step. EditFlag 0 means adding.
 */
#include "editor.h"

#include "field_rules.h"

#include "lists.h"
#include "record_commands.h"
#include "undo.h"

#include <algorithm>
#include <cmath>

namespace {
// Add-and-continue keeps one slot free for the final save.
constexpr int AddNextLimit = State::MaxRecords - 1;
} // namespace

const QStringList& ChoiceValues(Choice group)
{
    switch (group) {
    case Choice::Place:
        return FieldRules::Locations();
    case Choice::Media:
        return FieldRules::Media();
    case Choice::Rating:
        break;
    }
    // Rating breaks out of the switch to reach this return, so every path returns a list, an
    // out-of-range Choice included.
    return FieldRules::Ratings();
}

QString& Selected(EditorFields& f, Choice group)
{
    switch (group) {
    case Choice::Place:
        return f.selPlace;
    case Choice::Media:
        return f.selMedia;
    case Choice::Rating:
        break;
    }
    return f.selRating;
}

// Reuses the mutable overload by casting away const; callers get a const reference back.
const QString& Selected(const EditorFields& f, Choice group)
{
    return Selected(const_cast<EditorFields&>(f), group);
}

// An index outside the group's list is ignored, so index 5 of five values changes nothing.
void PressCover(EditorFields& f, Choice group, int index)
{
    if (index >= 0 && index < ChoiceValues(group).size())
        Selected(f, group) = ChoiceValues(group).at(index);
}

// A press whose index does not hold the group's current value, or is out of range, leaves the
// choice alone.
void PressChosen(EditorFields& f, Choice group, int index)
{
    // The chosen look can only be reached while its cover is hidden.
    if (!CoverShown(f, group, index))
        Selected(f, group).clear();
}

bool CoverShown(const EditorFields& f, Choice group, int index)
{
    const QStringList& values = ChoiceValues(group);
    // For example, with selPlace equal to Locations()[2], only index 2 reports its cover hidden;
    // indexes 0, 1, 3, 4 and any out-of-range index report it shown.
    return index < 0 || index >= values.size() || Selected(f, group) != values.at(index);
}

int Discs(const EditorFields& f)
{
    return FieldRules::DiscsAtPosition(f.discPosition);
}

QString DiscText(const EditorFields& f)
{
    return QString::number(Discs(f));
}

QString CheckTxt(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('"'), QLatin1Char('\''));
    return out;
}

QString SynopsisForBox(const QString& stored)
{
    QString out = stored;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

QString SynopsisFromBox(const QString& boxText)
{
    QString out = boxText;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // CR LF is first folded to LF so existing pairs don't become CR CR LF: "a\r\nb\nc" becomes
    // "a\nb\nc", then "a\r\nb\r\nc".
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

bool IsEditMode(const State& s)
{
    return s.EditFlag == 1;
}

void DataClear(EditorFields& f)
{
    // Resets every input, and discPosition goes back to PositionOfDiscs(0).
    f = EditorFields();
}

void DataLoad(const State& s, EditorFields& f)
{
    const int slot = s.EditRec;
    f.data1 = s.at(Field::Title, slot).text();
    // The counter can only show 0 to 99 whole discs; a hand-edited count
    // outside that shows and stores the nearest it can.
    const double discs = s.at(Field::Discs, slot).number();
    // For example, 2.6 rounds to 3, and NaN or infinity becomes 0. A negative count clamps to 0,
    // and one above MaxDiscs clamps to MaxDiscs.
    const double rounded = std::isfinite(discs) ? std::round(discs) : 0.0;
    f.discPosition =
        FieldRules::PositionOfDiscs(int(std::clamp(rounded, 0.0, double(FieldRules::MaxDiscs))));
    f.data4 = s.at(Field::Genre, slot).text();
    f.data7 = s.at(Field::Synopsis, slot).text();
    f.data8 = s.at(Field::DiscNo, slot).text();

    // Pairs each group with its record field so the loop below treats all three alike.
    const struct
    {
        Choice group;
        int field;
    } groups[] = {{Choice::Place, Field::Location},
                  {Choice::Media, Field::Media},
                  {Choice::Rating, Field::Rating}};
    for (const auto& g : groups) {
        // Cleared first, so a stored value not in the list leaves no choice rather than one from
        // an earlier load.
        Selected(f, g.group).clear();
        const int index = ChoiceValues(g.group).indexOf(s.at(g.field, slot).text());
        if (index >= 0)
            PressCover(f, g.group, index);
    }
}

namespace {

// The inputs and choices over a record's row at `slot`.
void PutFields(RecordTable::Row& r, int slot, bool adding, const EditorFields& f)
{
    // Each typed text passes CheckTxt; the choice values go in as held. Only an added record gets
    // Waiting set to 0. An edit keeps the row's own Waiting as read.
    r[Field::Id] = Cell(slot);
    r[Field::Title] = Cell(CheckTxt(f.data1));
    r[Field::Discs] = Cell(Discs(f));
    r[Field::Genre] = Cell(CheckTxt(f.data4));
    r[Field::Synopsis] = Cell(CheckTxt(f.data7));
    r[Field::DiscNo] = Cell(CheckTxt(f.data8));
    r[Field::Location] = Cell(f.selPlace);
    r[Field::Media] = Cell(f.selMedia);
    r[Field::Rating] = Cell(f.selRating);
    if (adding)
        r[Field::Waiting] = Cell(0);
}

void AddAsStep(State& s, MainWindowScreen& main, const EditorFields& f)
{
    // The lambda reads s.EditRec when MakeRoom calls it, not when the lambda is made.
    MakeRoom(
        s, main, [&s, &f](RecordTable::Row& r) { PutFields(r, s.EditRec, true, f); },
        Text::StepAdd);
}

} // namespace

void DataPut(State& s, const EditorFields& f)
{
    s.Changes += 1;
    // The whole row is read back first so columns PutFields leaves untouched keep their values.
    RecordTable::Row r = s.row(s.EditRec);
    PutFields(r, s.EditRec, s.EditFlag == 0, f);
    s.setRow(s.EditRec, r);
}

void EditorSave(State& s, const Screens& screen, const EditorFields& f)
{
    if (s.EditFlag == 0) {
        AddAsStep(s, screen.main, f);
    } else {
        RecordTable::Row r = s.row(s.EditRec);
        PutFields(r, s.EditRec, false, f);
        // The undo step is named from the new title, after CheckTxt.
        const QString name = Text::StepName(Text::StepEdit, r[Field::Title].text());
        DoStep(s, screen.main, std::make_unique<RewriteStep>(s, s.EditRec, r, name));
    }
    RefreshList(s, screen.main);
    screen.editor.Form2_Close();
}

bool EditorAddNext(State& s, const Screens& screen, EditorFields& f)
{
    if (IsEditMode(s))
        return false;
    // With AddNextLimit at MaxRecords − 1, a press is refused once RecCount reaches it, leaving
    // the last slot for EditorSave.
    if (s.RecCount >= AddNextLimit) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::LibraryFullAdd,
                           Text::LibraryFullTitle);
        return false;
    }
    AddAsStep(s, screen.main, f);
    RefreshList(s, screen.main);
    // Clearing happens only after a successful store, so a refused press keeps what was typed.
    DataClear(f);
    return true;
}
