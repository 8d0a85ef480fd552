#include "table_history.h"

#include "record_moves.h"

#include <algorithm>

namespace {

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < RecordTable::Slots;
}

} // namespace

TableStep::TableStep(const RecordTable& t, QString name)
    : m_countBefore(t.RecCount), m_countAfter(t.RecCount), m_name(std::move(name))
{
}

void TableStep::setMove(Move move, int first, int last)
{
    m_move = move;
    m_first = first;
    m_last = last;
}

void TableStep::keep(const RecordTable& t, int slot, Row after)
{
    if (!ValidSlot(slot) || std::find(m_slots.begin(), m_slots.end(), slot) != m_slots.end())
        return;
    m_slots.push_back(slot);
    m_before.push_back(t.row(slot));
    m_after.push_back(std::move(after));
}

void TableStep::fit()
{
    m_slots.shrink_to_fit();
    m_before.shrink_to_fit();
    m_after.shrink_to_fit();
}

bool TableStep::changesNothing() const
{
    return m_countBefore == m_countAfter && m_before == m_after;
}

void TableStep::apply(RecordTable& t, bool forward) const
{
    // Forward repeats the move, backward moves the other way; the rows the
    // move cannot rebuild (the one it overwrote, the ones written) follow.
    const bool down = (m_move == Move::Down) == forward;
    if (m_move != Move::None) {
        if (down)
            MoveRecordsDown(t, m_first, m_last);
        else
            MoveRecordsUp(t, m_first, m_last);
    }
    const std::vector<Row>& rows = forward ? m_after : m_before;
    for (size_t i = 0; i < m_slots.size(); ++i)
        t.setRow(m_slots[i], rows[i]);
    t.RecCount = forward ? m_countAfter : m_countBefore;
}

qint64 TableStep::bytes() const
{
    qint64 n = sizeof(TableStep) + qint64(m_slots.capacity() * sizeof(int)) +
               qint64((m_before.capacity() + m_after.capacity()) * sizeof(Row)) +
               m_name.size() * qint64(sizeof(QChar));
    for (const std::vector<Row>* rows : {&m_before, &m_after}) {
        for (const Row& row : *rows) {
            for (const Cell& cell : row) {
                if (const QString* text = cell.textPtr())
                    n += text->size() * qint64(sizeof(QChar));
            }
        }
    }
    return n;
}

TableStep::Records TableStep::records(bool forward) const
{
    const int from = forward ? m_countBefore : m_countAfter;
    const int to = forward ? m_countAfter : m_countBefore;
    return {std::max(0, to - from), std::max(0, from - to), m_rewritten};
}

InsertStep::InsertStep(const RecordTable& t, int at, const Row& record, QString name)
    : TableStep(t, std::move(name))
{
    const int n = t.RecCount + 1;
    if (n >= RecordTable::Slots)
        return;
    if (at < 1 || at > n)
        at = n;
    setAbout(at);
    setCountAfter(n);
    if (at < n) {
        setMove(Move::Down, at, n);
        keep(t, at, record);
        // The last record moves into slot n, whose id and field 10 stay.
        Row last = t.row(n);
        for (int f = Field::Title; f <= Field::Waiting; ++f)
            last[f] = t.at(f, n - 1);
        last[Field::Id] = Cell(n);
        keep(t, n, std::move(last));
    } else {
        keep(t, n, record);
    }
}

RewriteStep::RewriteStep(const RecordTable& t, int slot, const Row& record, QString name)
    : TableStep(t, std::move(name))
{
    setAbout(slot);
    keep(t, slot, record);
    setRewritten(1);
}

DeleteStep::DeleteStep(const RecordTable& t, int slot, QString name) : TableStep(t, std::move(name))
{
    const int last = t.RecCount;
    if (slot < 1 || slot > last)
        return;
    setAbout(slot);
    setCountAfter(last - 1);
    if (slot < last) {
        setMove(Move::Up, slot, last);
        Row closed = t.row(slot);
        for (int f = Field::Title; f <= Field::Waiting; ++f)
            closed[f] = t.at(f, slot + 1);
        keep(t, slot, std::move(closed));
    }
    // The freed slot keeps a stale copy of the last record; readers skip it.
    Row freed = t.row(last);
    freed[Field::Id] = Cell(0);
    keep(t, last, std::move(freed));
}

ImportStep::ImportStep(const RecordTable& t, const RecordTable& after, Mode mode, QString name)
    : TableStep(t, std::move(name))
{
    setCountAfter(after.RecCount);
    // An append leaves the records already there alone.
    const int from = mode == Mode::Append ? t.RecCount + 1 : 0;
    const int to = mode == Mode::Append ? after.RecCount : RecordTable::Slots - 1;
    bool first = true;
    int rewritten = 0;
    for (int slot = from; slot <= to; ++slot) {
        Row now = after.row(slot);
        if (now == t.row(slot))
            continue;
        if (first)
            setAbout(slot);
        first = false;
        keep(t, slot, std::move(now));
        // Slots past both counts hold stale copies, no records.
        if (slot >= 1 && slot <= std::min(t.RecCount, after.RecCount))
            ++rewritten;
    }
    setRewritten(rewritten);
    fit();
}

bool TableHistory::push(RecordTable& t, std::unique_ptr<TableStep> step)
{
    if (!step || step->changesNothing())
        return false;
    step->apply(t, true);

    if (m_saved > std::ptrdiff_t(m_done))
        m_saved = NoMark; // the saved table was among the steps to redo
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();

    m_bytes = 0;
    for (const auto& kept : m_steps)
        m_bytes += kept->bytes();
    while (m_steps.size() > size_t(MaxSteps) || (m_bytes > m_byteLimit && m_steps.size() > 1)) {
        m_bytes -= m_steps.front()->bytes();
        m_steps.pop_front();
        --m_done;
        if (m_saved != NoMark)
            m_saved = m_saved == 0 ? NoMark : m_saved - 1;
    }
    return true;
}

QString TableHistory::undoName() const
{
    return canUndo() ? m_steps[m_done - 1]->name() : QString();
}

QString TableHistory::redoName() const
{
    return canRedo() ? m_steps[m_done]->name() : QString();
}

const TableStep* TableHistory::undoStep() const
{
    return canUndo() ? m_steps[m_done - 1].get() : nullptr;
}

const TableStep* TableHistory::redoStep() const
{
    return canRedo() ? m_steps[m_done].get() : nullptr;
}

int TableHistory::undo(RecordTable& t)
{
    if (!canUndo())
        return 0;
    const TableStep& step = *m_steps[--m_done];
    step.apply(t, false);
    return step.about();
}

int TableHistory::redo(RecordTable& t)
{
    if (!canRedo())
        return 0;
    const TableStep& step = *m_steps[m_done++];
    step.apply(t, true);
    return step.about();
}

void TableHistory::clear()
{
    const bool wasUnsaved = unsaved();
    m_steps.clear();
    m_done = 0;
    m_bytes = 0;
    m_saved = wasUnsaved ? NoMark : 0;
}
