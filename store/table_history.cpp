#include "table_history.h"

#include "record_moves.h"
#include "state.h"

#include <algorithm>
#include <cstddef>

static_assert(std::tuple_size_v<TableHistory::Row> == State::Fields);

namespace {

TableHistory::Row RowAt(const State& s, int slot)
{
    TableHistory::Row row;
    for (int f = 0; f < State::Fields; ++f)
        row[f] = s.AnimeData[f][slot];
    return row;
}

void PutRow(State& s, int slot, const TableHistory::Row& row)
{
    for (int f = 0; f < State::Fields; ++f)
        s.AnimeData[f][slot] = row[f];
}

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < State::Slots;
}

} // namespace

void TableHistory::begin(const State& s, Move move, int first, int last,
                         std::initializer_list<int> rowSlots)
{
    Step step;
    step.move = move;
    step.first = first;
    step.last = last;
    step.about = first;
    step.countBefore = s.RecCount;
    for (int slot : rowSlots) {
        if (ValidSlot(slot) &&
            std::find(step.rowSlots.begin(), step.rowSlots.end(), slot) == step.rowSlots.end())
            step.rowSlots.push_back(slot);
    }
    for (int slot : step.rowSlots)
        step.before.push_back(RowAt(s, slot));
    m_pending = std::move(step);
    m_pendingWhole = false;
}

void TableHistory::beginWholeTable(const State& s)
{
    Step step;
    step.countBefore = s.RecCount;
    step.rowSlots.reserve(State::Slots);
    step.before.reserve(State::Slots);
    for (int slot = 0; slot < State::Slots; ++slot) {
        step.rowSlots.push_back(slot);
        step.before.push_back(RowAt(s, slot));
    }
    m_pending = std::move(step);
    m_pendingWhole = true;
}

bool TableHistory::commit(const State& s, const QString& what)
{
    if (!m_pending)
        return false;
    Step step = std::move(*m_pending);
    m_pending.reset();
    step.countAfter = s.RecCount;
    step.what = what;

    if (m_pendingWhole) {
        // Keep only the rows the change touched.
        std::vector<int> rowSlots;
        std::vector<Row> before;
        for (size_t i = 0; i < step.rowSlots.size(); ++i) {
            const int slot = step.rowSlots[i];
            Row now = RowAt(s, slot);
            if (now == step.before[i])
                continue;
            rowSlots.push_back(slot);
            before.push_back(std::move(step.before[i]));
            step.after.push_back(std::move(now));
        }
        step.rowSlots = std::move(rowSlots);
        step.before = std::move(before);
        step.first = step.last = step.about = step.rowSlots.empty() ? 0 : step.rowSlots.front();
    } else {
        for (int slot : step.rowSlots)
            step.after.push_back(RowAt(s, slot));
    }

    if (step.countBefore == step.countAfter && step.before == step.after)
        return false;

    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    step.rowSlots.shrink_to_fit();
    step.before.shrink_to_fit();
    step.after.shrink_to_fit();
    step.bytes = bytesOf(step);
    m_steps.push_back(std::move(step));
    m_done = m_steps.size();

    m_bytes = 0;
    for (const Step& kept : m_steps)
        m_bytes += kept.bytes;
    while (m_steps.size() > size_t(MaxSteps) || (m_bytes > m_byteLimit && m_steps.size() > 1)) {
        m_bytes -= m_steps.front().bytes;
        m_steps.pop_front();
        --m_done;
    }
    return true;
}

QString TableHistory::undoName() const
{
    return canUndo() ? m_steps[m_done - 1].what : QString();
}

QString TableHistory::redoName() const
{
    return canRedo() ? m_steps[m_done].what : QString();
}

int TableHistory::undo(State& s)
{
    if (!canUndo())
        return 0;
    m_pending.reset();
    const Step& step = m_steps[--m_done];
    apply(s, step, false);
    return step.about;
}

int TableHistory::redo(State& s)
{
    if (!canRedo())
        return 0;
    m_pending.reset();
    const Step& step = m_steps[m_done++];
    apply(s, step, true);
    return step.about;
}

void TableHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_pending.reset();
    m_bytes = 0;
}

void TableHistory::apply(State& s, const Step& step, bool forward) const
{
    // Forward repeats the move, backward moves the other way; the rows the
    // move cannot rebuild (the one it overwrote, the ones written) follow.
    const bool down = (step.move == Move::Down) == forward;
    if (step.move != Move::None) {
        if (down)
            MoveRecordsDown(s, step.first, step.last);
        else
            MoveRecordsUp(s, step.first, step.last);
    }
    const std::vector<Row>& rows = forward ? step.after : step.before;
    for (size_t i = 0; i < step.rowSlots.size(); ++i)
        PutRow(s, step.rowSlots[i], rows[i]);
    s.RecCount = forward ? step.countAfter : step.countBefore;
}

qint64 TableHistory::bytesOf(const Step& step)
{
    qint64 n = sizeof(Step) + qint64(step.rowSlots.capacity() * sizeof(int)) +
               qint64((step.before.capacity() + step.after.capacity()) * sizeof(Row)) +
               step.what.size() * qint64(sizeof(QChar));
    for (const std::vector<Row>* rows : {&step.before, &step.after}) {
        for (const Row& row : *rows) {
            for (const Cell& cell : row) {
                if (const QString* text = cell.textPtr())
                    n += text->size() * qint64(sizeof(QChar));
            }
        }
    }
    return n;
}
