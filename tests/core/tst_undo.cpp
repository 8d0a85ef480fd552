#include "bench_data.h"
#include "catalogue_codec.h"
#include "csv_import.h"
#include "editor.h"
#include "find_window.h"
#include "lists.h"
#include "record_commands.h"
#include "scripted_screen.h"
#include "tst_views_fixture.h"
#include "undo.h"

#include <QFile>
#include <QtTest/QTest>

#include <bit>

Q_DECLARE_METATYPE(ImportMode)

namespace {

const QDate SaveDate(2003, 12, 24);

// Every cell of every slot and the count: undo must give back exactly this,
// stale copies in free slots and field 10 included.
quint64 TableHash(const State& s)
{
    quint64 h = 1469598103934665603ull ^ quint64(s.RecCount);
    auto mix = [&h](quint64 x) { h = (h ^ x) * 1099511628211ull; };
    for (const State::Column& column : s.AnimeData) {
        for (const Cell& c : column) {
            mix(quint64(c.kind()));
            if (const QString* t = c.textPtr())
                mix(qHash(*t, 7) ^ quint64(t->size()) << 40);
            else if (c.isNumber())
                mix(std::bit_cast<quint64>(c.number()));
        }
    }
    return h;
}

QByteArray Saved(const State& s)
{
    return Catalogue::serialiseCatalogue(s, SaveDate);
}

// Records fill slots 1..RecCount, ids equal slots, nothing above.
bool IdsHold(const State& s, QString* why)
{
    for (int slot = 1; slot < State::Slots; ++slot) {
        const double id = s.at(Field::Id, slot).number();
        if (id != (slot <= s.RecCount ? slot : 0)) {
            *why = QStringLiteral("slot %1 has id %2 with %3 records")
                       .arg(slot)
                       .arg(id)
                       .arg(s.RecCount);
            return false;
        }
    }
    return true;
}

std::unique_ptr<State> Loaded(const QByteArray& bytes)
{
    auto s = State::create();
    if (Catalogue::parseCatalogue(bytes, *s).result == Catalogue::ParseResult::Damaged)
        qFatal("test catalogue does not load");
    return s;
}

// n short records, all of them in the all-records view, row `row` current.
std::unique_ptr<State> Listed(int n, int row = 1)
{
    auto s = LoadedState();
    for (int k = 1; k <= n; ++k) {
        PutRecord(*s, k,
                  {.title = QStringLiteral("片%1").arg(k),
                   .rating = "★",
                   .location = k % 3 == 0 ? "C" : "A-1"});
    }
    s->RecCount = n;
    s->ViewMode = View::All;
    ScriptedScreen quiet;
    RefreshList(*s, quiet);
    s->ListRow = row;
    RefreshList(*s, quiet);
    return s;
}

class Rng
{
public:
    explicit Rng(quint32 seed) : m_x(seed ? seed : 1) {}
    int below(int n)
    {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 17;
        m_x ^= m_x << 5;
        return int(m_x % quint32(n));
    }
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
        if (m_editorOpen)
            return editorAction(screen);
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
            return Did::Undo;
        default:
            Redo(m_s, screen);
            return Did::Redo;
        }
    }

private:
    void chooseView(ScriptedScreen& screen, int mode)
    {
        m_s.ViewMode = View(mode);
        if (m_s.ViewMode == View::None)
            m_s.ListCount = 0;
        static const QString texts[] = {"的", "。", "R", "晨", ""};
        m_s.FindMsgValue = m_rng.pick(texts);
        m_s.FindDiscValue = QString::number(m_rng.below(100));
        RefreshList(m_s, screen);
    }

    void chooseRows()
    {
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
        return !screen.log.isEmpty() && screen.log.constLast() == QLatin1String("Form2_Open");
    }

    // The editor open to add: 下一记录, 编辑终了, Esc, or a search from the
    // statistics window, the one other window the user can reach meanwhile.
    Did editorAction(ScriptedScreen& screen)
    {
        EditorFields f;
        fill(f);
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
        DataLoad(m_s, f);
        // Now and then stored as it was: no step.
        if (!m_rng.chance(4)) {
            const EditorFields old = f;
            fill(f);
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
        for (int slot = 1; slot <= 80; ++slot)
            s->at(Field::Spare, slot) = Cell(1000 + slot);
        return s;
    }
    return Loaded(BenchData::fullCatalogueBytes(which.toInt()));
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void randomSessions_data();
    void randomSessions();
    void refusedOrUnchangedIsNoStep_data();
    void refusedOrUnchangedIsNoStep();
    void deleteAtTheLimitComesBack_data();
    void deleteAtTheLimitComesBack();
    void undoShowsTheRecordInTheView();
    void undoRefreshesAnOpenStatisticsWindow();
    void stepNames_data();
    void stepNames();
    void keepsTheLastThousandSteps();
    void bigStepsGiveWayToNewerOnes_data();
    void bigStepsGiveWayToNewerOnes();
    void importIsOneStep_data();
    void importIsOneStep();
};

// After every command the table is what the history says it should be: a
// command that changed it recorded exactly one step, one that did not changed
// nothing; each undo and redo gives back the table as it was, to the cell.
void TestUndo::randomSessions_data()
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

void TestUndo::randomSessions()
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
        const int done = s->History.undoCount();
        const int redos = s->History.redoCount();
        const User::Did did = user.act();
        const QString where = QStringLiteral("action %1").arg(i);
        QVERIFY2(IdsHold(*s, &why), qPrintable(where + QStringLiteral(": ") + why));
        QVERIFY(s->RecCount <= State::MaxRecords);
        const int now = s->History.undoCount();
        if (did == User::Did::Undo) {
            QCOMPARE(now, std::max(done - 1, 0));
            undos += done > 0;
        } else if (did == User::Did::Redo) {
            QCOMPARE(now, done + (redos > 0 ? 1 : 0));
        } else if (now == done + 1) {
            ++steps;
            QVERIFY2(!s->History.canRedo(), qPrintable(where)); // a new step drops them
            model.resize(done + 1);
            model.append(TableHash(*s));
            continue;
        } else {
            QCOMPARE(now, done);
            QCOMPARE(s->History.redoCount(), redos);
        }
        QVERIFY2(TableHash(*s) == model.at(now),
                 qPrintable(where + QStringLiteral(": table differs from step %1").arg(now)));
    }
    // Enough happened for the run to mean something.
    QVERIFY(steps > actions / 10);
    QVERIFY(undos > 0);

    const QByteArray afterSession = Saved(*s);
    const int doneAtEnd = s->History.undoCount();
    ScriptedScreen screen;
    while (s->History.canUndo()) {
        Undo(*s, screen);
        QVERIFY(TableHash(*s) == model.at(s->History.undoCount()));
    }
    QCOMPARE(Saved(*s), loaded);
    QVERIFY2(IdsHold(*s, &why), qPrintable(why));

    for (int i = 0; i < doneAtEnd; ++i)
        Redo(*s, screen);
    QCOMPARE(Saved(*s), afterSession);
    while (s->History.canRedo())
        Redo(*s, screen);
    QVERIFY(TableHash(*s) == model.constLast());
}

void TestUndo::refusedOrUnchangedIsNoStep_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("command");

    QTest::newRow("paste at 5000") << 5000 << "paste";
    QTest::newRow("add at 5000") << 5000 << "add";
    QTest::newRow("next record at 4999") << 4999 << "next";
    QTest::newRow("paste at 4999 is a step") << 4999 << "paste";
    QTest::newRow("delete answered No") << 20 << "delete no";
    QTest::newRow("edit stored unchanged") << 20 << "edit unchanged";
    QTest::newRow("waiting set on a waiting record") << 20 << "set waiting";
    QTest::newRow("editor left with Esc") << 20 << "add, Esc";
    QTest::newRow("copy") << 20 << "copy";
}

// Refused or unchanged: no step, and the step that could be redone stays.
void TestUndo::refusedOrUnchangedIsNoStep()
{
    QFETCH(int, records);
    QFETCH(QString, command);

    auto s = Listed(records, 2);
    s->at(Field::Waiting, 2) = Cell(1);
    ScriptedScreen screen;
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    Undo(*s, screen); // back to the count under test, with a step to redo
    QCOMPARE(s->RecCount, records);
    QVERIFY(s->History.canRedo());
    CopyRecord(*s);
    const quint64 before = TableHash(*s);

    if (command == QLatin1String("paste")) {
        PasteRecord(*s, screen);
    } else if (command == QLatin1String("add")) {
        AddRecord(*s, screen);
    } else if (command == QLatin1String("next")) {
        AddRecord(*s, screen);
        EditorFields f;
        f.data1 = QStringLiteral("新片");
        QVERIFY(!EditorAddNext(*s, screen, f));
    } else if (command == QLatin1String("delete no")) {
        screen.answers = {Answer::No};
        DeleteRecord(*s, screen);
    } else if (command == QLatin1String("edit unchanged")) {
        EditRecord(*s, screen);
        EditorFields f;
        DataLoad(*s, f);
        EditorSave(*s, screen, f);
    } else if (command == QLatin1String("set waiting")) {
        SetWaiting(*s, screen);
    } else if (command == QLatin1String("add, Esc")) {
        AddRecord(*s, screen); // the editor opens; Esc stores nothing
    } else {
        CopyRecord(*s);
    }

    const bool isStep = records < State::MaxRecords && command == QLatin1String("paste");
    QCOMPARE(s->History.canUndo(), isStep);
    QCOMPARE(s->History.canRedo(), !isStep);
    QCOMPARE(TableHash(*s) == before, !isStep);
    if (isStep)
        QCOMPARE(s->RecCount, State::MaxRecords);
}

void TestUndo::deleteAtTheLimitComesBack_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 1;
    QTest::newRow("middle") << 2500;
    QTest::newRow("last") << 5000;
}

void TestUndo::deleteAtTheLimitComesBack()
{
    QFETCH(int, row);
    static const QByteArray full = BenchData::fullCatalogueBytes();
    auto s = Loaded(full);
    const QByteArray loaded = Saved(*s);
    const quint64 table = TableHash(*s);
    s->ViewMode = View::All;
    s->ListRow = row;
    ScriptedScreen screen;
    RefreshList(*s, screen);
    const QString title = s->at(Field::Title, row).text();
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    QCOMPARE(s->RecCount, State::MaxRecords - 1);
    const QByteArray deleted = Saved(*s);

    Undo(*s, screen);
    QCOMPARE(s->RecCount, State::MaxRecords);
    QCOMPARE(s->at(Field::Title, row).text(), title);
    QCOMPARE(s->ListRow, row);
    QCOMPARE(Saved(*s), loaded);
    QVERIFY(TableHash(*s) == table);

    Redo(*s, screen);
    QCOMPARE(Saved(*s), deleted);
    QVERIFY(!s->holdsRecord(State::MaxRecords));
}

// The view stays and is rebuilt; the record the step was about becomes the
// current row and the panel shows it; every undo and redo is a change.
void TestUndo::undoShowsTheRecordInTheView()
{
    auto s = Listed(12);
    s->ViewMode = View::C; // slots 3, 6, 9, 12
    ScriptedScreen screen;
    s->ListRow = 2;
    RefreshList(*s, screen);
    QCOMPARE(CurrentListSlot(*s), 6);
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    QCOMPARE(Listed(*s), QList<int>({3, 8, 11}));
    s->ListRow = 3;

    quint64 changes = s->Changes;
    ScriptedScreen undo;
    Undo(*s, undo);
    QCOMPARE(s->ViewMode, View::C);
    QCOMPARE(Listed(*s), QList<int>({3, 6, 9, 12}));
    QCOMPARE(s->ListRow, 2);
    QVERIFY(undo.log.contains(QStringLiteral("mainRow:1")));
    QCOMPARE(undo.details[int(DetailLabel::Data1)], QStringLiteral("《片6》"));
    QCOMPARE(s->FocusList, ActiveList::Main);
    QVERIFY(s->Changes > changes);

    // Taken out of the waiting list; undo puts it back as that list's current row.
    s->at(Field::Waiting, 3) = Cell(1);
    s->at(Field::Waiting, 9) = Cell(1);
    RefreshList(*s, screen);
    s->WaitRow = 2;
    RemoveWaiting(*s, screen, WaitTarget::WaitList);
    QCOMPARE(Waiting(*s), QList<int>({3}));
    changes = s->Changes;
    Undo(*s, undo);
    QCOMPARE(Waiting(*s), QList<int>({3, 9}));
    QCOMPARE(s->WaitRow, 2);
    QCOMPARE(CurrentListSlot(*s), 9);
    QVERIFY(s->Changes > changes);

    // Redo deletes it again, whichever row is current meanwhile.
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    QCOMPARE(Listed(*s), QList<int>({3, 6, 11}));
    Undo(*s, undo);
    s->ListRow = 1;
    changes = s->Changes;
    Redo(*s, undo);
    QCOMPARE(Listed(*s), QList<int>({3, 6, 11}));
    QVERIFY(s->Changes > changes);
}

void TestUndo::undoRefreshesAnOpenStatisticsWindow()
{
    auto s = Listed(6);
    ScriptedScreen screen;
    Form3_Open(*s, screen);
    const QString total = screen.stats[1];
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    screen.stats[1].clear();
    Undo(*s, screen);
    QCOMPARE(screen.stats[1], total);

    Form3_Close(*s, screen);
    screen.stats[1].clear();
    Redo(*s, screen);
    QVERIFY(screen.stats[1].isEmpty()); // closed: nothing to show
}

void TestUndo::stepNames_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("undo");

    QTest::newRow("delete") << "delete"
                            << "晨光列车"
                            << "撤销删除《晨光列车》";
    QTest::newRow("long title shortened") << "delete"
                                          << "很长很长很长很长很长很长的片名第二季"
                                          << "撤销删除《很长很长很长很长很长很…》";
    QTest::newRow("twelve characters kept whole") << "delete"
                                                  << "一二三四五六七八九十甲乙"
                                                  << "撤销删除《一二三四五六七八九十甲乙》";
    QTest::newRow("no half of a character")
        << "delete" << QString("一二三四五六七八九十") + QString::fromUcs4(U"𠀀", 1) + "甲乙"
        << "撤销删除《一二三四五六七八九十…》";
    QTest::newRow("empty title") << "delete"
                                 << ""
                                 << "撤销删除《》";
    QTest::newRow("paste") << "paste"
                           << "晨光列车"
                           << "撤销粘贴《晨光列车》";
    QTest::newRow("add") << "add"
                         << "晨光列车"
                         << "撤销添加《晨光列车》";
    QTest::newRow("edit, by the new title") << "edit"
                                            << "晨光列车"
                                            << "撤销编辑《晨光列车》";
    QTest::newRow("into the waiting area") << "set waiting"
                                           << "晨光列车"
                                           << "撤销放入等待区《晨光列车》";
    QTest::newRow("out of the waiting area") << "remove waiting"
                                             << "晨光列车"
                                             << "撤销移出等待区《晨光列车》";
}

void TestUndo::stepNames()
{
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, undo);

    auto s = Listed(3, 2);
    s->at(Field::Title, 2) = Cell(command == QLatin1String("add") ? QStringLiteral("旧") : title);
    s->at(Field::Waiting, 2) = Cell(command == QLatin1String("remove waiting") ? 1 : 0);
    QCOMPARE(Text::UndoItem(*s), QStringLiteral("撤销"));
    QCOMPARE(Text::RedoItem(*s), QStringLiteral("重做"));
    ScriptedScreen screen;
    if (command == QLatin1String("delete")) {
        screen.answers = {Answer::Yes};
        DeleteRecord(*s, screen);
    } else if (command == QLatin1String("paste")) {
        CopyRecord(*s);
        PasteRecord(*s, screen);
    } else if (command == QLatin1String("add") || command == QLatin1String("edit")) {
        if (command == QLatin1String("add"))
            AddRecord(*s, screen);
        else
            EditRecord(*s, screen);
        EditorFields f;
        f.data1 = title;
        EditorSave(*s, screen, f);
    } else if (command == QLatin1String("set waiting")) {
        SetWaiting(*s, screen);
    } else {
        RemoveWaiting(*s, screen, WaitTarget::MainList);
    }
    QCOMPARE(Text::UndoItem(*s), undo);
    Undo(*s, screen);
    QCOMPARE(Text::UndoItem(*s), QStringLiteral("撤销"));
    QCOMPARE(Text::RedoItem(*s), QStringLiteral("重做") + undo.mid(2));
}

void TestUndo::keepsTheLastThousandSteps()
{
    auto s = Listed(3, 1);
    ScriptedScreen screen;
    const int steps = TableHistory::MaxSteps + 5;
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 0)
            SetWaiting(*s, screen);
        else
            RemoveWaiting(*s, screen, WaitTarget::MainList);
    }
    QCOMPARE(s->History.undoCount(), TableHistory::MaxSteps);
    QCOMPARE(s->at(Field::Waiting, 1), Cell(1));
    while (s->History.canUndo())
        Undo(*s, screen);
    // Back to where the fifth step left it, not to the start.
    QCOMPARE(s->at(Field::Waiting, 1), Cell(1));
    QCOMPARE(s->History.redoCount(), TableHistory::MaxSteps);
}

void TestUndo::bigStepsGiveWayToNewerOnes_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("kept");
    // Each edit keeps two synopses of 10 000 characters, 40 000 bytes.
    QTest::newRow("room for two") << qint64(100000) << 2;
    QTest::newRow("room for none: the newest stays") << qint64(1000) << 1;
}

void TestUndo::bigStepsGiveWayToNewerOnes()
{
    QFETCH(qint64, limit);
    QFETCH(int, kept);
    auto s = Listed(3, 1);
    s->History.setByteLimit(limit);
    ScriptedScreen screen;
    for (int i = 1; i <= 5; ++i) {
        EditRecord(*s, screen);
        EditorFields f;
        DataLoad(*s, f);
        f.data7 = QString(10000, QChar(u'0' + i));
        EditorSave(*s, screen, f);
    }
    QCOMPARE(s->History.undoCount(), kept);
    while (s->History.canUndo())
        Undo(*s, screen);
    QCOMPARE(s->at(Field::Synopsis, 1).text(), QString(10000, QChar(u'0' + 5 - kept)));
}

void TestUndo::importIsOneStep_data()
{
    QTest::addColumn<ImportMode>("mode");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("imports");
    QTest::addColumn<qint64>("mostBytes");

    const QByteArray three = "片名,位置,等待\r\n晨光列车,B,1\r\n甲,,0\r\n乙,C,0\r\n";
    // Three rows and their texts, before and after: nothing like a table.
    QTest::newRow("append") << ImportMode::Append << three << true << qint64(4000);
    QTest::newRow("replace") << ImportMode::Replace << three << true << qint64(-1);
    QTest::newRow("refused: a bad value")
        << ImportMode::Append << QByteArray("片名,碟数\r\n甲,100\r\n") << false << qint64(0);
}

void TestUndo::importIsOneStep()
{
    QFETCH(ImportMode, mode);
    QFETCH(QByteArray, csv);
    QFETCH(bool, imports);
    QFETCH(qint64, mostBytes);

    auto s = Loaded(BenchData::fullCatalogueBytes(300));
    const QByteArray loaded = Saved(*s);
    const quint64 table = TableHash(*s);
    QList<Csv::Row> rows;
    Csv::ParseError error;
    QVERIFY(Csv::parse(csv, Csv::Encoding::Utf8, &rows, &error));

    BeginWholeTableStep(*s);
    ImportError why;
    QCOMPARE(ImportCsvRows(*s, rows, mode, &why), imports);
    CommitWholeTableStep(*s, QStringLiteral("新片.csv"));
    QCOMPARE(s->History.undoCount(), imports ? 1 : 0);
    if (!imports)
        return;
    QCOMPARE(Text::UndoItem(*s), QStringLiteral("撤销导入《新片.csv》"));
    if (mostBytes >= 0)
        QVERIFY2(s->History.bytes() <= mostBytes, qPrintable(QString::number(s->History.bytes())));
    const QByteArray imported = Saved(*s);
    const quint64 importedTable = TableHash(*s);

    ScriptedScreen screen;
    Undo(*s, screen);
    QCOMPARE(Saved(*s), loaded);
    QVERIFY(TableHash(*s) == table);
    Redo(*s, screen);
    QCOMPARE(Saved(*s), imported);
    QVERIFY(TableHash(*s) == importedTable);
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
