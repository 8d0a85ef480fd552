#pragma once

#include "command_screens.h"
#include "field_rules.h"
#include "state.h"

#include <QString>
#include <QStringList>

// The record editor's rules, without its widgets: what the inputs hold,
// how the three choice groups behave, and what its two store commands do.

// The three choice groups, in the order of their rows on the window.
enum class Choice { Place, Media, Rating };

// Everything the editor's inputs hold.
struct EditorFields
{
    QString data1;                                     // title
    QString data4;                                     // type
    QString data7;                                     // synopsis, line breaks as CR LF
    QString data8;                                     // disc number
    int discPosition = FieldRules::PositionOfDiscs(0); // Disc scroll bar, 0 at the top
    QString selPlace;
    QString selMedia;
    QString selRating;
};

// The five values of a group, in the order of its pictures (index 0..4).
const QStringList& ChoiceValues(Choice group);
QString& Selected(EditorFields& f, Choice group);
const QString& Selected(const EditorFields& f, Choice group);

// Mouse down on the cover of value `index`: the group holds that value.
void PressCover(EditorFields& f, Choice group, int index);
// Mouse down on the chosen look of value `index`: the group holds nothing.
void PressChosen(EditorFields& f, Choice group, int index);
// A cover is hidden exactly while its value is the group's choice.
bool CoverShown(const EditorFields& f, Choice group, int index);

// Number of discs the counter stands for, and Data3's text of it.
int Discs(const EditorFields& f);
QString DiscText(const EditorFields& f);

// Each double quote becomes an apostrophe; nothing else changes.
QString CheckTxt(const QString& text);

// The synopsis box shows line breaks as "\n"; the record keeps CR LF.
QString SynopsisForBox(const QString& stored);
QString SynopsisFromBox(const QString& boxText);

bool IsEditMode(const State& s);
// Empty inputs, 0 discs, no choices.
void DataClear(EditorFields& f);
// The inputs and choices from slot EditRec.
void DataLoad(const State& s, EditorFields& f);
// Writes the inputs and choices into slot EditRec.
void DataPut(State& s, const EditorFields& f);

// Com2 (编辑终了): stores the record, new in add mode, rebuilds the lists and
// closes the editor.
void EditorSave(State& s, const Screens& screen, const EditorFields& f);
// Com1 (下一记录), add mode only: stores the record and clears `f` for the
// next one. Refused with a message while fewer than two slots are free, so
// that the final save always has one. Returns whether it stored.
bool EditorAddNext(State& s, const Screens& screen, EditorFields& f);
