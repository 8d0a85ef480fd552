#pragma once

#include "command_screens.h"
#include "state.h"

// Undo and redo of the changes to the record table. Each takes one step of
// State::History back or does it again, then refreshes like any command: the
// view stays and is rebuilt, the record the step was about becomes the
// current row when the view lists it, the recovery file follows and an open
// statistics window shows the new figures.
void Undo(State& s, const Screens& screen);
void Redo(State& s, const Screens& screen);

// A change made to many records at once (an import into the open catalogue)
// as one step: begin it before the change, commit it after, with the name of
// what was imported. Only the rows that differ are kept; a change refused
// before it touched the table leaves no step.
void BeginWholeTableStep(State& s);
void CommitWholeTableStep(State& s, const QString& fileName);

namespace Text {
// What a step did, for the names of the steps.
inline const QString StepAdd = QStringLiteral("添加");
inline const QString StepEdit = QStringLiteral("编辑");
inline const QString StepDelete = QStringLiteral("删除");
inline const QString StepPaste = QStringLiteral("粘贴");
inline const QString StepSetWaiting = QStringLiteral("放入等待区");
inline const QString StepRemoveWaiting = QStringLiteral("移出等待区");
inline const QString StepImport = QStringLiteral("导入");
inline const QString UndoWord = QStringLiteral("撤销");
inline const QString RedoWord = QStringLiteral("重做");

// "删除《晨光列车》": what the step did and to which record, a long title
// shortened so that a menu item stays readable.
QString StepName(const QString& what, const QString& title);
// "撤销删除《晨光列车》", or "撤销" alone when there is nothing to undo.
QString UndoItem(const State& s);
// "重做删除《晨光列车》", or "重做" alone.
QString RedoItem(const State& s);
} // namespace Text
