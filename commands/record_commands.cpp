#include "record_commands.h"

#include "details.h"
#include "lists.h"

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
    if (s.ListRow == 0) {
        s.RecCount += 1;
        s.EditRec = s.RecCount;
        return;
    }
    s.RecCount += 1;
    const int n = s.RecCount;
    s.at(Field::Id, n) = Cell(n);
    // From the end backwards, so nothing is overwritten before it moved on.
    // Field 10 stays with its slot.
    for (int k = n; k >= s.EditRec + 1; --k) {
        for (int f = Field::Title; f <= Field::Waiting; ++f)
            s.at(f, k) = s.at(f, k - 1);
    }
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
    for (int k = slot; k <= s.RecCount - 1; ++k) {
        for (int f = Field::Title; f <= Field::Waiting; ++f)
            s.at(f, k) = s.at(f, k + 1);
    }
    // The freed slot keeps a stale copy of the last record; readers skip it.
    s.at(Field::Id, s.RecCount) = Cell(0);
    s.RecCount -= 1;
    s.Changes += 1;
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
    RefreshList(s, screen.main);
}

void SetWaiting(State& s, const Screens& screen)
{
    if (s.ListRow != 0) {
        s.at(Field::Waiting, CurrentListSlot(s)) = Cell(1);
        s.Changes += 1;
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
    s.at(Field::Waiting, slot) = Cell(0);
    s.Changes += 1;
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
