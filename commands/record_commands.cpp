#include "record_commands.h"

#include "details.h"
#include "lists.h"
#include "record_moves.h"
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

void MakeRoom(State& s)
{
    s.Changes += 1;
    const int n = s.RecCount + 1;
    if (s.ListRow == 0) {
        s.History.begin(s, TableHistory::Move::None, n, n, {n});
        s.RecCount = n;
        s.EditRec = n;
        return;
    }
    s.History.begin(s, TableHistory::Move::Down, s.EditRec, n, {s.EditRec, n});
    s.RecCount = n;
    s.at(Field::Id, n) = Cell(n);
    // Field 10 stays with its slot.
    MoveRecordsDown(s, s.EditRec, n);
}

void AddRecord(State& s, const Screens& screen)
{
    if (s.RecCount >= State::MaxRecords) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::LibraryFullAdd,
                           Text::LibraryFullTitle);
        return;
    }
    screen.editor.setEditorCaption(Text::AddCaption);
    s.EditFlag = 0;
    s.EditRec = CurrentListSlot(s);
    screen.editor.Form2_Open();
}

void EditRecord(State& s, const Screens& screen)
{
    const int slot = CurrentListSlot(s);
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
    const QString title = s.at(Field::Title, slot).text();
    s.History.begin(s, TableHistory::Move::Up, slot, s.RecCount, {slot, s.RecCount});
    MoveRecordsUp(s, slot, s.RecCount);
    // The freed slot keeps a stale copy of the last record; readers skip it.
    s.at(Field::Id, s.RecCount) = Cell(0);
    s.RecCount -= 1;
    s.Changes += 1;
    s.History.commit(s, Text::StepName(Text::StepDelete, title));
    RefreshList(s, screen.main);
}

void CopyRecord(State& s)
{
    const int slot = CurrentListSlot(s);
    if (!s.holdsRecord(slot))
        return;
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
    MakeRoom(s);
    s.at(Field::Id, s.EditRec) = Cell(s.EditRec);
    for (int f = Field::Title; f <= Field::Spare; ++f)
        s.at(f, s.EditRec) = s.ClipData[f];
    s.History.commit(s, Text::StepName(Text::StepPaste, s.at(Field::Title, s.EditRec).text()));
    RefreshList(s, screen.main);
}

void SetWaiting(State& s, const Screens& screen)
{
    if (s.ListRow != 0) {
        const int slot = CurrentListSlot(s);
        s.History.begin(s, TableHistory::Move::None, slot, slot, {slot});
        s.at(Field::Waiting, slot) = Cell(1);
        s.Changes += 1;
        s.History.commit(s, Text::StepName(Text::StepSetWaiting, s.at(Field::Title, slot).text()));
    }
    RefreshWaitList(s, screen.main);
}

void RemoveWaiting(State& s, const Screens& screen, WaitTarget target)
{
    const int row = target == WaitTarget::WaitList ? s.WaitRow : s.ListRow;
    if (row == 0)
        return;
    const int slot = target == WaitTarget::WaitList ? CurrentWaitSlot(s) : CurrentListSlot(s);
    if (s.at(Field::Waiting, slot).isZero())
        return;
    screen.ask.message(MsgIcon::Information, MsgButtons::Ok,
                       Text::RemovedFromWaiting(s.at(Field::Title, slot).text()),
                       Text::RemoveWaitingTitle);
    s.History.begin(s, TableHistory::Move::None, slot, slot, {slot});
    s.at(Field::Waiting, slot) = Cell(0);
    s.Changes += 1;
    s.History.commit(s, Text::StepName(Text::StepRemoveWaiting, s.at(Field::Title, slot).text()));
    RefreshWaitList(s, screen.main);
    ShowWaitDetails(s, screen.main);
    if (s.WaitCount == 0) {
        s.FocusList = ActiveList::Main;
        SetBackground(s, screen.main);
        RefreshList(s, screen.main);
    } else {
        screen.main.focusWaitList();
    }
}
