#pragma once

#include "command_screens.h"
#include "state.h"

#include <memory>

// Does `step` as the next step of State::History (the change is made by the
// same apply that takes it back and does it again), counts it as a change and
// tells the main window what undo and redo now do. A step that would change
// nothing is no step: false, and nothing said.
bool DoStep(State& s, MainWindowScreen& main, std::unique_ptr<TableStep> step);

// Undo and redo of the changes to the record table. Each takes one step of
// State::History back or does it again, then refreshes like any command: the
// view stays and is rebuilt, the record the step was about becomes the
// current row when the view lists it, the recovery file follows and an open
// statistics window shows the new figures. One that changes more than
// NoticeOverRecords records says so in the main window (Text::StepNotice),
// asking nothing.
void Undo(State& s, const Screens& screen);
void Redo(State& s, const Screens& screen);

// One key takes back or brings back a whole import; the lists alone would
// not show how much changed.
inline constexpr int NoticeOverRecords = 50;

// An import into the open catalogue as one step. The import writes draft(),
// a copy of the table made when the guard opens; close() (or the end of the
// guard) makes what the draft gained the step, named after the file. Only
// the rows that differ are kept; an import refused before it touched the
// draft leaves no step.
class ImportGuard
{
public:
    ImportGuard(State& s, MainWindowScreen& main, ImportStep::Mode mode, const QString& fileName);
    ~ImportGuard() { close(); }
    ImportGuard(const ImportGuard&) = delete;
    ImportGuard& operator=(const ImportGuard&) = delete;

    State& draft() { return *m_draft; }
    // True when the import changed the table; once closed, false.
    bool close();

private:
    State& m_state;
    MainWindowScreen& m_main;
    ImportStep::Mode m_mode;
    QString m_name;
    std::unique_ptr<State> m_draft;
};

// The main window's undo and redo items as the history has them.
void ShowHistory(const State& s, MainWindowScreen& main);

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
// "已撤销导入《名单.csv》：去掉了 3000 条记录，碟库现有 200 条。按 Ctrl+Y 重做。":
// the step taken back (`undone`) or done again, what it changed and the key
// that turns it round again.
QString StepNotice(bool undone, const QString& stepName, const TableStep::Records& records,
                   int total);
} // namespace Text
