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

const QString& Selected(const EditorFields& f, Choice group)
{
    return Selected(const_cast<EditorFields&>(f), group);
}

void PressCover(EditorFields& f, Choice group, int index)
{
    if (index >= 0 && index < ChoiceValues(group).size())
        Selected(f, group) = ChoiceValues(group).at(index);
}

void PressChosen(EditorFields& f, Choice group, int index)
{
    // The chosen look can only be reached while its cover is hidden.
    if (!CoverShown(f, group, index))
        Selected(f, group).clear();
}

bool CoverShown(const EditorFields& f, Choice group, int index)
{
    const QStringList& values = ChoiceValues(group);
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
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

bool IsEditMode(const State& s)
{
    return s.EditFlag == 1;
}

void DataClear(EditorFields& f)
{
    f = EditorFields();
}

void DataLoad(const State& s, EditorFields& f)
{
    const int slot = s.EditRec;
    f.data1 = s.at(Field::Title, slot).text();
    // The counter can only show 0 to 99 whole discs; a hand-edited count
    // outside that shows and stores the nearest it can.
    const double discs = s.at(Field::Discs, slot).number();
    const double rounded = std::isfinite(discs) ? std::round(discs) : 0.0;
    f.discPosition =
        FieldRules::PositionOfDiscs(int(std::clamp(rounded, 0.0, double(FieldRules::MaxDiscs))));
    f.data4 = s.at(Field::Genre, slot).text();
    f.data7 = s.at(Field::Synopsis, slot).text();
    f.data8 = s.at(Field::DiscNo, slot).text();

    const struct
    {
        Choice group;
        int field;
    } groups[] = {{Choice::Place, Field::Location},
                  {Choice::Media, Field::Media},
                  {Choice::Rating, Field::Rating}};
    for (const auto& g : groups) {
        Selected(f, g.group).clear();
        const int index = ChoiceValues(g.group).indexOf(s.at(g.field, slot).text());
        if (index >= 0)
            PressCover(f, g.group, index);
    }
}

void DataPut(State& s, const EditorFields& f)
{
    s.Changes += 1;
    const int slot = s.EditRec;
    s.at(Field::Id, slot) = Cell(slot);
    s.at(Field::Title, slot) = Cell(CheckTxt(f.data1));
    s.at(Field::Discs, slot) = Cell(Discs(f));
    s.at(Field::Genre, slot) = Cell(CheckTxt(f.data4));
    s.at(Field::Synopsis, slot) = Cell(CheckTxt(f.data7));
    s.at(Field::DiscNo, slot) = Cell(CheckTxt(f.data8));
    s.at(Field::Location, slot) = Cell(f.selPlace);
    s.at(Field::Media, slot) = Cell(f.selMedia);
    s.at(Field::Rating, slot) = Cell(f.selRating);
    if (s.EditFlag == 0)
        s.at(Field::Waiting, slot) = Cell(0);
}

void EditorSave(State& s, const Screens& screen, const EditorFields& f)
{
    if (s.EditFlag == 0)
        MakeRoom(s);
    else
        s.History.begin(s, TableHistory::Move::None, s.EditRec, s.EditRec, {s.EditRec});
    DataPut(s, f);
    s.History.commit(s, Text::StepName(s.EditFlag == 0 ? Text::StepAdd : Text::StepEdit,
                                       s.at(Field::Title, s.EditRec).text()));
    RefreshList(s, screen.main);
    screen.editor.Form2_Close();
}

bool EditorAddNext(State& s, const Screens& screen, EditorFields& f)
{
    if (IsEditMode(s))
        return false;
    if (s.RecCount >= AddNextLimit) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::LibraryFullAdd,
                           Text::LibraryFullTitle);
        return false;
    }
    MakeRoom(s);
    DataPut(s, f);
    s.History.commit(s, Text::StepName(Text::StepAdd, s.at(Field::Title, s.EditRec).text()));
    RefreshList(s, screen.main);
    DataClear(f);
    return true;
}
