/*
 * Undo and redo of table changes built on State::History, plus the texts that name them. DoStep
 * pushes a step, counts it as a change and updates the menu items. Undo and Redo read the step's
 * name and record counts before applying it, then AfterStep counts the change, rebuilds the list,
 * moves the current rows to the slot the history returned and refreshes the items. ImportGuard
 * copies the table into a draft when it is built, and its first close turns that draft into a
 * single ImportStep.
 */
#include "undo.h"

#include "details.h"
#include "keys.h"
#include "lists.h"

namespace {

// Long enough for most titles, short enough for a menu item.
constexpr int TitleShown = 12;

// Characters below U+0020 become spaces so tabs and newlines do not break a menu item. A title of
// 12 UTF-16 units or fewer stays whole; a 20-unit title becomes its first 11 units plus "…", 12 in
// all, or its first 10 when unit 11 is a high surrogate.
QString ShortTitle(const QString& title)
{
    QString out = title;
    for (QChar& c : out) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    if (out.size() <= TitleShown)
        return out;
    qsizetype keep = TitleShown - 1;
    // Never half of a character outside the basic plane.
    if (out.at(keep - 1).isHighSurrogate())
        --keep;
    return out.left(keep) + u'…';
}

// The record the step was about becomes the current row of each list that
// shows it.
void ShowRecord(State& s, MainWindowScreen& main, int slot)
{
    if (!s.holdsRecord(slot))
        return;
    // Both lists count from 1 while the widget rows count from 0, hence k - 1. The details pane is
    // refreshed only when the main list's row actually moves.
    for (int k = 1; k <= s.WaitCount; ++k) {
        if (s.WaitIndex[k] == slot) {
            s.WaitRow = k;
            main.setWaitCurrentRow(k - 1);
            break;
        }
    }
    for (int k = 1; k <= s.ListCount; ++k) {
        if (s.ListIndex[k] == slot) {
            if (k != s.ListRow) {
                s.ListRow = k;
                main.setMainCurrentRow(k - 1);
                ShowListDetails(s, main);
            }
            break;
        }
    }
}

void AfterStep(State& s, const Screens& screen, int slot)
{
    // Raising Changes is what RecoveryKeeper::check compares against its last write, so the
    // recovery file follows the step.
    s.Changes += 1;
    RefreshList(s, screen.main);
    // An open statistics window keeps the figures it opened with.
    ShowRecord(s, screen.main, slot);
    ShowHistory(s, screen.main);
}

void TellIfBig(const State& s, MainWindowScreen& main, bool undone, const QString& name,
               const TableStep::Records& records)
{
    // The test is strict: 51 changed records bring a notice, while 50 do not.
    if (records.changed() > NoticeOverRecords)
        main.showNotice(Text::StepNotice(undone, name, records, s.RecCount));
}

} // namespace

bool DoStep(State& s, MainWindowScreen& main, std::unique_ptr<TableStep> step)
{
    // A refused step counts no change and leaves the menu items as they were.
    if (!s.History.push(s, std::move(step)))
        return false;
    s.Changes += 1;
    ShowHistory(s, main);
    return true;
}

void Undo(State& s, const Screens& screen)
{
    const TableStep* step = s.History.undoStep();
    if (!step)
        return;
    // The name and the counts are taken before undo() runs; records(false) gives the counts in the
    // undo direction.
    const QString name = step->name();
    const TableStep::Records records = step->records(false);
    AfterStep(s, screen, s.History.undo(s));
    TellIfBig(s, screen.main, true, name, records);
}

void Redo(State& s, const Screens& screen)
{
    const TableStep* step = s.History.redoStep();
    if (!step)
        return;
    const QString name = step->name();
    const TableStep::Records records = step->records(true);
    AfterStep(s, screen, s.History.redo(s));
    TellIfBig(s, screen.main, false, name, records);
}

ImportGuard::ImportGuard(State& s, MainWindowScreen& main, ImportStep::Mode mode,
                         const QString& fileName)
    : m_state(s), m_main(main), m_mode(mode), m_name(Text::StepName(Text::StepImport, fileName)),
      m_draft(State::create())
{
    // Texts are shared, not copied.
    m_draft->AnimeData = s.AnimeData;
    m_draft->RecCount = s.RecCount;
}

bool ImportGuard::close()
{
    // The draft is gone after the first close, so the destructor's close returns false and a guard
    // makes at most one step.
    if (!m_draft)
        return false;
    const std::unique_ptr<State> draft = std::move(m_draft);
    return DoStep(m_state, m_main,
                  std::make_unique<ImportStep>(m_state, *draft, m_mode, std::move(m_name)));
}

void ShowHistory(const State& s, MainWindowScreen& main)
{
    // An empty string is passed when there is nothing to undo or redo.
    main.showHistory(s.History.canUndo() ? Text::UndoItem(s) : QString(),
                     s.History.canRedo() ? Text::RedoItem(s) : QString());
}

QString Text::StepName(const QString& what, const QString& title)
{
    return what + u'《' + ShortTitle(title) + u'》';
}

QString Text::UndoItem(const State& s)
{
    return Text::UndoWord + s.History.undoName();
}

QString Text::RedoItem(const State& s)
{
    return Text::RedoWord + s.History.redoName();
}

QString Text::StepNotice(bool undone, const QString& stepName, const TableStep::Records& records,
                         int total)
{
    QStringList parts;
    // Only nonzero counts are listed, and only the first one listed carries the word for records,
    // as in the header's example.
    const auto part = [&parts](const char16_t* done, int n) {
        if (n > 0)
            parts << QString::fromUtf16(done) + QStringLiteral(" %1 条").arg(n) +
                         (parts.isEmpty() ? QStringLiteral("记录") : QString());
    };
    part(u"去掉了", records.removed);
    part(u"加回了", records.added);
    part(u"改动了", records.rewritten);
    parts << QStringLiteral("碟库现有 %1 条").arg(total);
    // After an undo the key offered is redo's, and after a redo it is undo's.
    const WindowShortcut back = undone ? WindowShortcut::Redo : WindowShortcut::Undo;
    return QStringLiteral("已%1%2：%3。按 %4 %5。")
        .arg(undone ? UndoWord : RedoWord, stepName, parts.join(u'，'), ShortcutText(back),
             undone ? RedoWord : UndoWord);
}
