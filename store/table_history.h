#pragma once

#include "record_table.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

// One change to the record table. It keeps what it changes, not a copy of the
// table: how the records move (they move back) and the rows written, before
// and after. The one apply does the change the first time, takes it back and
// does it again. Each kind of change is a class below that works out, from
// the table as it is, what the change will be.
class TableStep
{
public:
    using Row = RecordTable::Row;
    virtual ~TableStep() = default;

    // Forward does the change, backward takes it back, each leaving the table
    // exactly as it was after or before it.
    void apply(RecordTable& t, bool forward) const;
    // Doing it would leave the table as it is.
    bool changesNothing() const;
    const QString& name() const { return m_name; }
    // The slot of the record the step is about.
    int about() const { return m_about; }
    // Its rows, slot list and name, every text in its rows counted in full
    // (texts shared with the table are counted too: an upper bound).
    qint64 bytes() const;

    // The records doing it (forward) or taking it back adds, removes and
    // writes over. A record that only moves to another slot is none of them.
    struct Records
    {
        int added = 0;
        int removed = 0;
        int rewritten = 0;
        int changed() const { return added + removed + rewritten; }
    };
    Records records(bool forward) const;

protected:
    explicit TableStep(const RecordTable& t, QString name);

    // How the records after a slot move: not at all; one slot down to make
    // room at `first` (MoveRecordsDown); one slot up to close the gap at
    // `first` (MoveRecordsUp). `last` is the highest slot of the move.
    enum class Move { None, Down, Up };
    void setMove(Move move, int first, int last);
    // Slot `slot` as it is now, and as the change leaves it.
    void keep(const RecordTable& t, int slot, Row after);
    void setCountAfter(int count) { m_countAfter = count; }
    void setAbout(int slot) { m_about = slot; }
    // Records the step writes over in place, counted by the kind of step.
    void setRewritten(int records) { m_rewritten = records; }
    // Frees what the kept rows reserved beyond their number.
    void fit();

private:
    Move m_move = Move::None;
    int m_first = 0;
    int m_last = 0;
    int m_countBefore = 0;
    int m_countAfter = 0;
    int m_about = 0;
    int m_rewritten = 0;
    std::vector<int> m_slots;
    std::vector<Row> m_before;
    std::vector<Row> m_after;
    QString m_name;
};

// A new record at slot `at`, its fields as `record` gives them (the id too):
// the records from `at` on move one slot down, unless `at` is the slot after
// the last. The caller checks the record limit.
class InsertStep : public TableStep
{
public:
    InsertStep(const RecordTable& t, int at, const Row& record, QString name);
};

// The record at `slot` written over: an edit, the waiting flag set or cleared.
class RewriteStep : public TableStep
{
public:
    RewriteStep(const RecordTable& t, int slot, const Row& record, QString name);
};

// The record at `slot` goes; the ones after it move one slot up and the last
// slot keeps a stale copy, its id 0.
class DeleteStep : public TableStep
{
public:
    DeleteStep(const RecordTable& t, int slot, QString name);
};

// Many records at once: `t` becomes `after`. An append only adds records after
// the last; a replace may change any slot.
class ImportStep : public TableStep
{
public:
    enum class Mode { Append, Replace };
    ImportStep(const RecordTable& t, const RecordTable& after, Mode mode, QString name);
};

// The steps that changed the record table, so that each can be taken back and
// done again, and a mark where the table is what the catalogue file holds.
class TableHistory
{
public:
    // The history keeps this many steps; older ones go.
    static constexpr int MaxSteps = 1000;
    // Old steps also go while the history holds more than this (as bytes()
    // counts), though never the newest; only whole-table steps come near it.
    // What a desktop program may keep beside its catalogue.
    static constexpr qint64 DefaultByteLimit = qint64(64) << 20;
    void setByteLimit(qint64 bytes) { m_byteLimit = bytes; }

    // Does `step` and keeps it, dropping the steps that could have been
    // redone. A step that would change nothing is neither done nor kept.
    // True when it was kept.
    bool push(RecordTable& t, std::unique_ptr<TableStep> step);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // Steps that can be taken back / done again.
    int undoCount() const { return int(m_done); }
    int redoCount() const { return int(m_steps.size() - m_done); }
    // What the next undo / redo would do; empty when there is none.
    QString undoName() const;
    QString redoName() const;
    // The step the next undo takes back / the next redo does again; null
    // when there is none. It stays valid until the next push or clear().
    const TableStep* undoStep() const;
    const TableStep* redoStep() const;

    // Takes the last step back / does the next one again. Returns the slot of
    // the record the step was about, 0 when there was no step.
    int undo(RecordTable& t);
    int redo(RecordTable& t);

    // Forgets every step; the saved mark stays where the table is now.
    void clear();
    qint64 bytes() const { return m_bytes; }

    // The table as it is now is what the catalogue file holds (loaded or
    // saved).
    void markSaved() { m_saved = std::ptrdiff_t(m_done); }
    // No undo or redo leads back to what the file holds (changes recovered
    // from an earlier run).
    void loseSavedMark() { m_saved = NoMark; }
    // The table differs from the file: the user has something to save.
    bool unsaved() const { return m_saved != std::ptrdiff_t(m_done); }

private:
    static constexpr std::ptrdiff_t NoMark = -1;

    // A step does not change once kept: a copy of the history shares them.
    std::deque<std::shared_ptr<const TableStep>> m_steps;
    size_t m_done = 0;
    std::ptrdiff_t m_saved = 0;
    qint64 m_bytes = 0;
    qint64 m_byteLimit = DefaultByteLimit;
};
