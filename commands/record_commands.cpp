/*
 * Runs the record commands of the main and waiting lists against State. Add and edit only set
 * EditFlag and EditRec and open the editor. Delete, paste and the waiting flag change the table
 * themselves, handing DoStep a step built from a copy of the row. Each then refreshes the lists
 * that change touches. MakeRoom is the shared path for putting a record in at the current slot or
 * at the end.
 */
#include "record_commands.h"

#include "details.h"
#include "lists.h"
#include "undo.h"

QString Text::EditCaption(const QString& title)
{
    return QStringLiteral("编辑 -「") + title + QStringLiteral("」");
}

QString Text::DeleteQuestion(const QString& title)
{
    return QStringLiteral("确实要删除《") + title + QStringLiteral("》的记录吗？");
}

QString Text::RemovedFromWaiting(const QString& title)
{
    return QStringLiteral("当前记录［") + title + QStringLiteral("］已从等待区中移出。");
}

namespace {

// Copies the record and changes only its Waiting field. The slot is then rewritten with that copy
// as one step named after its title.
void SetWaitingFlag(State& s, MainWindowScreen& main, int slot, int flag, const QString& what)
{
    RecordTable::Row record = s.row(slot);
    record[Field::Waiting] = Cell(flag);
    const QString name = Text::StepName(what, record[Field::Title].text());
    DoStep(s, main, std::make_unique<RewriteStep>(s, slot, record, name));
}

} // namespace

void MakeRoom(State& s, MainWindowScreen& main, const RecordFill& fill, const QString& what)
{
    // A current row that names no slot has nothing to go before either.
    if (s.ListRow == 0 || s.EditRec < 1 || s.EditRec > s.RecCount)
        s.EditRec = s.RecCount + 1;
    RecordTable::Row record = s.row(s.EditRec);
    // fill sees the row as that slot holds it now, so fields it leaves alone keep those values.
    fill(record);
    const QString name = Text::StepName(what, record[Field::Title].text());
    DoStep(s, main, std::make_unique<InsertStep>(s, s.EditRec, record, name));
}

void AddRecord(State& s, const Screens& screen)
{
    if (s.RecCount >= State::MaxRecords) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::LibraryFullAdd,
                           Text::LibraryFullTitle);
        return;
    }
    screen.editor.setEditorCaption(Text::AddCaption);
    // EditFlag 0 with the current slot marks an add; EditRecord sets 1 and the slot of the record
    // to change.
    s.EditFlag = 0;
    s.EditRec = CurrentListSlot(s);
    screen.editor.Form2_Open();
}

void EditRecord(State& s, const Screens& screen)
{
    const int slot = CurrentListSlot(s);
    // A current slot that holds no record does nothing.
    if (!s.holdsRecord(slot))
        return;
    screen.editor.setEditorCaption(Text::EditCaption(s.at(Field::Title, slot).text()));
    s.EditFlag = 1;
    s.EditRec = slot;
    screen.editor.Form2_Open();
}

void DeleteRecord(State& s, const Screens& screen)
{
    const int slot = CurrentListSlot(s);
    if (!s.holdsRecord(slot))
        return;
    if (screen.ask.message(MsgIcon::Question, MsgButtons::YesNo,
                           Text::DeleteQuestion(s.at(Field::Title, slot).text()),
                           Text::DeleteTitle) != Answer::Yes)
        return;
    s.EditRec = slot;
    const QString name = Text::StepName(Text::StepDelete, s.at(Field::Title, slot).text());
    DoStep(s, screen.main, std::make_unique<DeleteStep>(s, slot, name));
    RefreshList(s, screen.main);
}

void CopyRecord(State& s)
{
    const int slot = CurrentListSlot(s);
    if (!s.holdsRecord(slot))
        return;
    // The flag in ClipData[0] is what enables the paste menu item.
    s.ClipData[0] = Cell(1);
    for (int f = Field::Title; f <= Field::Spare; ++f)
        s.ClipData[f] = s.at(f, slot);
}

void PasteRecord(State& s, const Screens& screen)
{
    if (s.RecCount >= State::MaxRecords) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::LibraryFullPaste,
                           Text::LibraryFullTitle);
        return;
    }
    s.EditRec = CurrentListSlot(s);
    MakeRoom(
        s, screen.main,
        [&s](RecordTable::Row& record) {
            // This is read inside fill, after MakeRoom has settled EditRec. So Id is the slot the
            // pasted record lands in, e.g. 11 when appended to 10 records.
            record[Field::Id] = Cell(s.EditRec);
            for (int f = Field::Title; f <= Field::Spare; ++f)
                record[f] = s.ClipData[f];
        },
        Text::StepPaste);
    RefreshList(s, screen.main);
}

void SetWaiting(State& s, const Screens& screen)
{
    // Without a current row nothing is flagged, but the waiting list is still refreshed.
    if (s.ListRow != 0) {
        const int slot = CurrentListSlot(s);
        SetWaitingFlag(s, screen.main, slot, 1, Text::StepSetWaiting);
    }
    RefreshWaitList(s, screen.main);
}

void RemoveWaiting(State& s, const Screens& screen, WaitTarget target)
{
    const int row = target == WaitTarget::WaitList ? s.WaitRow : s.ListRow;
    if (row == 0)
        return;
    const int slot = target == WaitTarget::WaitList ? CurrentWaitSlot(s) : CurrentListSlot(s);
    // A record not in the waiting area gives no message and no step.
    if (s.at(Field::Waiting, slot).isZero())
        return;
    screen.ask.message(MsgIcon::Information, MsgButtons::Ok,
                       Text::RemovedFromWaiting(s.at(Field::Title, slot).text()),
                       Text::RemoveWaitingTitle);
    SetWaitingFlag(s, screen.main, slot, 0, Text::StepRemoveWaiting);
    RefreshWaitList(s, screen.main);
    ShowWaitDetails(s, screen.main);
    // When the last waiting record goes, focus returns to the main list, which is redrawn.
    // Otherwise the waiting list keeps focus.
    if (s.WaitCount == 0) {
        s.FocusList = ActiveList::Main;
        SetBackground(s, screen.main);
        RefreshList(s, screen.main);
    } else {
        screen.main.focusWaitList();
    }
}
