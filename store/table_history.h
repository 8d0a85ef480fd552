#pragma once

#include "cell.h"

#include <QString>

#include <array>
#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

struct State;

// The steps that changed the record table, so that each can be taken back and
// done again. A step keeps what it changed, not a copy of the table: how the
// records moved (they move back), and the rows written, before and after.
class TableHistory
{
public:
    using Row = std::array<Cell, 11>; // fields 0 to 10 of one slot

    // How the records after a slot moved: not at all; one slot down to make
    // room at `first` (MoveRecordsDown); one slot up to close the gap at
    // `first` (MoveRecordsUp). `last` is the highest slot of the move.
    enum class Move { None, Down, Up };

    // The history keeps this many steps; older ones go.
    static constexpr int MaxSteps = 1000;
    // Old steps also go while the history holds more than this (as bytes()
    // counts), though never the newest; only whole-table steps come near it.
    // What a desktop program may keep beside its catalogue.
    static constexpr qint64 DefaultByteLimit = qint64(64) << 20;
    void setByteLimit(qint64 bytes) { m_byteLimit = bytes; }

    // Starts a step: the rows of `rowSlots` as they are now, before the change
    // (and the move). Replaces a step begun and never committed.
    void begin(const State& s, Move move, int first, int last, std::initializer_list<int> rowSlots);
    // Starts a step whose rows are not known beforehand: every row is kept
    // now and compared at the commit.
    void beginWholeTable(const State& s);
    // Ends the step begun last, named `what` ("删除《晨光列车》"), once the
    // table has changed. A step that changed nothing is not kept; one that did
    // drops the steps that could have been redone. True when it was kept.
    bool commit(const State& s, const QString& what);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    // Steps that can be taken back / done again.
    int undoCount() const { return int(m_done); }
    int redoCount() const { return int(m_steps.size() - m_done); }
    // What the next undo / redo would do; empty when there is none.
    QString undoName() const;
    QString redoName() const;

    // Takes the last step back / does the next one again, leaving the table
    // exactly as it was. Returns the slot of the record the step was about,
    // 0 when there was no step.
    int undo(State& s);
    int redo(State& s);

    void clear();
    // What the kept steps hold: their rows, slot lists and names, and every
    // text in their rows counted in full (texts shared with the table or with
    // each other are counted each time, so this is an upper bound).
    qint64 bytes() const { return m_bytes; }

private:
    struct Step
    {
        Move move = Move::None;
        int first = 0;
        int last = 0;
        int countBefore = 0;
        int countAfter = 0;
        int about = 0; // the slot whose record the step changed
        std::vector<int> rowSlots;
        std::vector<Row> before;
        std::vector<Row> after;
        QString what;
        qint64 bytes = 0;
    };

    void apply(State& s, const Step& step, bool forward) const;
    static qint64 bytesOf(const Step& step);

    std::deque<Step> m_steps;
    size_t m_done = 0;
    std::optional<Step> m_pending;
    bool m_pendingWhole = false;
    qint64 m_bytes = 0;
    qint64 m_byteLimit = DefaultByteLimit;
};
