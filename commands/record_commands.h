#pragma once

#include "command_screens.h"
#include "state.h"

#include <functional>

// Commands on the current record of the main list (and of the waiting list
// for RemoveWaiting). Each ends with the refresh its change needs.

// Writes a new record's fields over what its slot holds.
using RecordFill = std::function<void(RecordTable::Row&)>;
// Puts a new record in as one step named `what` and its title: before the
// main list's current record EditRec, moving the records from there one slot
// down, or after the last when the list has no current row; EditRec becomes
// its slot. `fill` writes the record over what that slot holds at the moment
// (what moves on, or what a deleted record left). Callers check the record
// limit first.
void MakeRoom(State& s, MainWindowScreen& main, const RecordFill& fill, const QString& what);

void AddRecord(State& s, const Screens& screen);
void EditRecord(State& s, const Screens& screen);
void DeleteRecord(State& s, const Screens& screen);
void CopyRecord(State& s);
void PasteRecord(State& s, const Screens& screen);
void SetWaiting(State& s, const Screens& screen);

// Which record RemoveWaiting takes out of the waiting area.
enum class WaitTarget {
    WaitList, // the waiting list's current record (its menu, Delete key)
    MainList  // the main list's current record (the waiting toggle of the main menu)
};
void RemoveWaiting(State& s, const Screens& screen, WaitTarget target = WaitTarget::WaitList);

namespace Text {
inline const QString LibraryFullTitle = QStringLiteral("碟库满");
inline const QString LibraryFullAdd = QStringLiteral("当前碟库已满，无法再添加新记录。");
inline const QString LibraryFullPaste = QStringLiteral("当前碟库已满，无法粘贴记录。");
inline const QString AddCaption = QStringLiteral("添加新动画");
inline const QString DeleteTitle = QStringLiteral("删除确认");
inline const QString RemoveWaitingTitle = QStringLiteral("移出等待区");

// "编辑 -「title」"
QString EditCaption(const QString& title);
// "确实要删除《title》的记录吗？"
QString DeleteQuestion(const QString& title);
// "当前记录［title］已从等待区中移出。"
QString RemovedFromWaiting(const QString& title);
} // namespace Text
