/*
 * Runs long random sessions of simulated user actions on catalogues of several sizes and checks
 * every action against a model of the history. A seeded xorshift Rng drives User, which picks
 * commands, editor actions, undos and redos through the same calls the windows use. Between
 * actions it keeps only whether the editor is open. randomSessions keeps a list of table hashes
 * indexed by undo count, extends it when a command adds a step, and compares the table with it
 * after every other action. At the end the whole history is undone to the loaded bytes, then
 * redone to the session's end and beyond.
 */
#include "bench_data.h"
#include "editor.h"
#include "record_commands.h"
#include "undo.h"
#include "undo_support.h"

#include <QFile>
#include <QtTest/QTest>

using namespace UndoSupport;

namespace {

class Rng
{
public:
    // A zero seed is replaced by 1, since an xorshift state of zero stays zero forever.
    explicit Rng(quint32 seed) : m_x(seed ? seed : 1) {}
    int below(int n)
    {
        // Xorshift with shifts 13, 17 and 5; the result is reduced modulo n, so n must be
        // positive.
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return int(m_x % quint32(n));
    }
    // True about once in inN calls.
    bool chance(int inN) { return below(inN) == 0; }
    template <typename T, size_t N> const T& pick(const T (&a)[N]) { return a[below(int(N))]; }

private:
    quint32 m_x;
};

// A user at work: random commands through the same calls the windows make.
class User
{
public:
    User(State& s, quint32 seed) : m_s(s), m_rng(seed) {}

    enum class Did { Command, Undo, Redo };

    // One action, so at most one step.
    Did act()
    {
        ScriptedScreen screen;
        // While the editor is open from an add, every action goes through editorAction instead of
        // the main menu.
        if (m_editorOpen)
            return editorAction(screen);
        // Weights out of 24: view 1, rows 3, add 2, edit 3, delete 3, copy 1, paste 2, set waiting
        // 2, remove waiting 2, undo 3, redo 2.
        switch (m_rng.below(24)) {
        case 0:
            chooseView(screen, m_rng.below(10));
            return Did::Command;
        case 1:
        case 2:
        case 3:
            chooseRows();
            return Did::Command;
        case 4:
        case 5:
            AddRecord(m_s, screen);
            // The editor counts as open only if AddRecord logged Form2_Open.
            m_editorOpen = opened(screen);
            return Did::Command;
        case 6:
        case 7:
        case 8:
            edit(screen);
            return Did::Command;
        case 9:
        case 10:
        case 11:
            // An answer is scripted only when the current list slot holds a record; one time in
            // four it is No, giving a declined delete.
            if (m_s.holdsRecord(CurrentListSlot(m_s)))
                screen.answers = {m_rng.chance(4) ? Answer::No : Answer::Yes};
            DeleteRecord(m_s, screen);
            return Did::Command;
        case 12:
            CopyRecord(m_s);
            return Did::Command;
        case 13:
        case 14:
            // The menu offers "粘贴" only while something is copied.
            if (m_s.ClipData[0].number() == 1)
                PasteRecord(m_s, screen);
            return Did::Command;
        case 15:
        case 16:
            SetWaiting(m_s, screen);
            return Did::Command;
        case 17:
            RemoveWaiting(m_s, screen, WaitTarget::WaitList);
            return Did::Command;
        case 18:
            RemoveWaiting(m_s, screen, WaitTarget::MainList);
            return Did::Command;
        case 19:
        case 20:
        case 21:
            Undo(m_s, screen);
            // Reported as Undo even when nothing was left to undo; randomSessions allows for that.
            return Did::Undo;
        default:
            Redo(m_s, screen);
            return Did::Redo;
        }
    }

private:
    void chooseView(ScriptedScreen& screen, int mode)
    {
        // mode runs 0..9 and is cast straight to View; View::None also clears ListCount.
        m_s.ViewMode = View(mode);
        if (m_s.ViewMode == View::None)
            m_s.ListCount = 0;
        // Random find texts and disc numbers feed whichever search view was chosen before
        // RefreshList.
        static const QString texts[] = {"的", "。", "R", "晨", ""};
        m_s.FindMsgValue = m_rng.pick(texts);
        m_s.FindDiscValue = QString::number(m_rng.below(100));
        RefreshList(m_s, screen);
    }

    void chooseRows()
    {
        // Rows are 1-based; an empty list or wait list keeps its current row.
        if (m_s.ListCount > 0)
            m_s.ListRow = 1 + m_rng.below(m_s.ListCount);
        if (m_s.WaitCount > 0)
            m_s.WaitRow = 1 + m_rng.below(m_s.WaitCount);
    }

    void fill(EditorFields& f)
    {
        static const QString titles[] = {"晨光列车", "とある魔術の禁書目録",
                                         "Robot 12", "说\"引号\"的片名",
                                         "",         "很长很长很长很长很长很长的片名第二季"};
        static const QString synopses[] = {"", "第一行\r\n第二行", "少年在城市的天空下旅行"};
        f.data1 = m_rng.pick(titles);
        f.data4 = m_rng.chance(2) ? QStringLiteral("冒险") : QString();
        f.data7 = m_rng.pick(synopses);
        f.data8 = QStringLiteral("A-%1").arg(m_rng.below(50));
        f.discPosition = m_rng.below(100);
        // For each of the three choices, five chances in six press one of covers 0..4 and one in
        // six clears the selection.
        for (Choice g : {Choice::Place, Choice::Media, Choice::Rating}) {
            const int i = m_rng.below(6);
            if (i < 5)
                PressCover(f, g, i);
            else
                Selected(f, g).clear();
        }
    }

    static bool opened(const ScriptedScreen& screen)
    {
        // The editor opened only if the screen's last log entry is Form2_Open.
        return !screen.log.isEmpty() && screen.log.constLast() == QLatin1String("Form2_Open");
    }

    // The editor open to add: 下一记录, 编辑终了, Esc, or a search from the
    // statistics window, the one other window the user can reach meanwhile.
    Did editorAction(ScriptedScreen& screen)
    {
        EditorFields f;
        fill(f);
        // Out of 10: add next 4 (the editor stays open), save 3 and Esc 1 (both close it), and a
        // search view 2, picked from FindTitle and the three views after it.
        switch (m_rng.below(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            EditorAddNext(m_s, screen, f);
            break;
        case 4:
        case 5:
        case 6:
            EditorSave(m_s, screen, f);
            m_editorOpen = false;
            break;
        case 7:
            m_editorOpen = false;
            break;
        default:
            chooseView(screen, int(View::FindTitle) + m_rng.below(4));
            break;
        }
        return Did::Command;
    }

    void edit(ScriptedScreen& screen)
    {
        EditRecord(m_s, screen);
        if (!opened(screen))
            return;
        EditorFields f;
        // The fields start from the stored record, so a save of them unchanged alters nothing.
        DataLoad(m_s, f);
        // Now and then stored as it was: no step.
        if (!m_rng.chance(4)) {
            const EditorFields old = f;
            fill(f);
            // Half the time the synopsis is put back, so a save can change some fields and leave
            // others.
            if (m_rng.chance(2))
                f.data7 = old.data7;
        }
        EditorSave(m_s, screen, f);
    }

    State& m_s;
    Rng m_rng;
    bool m_editorOpen = false;
};

std::unique_ptr<State> TestCatalogue(const QString& which)
{
    if (which == QLatin1String("empty"))
        return Loaded("0\r\n");
    if (which == QLatin1String("sample")) {
        QFile f(QStringLiteral(MIRELDA_TESTDATA "/anime_two_records.ini"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no sample catalogue");
        return Loaded(f.readAll());
    }
    if (which == QLatin1String("60, spare marks")) {
        // Field 10 is 0 after a load; marks show that it stays with its slot.
        auto s = Loaded(BenchData::fullCatalogueBytes(60));
        // Slots 1..80 are marked 1001..1080, twenty of them beyond the 60 loaded records.
        for (int slot = 1; slot <= 80; ++slot)
            s->at(Field::Spare, slot) = Cell(1000 + slot);
        return s;
    }
    // Any other name is read as a record count.
    return Loaded(BenchData::fullCatalogueBytes(which.toInt()));
}

} // namespace

// Random sessions of a user at work, each command checked against a model of
// the history, undone to the loaded catalogue and redone to the end.
class TestUndoSessions : public QObject
{
    Q_OBJECT

private slots:
    void randomSessions_data();
    void randomSessions();
};

// After every command the table is what the history says it should be: a
// command that changed it recorded exactly one step, one that did not changed
// nothing; each undo and redo gives back the table as it was, to the cell.
void TestUndoSessions::randomSessions_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("actions");

    QTest::newRow("empty") << "empty" << 11u << 300;
    QTest::newRow("sample file") << "sample" << 12u << 300;
    QTest::newRow("60 records, field 10 marked") << "60, spare marks" << 13u << 400;
    QTest::newRow("60 records, other seed") << "60, spare marks" << 14u << 400;
    QTest::newRow("4999 records") << "4999" << 15u << 150;
    QTest::newRow("5000 records") << "5000" << 16u << 150;
}

void TestUndoSessions::randomSessions()
{
    QFETCH(QString, catalogue);
    QFETCH(quint32, seed);
    QFETCH(int, actions);

    auto s = TestCatalogue(catalogue);
    const QByteArray loaded = Saved(*s);
    // model[i]: the table after i steps.
    QList<quint64> model = {TableHash(*s)};
    User user(*s, seed);
    QString why;
    int steps = 0;
    int undos = 0;
    for (int i = 0; i < actions; ++i) {
        // The undo and redo counts from before the action are what each outcome is checked
        // against.
        const int done = s->History.undoCount();
        const int redos = s->History.redoCount();
        const User::Did did = user.act();
        const QString where = QStringLiteral("action %1").arg(i);
        QVERIFY2(IdsHold(*s, &why), qPrintable(where + QStringLiteral(": ") + why));
        QVERIFY(s->RecCount <= State::MaxRecords);
        const int now = s->History.undoCount();
        if (did == User::Did::Undo) {
            // An undo with nothing to undo leaves the count at 0; undos counts only the ones that
            // did something.
            QCOMPARE(now, std::max(done - 1, 0));
            undos += done > 0;
        } else if (did == User::Did::Redo) {
            // A redo raises the count by one only if something was there to redo.
            QCOMPARE(now, done + (redos > 0 ? 1 : 0));
        } else if (now == done + 1) {
            ++steps;
            QVERIFY2(!s->History.canRedo(), qPrintable(where)); // a new step drops them
            // The new step replaces any undone ones: with model entries 0..4 and done = 2, the
            // list is cut to 0..2 and the new table becomes entry 3. The continue skips the hash
            // check, which would compare the table with itself.
            model.resize(done + 1);
            model.append(TableHash(*s));
            continue;
        } else {
            // A command that recorded no step must leave both counts as they were; the hash check
            // below then proves the table unchanged.
            QCOMPARE(now, done);
            QCOMPARE(s->History.redoCount(), redos);
        }
        // After an undo, a redo or a no-step command, the table must match the model entry for the
        // current undo count.
        QVERIFY2(TableHash(*s) == model.at(now),
                 qPrintable(where + QStringLiteral(": table differs from step %1").arg(now)));
    }
    // Enough happened for the run to mean something.
    QVERIFY(steps > actions / 10);
    QVERIFY(undos > 0);

    const QByteArray afterSession = Saved(*s);
    const int doneAtEnd = s->History.undoCount();
    ScriptedScreen screen;
    // Undoing all the way back checks each intermediate table and must end on the loaded bytes.
    while (s->History.canUndo()) {
        Undo(*s, screen);
        QVERIFY(TableHash(*s) == model.at(s->History.undoCount()));
    }
    QCOMPARE(Saved(*s), loaded);
    QVERIFY2(IdsHold(*s, &why), qPrintable(why));

    // Redoing as many steps as were done at the end restores the session's final bytes. The redos
    // left over from undos late in the session then lead to the model's last table.
    for (int i = 0; i < doneAtEnd; ++i)
        Redo(*s, screen);
    QCOMPARE(Saved(*s), afterSession);
    while (s->History.canRedo())
        Redo(*s, screen);
    QVERIFY(TableHash(*s) == model.constLast());
}

QTEST_GUILESS_MAIN(TestUndoSessions)
#include "tst_undo_sessions.moc"
