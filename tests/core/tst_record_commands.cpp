/*
 * Runs the commands that make room for, add, edit, delete, copy and paste records, and that put
 * records into or take them out of the waiting list. They run against small States and a
 * ScriptedScreen that logs each call and answers boxes from its answers list. Five builds records
 * a, b, c and so on with a per-slot marker in the Spare field, Show rebuilds the lists and picks a
 * row, and Many builds large tables with nothing listed for the capacity tests. The checks cover
 * slot contents, ids, waiting flags, edit state, the boxes shown and which lists are rebuilt. The
 * last test checks that exactly the commands that change the table advance State::Changes.
 */
#include "lists.h"
#include "record_commands.h"
#include "scripted_screen.h"
#include "tst_views_fixture.h"

#include <QtTest/QTest>

// Lets WaitTarget serve as a data column type.
Q_DECLARE_METATYPE(WaitTarget)

namespace {

// Reads a slot's Title as text. Slots past RecCount are read as they stand, which is how tests see
// stale copies.
QString Title(const State& s, int slot)
{
    return s.at(Field::Title, slot).text();
}

// Titles of slots from through to, both ends included.
QStringList Titles(const State& s, int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << Title(s, k);
    return out;
}

// Ids of slots from through to, both ends included, as ints.
QList<int> Ids(const State& s, int from, int to)
{
    QList<int> out;
    for (int k = from; k <= to; ++k)
        out << int(s.at(Field::Id, k).number());
    return out;
}

// Spare cells of slots from through to. Five writes 10 × slot there, so these show whether a
// command moved a slot's Spare or left it in place.
QList<int> Spares(const State& s, int from, int to)
{
    QList<int> out;
    for (int k = from; k <= to; ++k)
        out << int(s.at(Field::Spare, k).number());
    return out;
}

// Titles a..e in slots 1..5 with field 10 marking each slot (10, 20, ...),
// all shown by the all-records view, first row current.
std::unique_ptr<State> Five(int count = 5)
{
    // Every record gets a rating and location B. Titles count up from 'a', so a count of 5 gives a
    // to e.
    QList<Rec> recs;
    for (int i = 0; i < count; ++i)
        recs.append({.title = QString(QChar(u'a' + i)), .rating = "★", .location = "B"});
    auto s = StateWith(recs);
    // Markers go into slots 1 to 6 even past count, so a slot a command fills later still shows
    // its own value, such as 50 in slot 5 after Five(4).
    for (int k = 1; k <= 6; ++k)
        s->at(Field::Spare, k) = Cell(10 * k);
    // SkinNo 1 is why removeWaiting expects the background SkinMain1A.
    s->SkinNo = 1;
    s->ViewMode = View::All;
    return s;
}

// Rebuilds the lists on a throwaway screen so the test's own screen log starts empty, then sets
// the current row by hand.
void Show(State& s, int listRow)
{
    ScriptedScreen quiet;
    RefreshList(s, quiet);
    s.ListRow = listRow;
}

// n records, ListRow 0 and no view: the main list is empty.
std::unique_ptr<State> Many(int n)
{
    auto s = LoadedState();
    // Ids run 1 to n and titles r1 to rn; no view is set, so ListRow stays 0.
    for (int k = 1; k <= n; ++k) {
        s->at(Field::Id, k) = Cell(k);
        s->at(Field::Title, k) = Cell(QStringLiteral("r%1").arg(k));
    }
    s->RecCount = n;
    return s;
}

// Notes the waiting flag of a slot at the moment a box is shown.
class WatchingScreen : public ScriptedScreen
{
public:
    // Must point at the State under test before any box is shown, because message reads through
    // it.
    const State* state = nullptr;
    int slot = 0;
    QList<int> flagsAtMessage;
    // Records the flag before passing the box on, so a test can tell whether the command asked
    // before or after changing the flag.
    Answer message(MsgIcon icon, MsgButtons buttons, const QString& text, const QString& title,
                   const QString& detail = QString()) override
    {
        flagsAtMessage << int(state->at(Field::Waiting, slot).number());
        return ScriptedScreen::message(icon, buttons, text, title, detail);
    }
};

} // namespace

class TestRecordCommands : public QObject
{
    Q_OBJECT

private slots:
    void makeRoom_data();
    void makeRoom();
    void addRecord_data();
    void addRecord();
    void addRecordRefusedWhenFull();
    void editRecord();
    void noCurrentRecordDoesNothing_data();
    void noCurrentRecordDoesNothing();
    void deleteRecord_data();
    void deleteRecord();
    void deleteAnsweredNo();
    void deleteQuestionWithEmptyTitle();
    void pasteInsertsBeforeCurrentRecord();
    void copyDeletePasteBringsTheRecordBack();
    void pasteAtTheLimit();
    void setWaiting_data();
    void setWaiting();
    void removeWaiting_data();
    void removeWaiting();
    void removeWaitingNothingToDo_data();
    void removeWaitingNothingToDo();
    void everyChangeIsCounted_data();
    void everyChangeIsCounted();
};

void TestRecordCommands::makeRoom_data()
{
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("editRec");
    QTest::addColumn<int>("newSlot");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("ids");

    // Slot 5 holds the loaded zeros until the caller writes it.
    QTest::newRow("append, no current row")
        << 0 << 2 << 5 << QStringList{"a", "b", "c", "d", "0"} << QList<int>{1, 2, 3, 4, 0};
    // Before slot 1, every record moves down one and slot 1 still holds "a" until the caller
    // writes it.
    QTest::newRow("before the first")
        << 1 << 1 << 1 << QStringList{"a", "a", "b", "c", "d"} << QList<int>{1, 2, 3, 4, 5};
    // The slot comes from EditRec, not ListRow: row 2 with EditRec 3 gives slot 3. Records from
    // there move down one, the slot keeps a copy of its old record, and ids are renumbered 1 to 5.
    QTest::newRow("before slot 3")
        << 2 << 3 << 3 << QStringList{"a", "b", "c", "c", "d"} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("before the last")
        << 4 << 4 << 4 << QStringList{"a", "b", "c", "d", "d"} << QList<int>{1, 2, 3, 4, 5};
}

void TestRecordCommands::makeRoom()
{
    QFETCH(int, listRow);
    QFETCH(int, editRec);
    QFETCH(int, newSlot);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, ids);

    // Four records leave one free slot, and record d is marked waiting to see whether the flag
    // follows it.
    auto s = Five(4);
    s->at(Field::Waiting, 4) = Cell(1);
    s->ListRow = listRow;
    s->EditRec = editRec;
    ScriptedScreen quiet;
    // The row callback does nothing, so the new slot keeps whatever MakeRoom leaves in it.
    MakeRoom(
        *s, quiet, [](RecordTable::Row&) {}, QString());

    QCOMPARE(s->RecCount, 5);
    QCOMPARE(s->EditRec, newSlot);
    QCOMPARE(Titles(*s, 1, 5), titles);
    QCOMPARE(Ids(*s, 1, 5), ids);
    // Field 10 belongs to the slot, the waiting flag to the record.
    QCOMPARE(Spares(*s, 1, 5), (QList<int>{10, 20, 30, 40, 50}));
    // Appending leaves d in slot 4. Inserting anywhere before it pushes d, with its waiting flag,
    // to slot 5.
    const int lastRecord = listRow == 0 ? 4 : 5;
    QCOMPARE(s->at(Field::Waiting, lastRecord).number(), 1.0);
}

void TestRecordCommands::addRecord_data()
{
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("editRec");

    // With no current row, EditRec becomes 0.
    QTest::newRow("empty main list") << 0 << 0 << 0;
    QTest::newRow("row 3 current") << 5 << 3 << 3;
    // Slots 2 and 4 are moved to location C below, so row 2 of that list is slot 4.
    QTest::newRow("location C list, row 2 current") << 3 << 2 << 4;
}

void TestRecordCommands::addRecord()
{
    QFETCH(int, viewMode);
    QFETCH(int, listRow);
    QFETCH(int, editRec);

    auto s = Five();
    s->at(Field::Location, 2) = Cell(QStringLiteral("C"));
    s->at(Field::Location, 4) = Cell(QStringLiteral("C"));
    s->ViewMode = View(viewMode);
    Show(*s, listRow);
    // Values that AddRecord must overwrite.
    s->EditFlag = 1;
    s->EditRec = 99;

    ScriptedScreen screen;
    AddRecord(*s, screen);
    // AddRecord only sets the caption and opens the editor; no record is written yet.
    QCOMPARE(screen.log, (QStringList{"caption:添加新动画", "Form2_Open"}));
    // AddRecord leaves EditFlag 0, where EditRecord sets it to 1.
    QCOMPARE(s->EditFlag, 0);
    QCOMPARE(s->EditRec, editRec);
    QCOMPARE(s->RecCount, 5); // the editor takes the slot when it stores
}

void TestRecordCommands::addRecordRefusedWhenFull()
{
    // 5000 records fill the table, so the add is refused with a single error box.
    auto s = Many(5000);
    s->EditFlag = 1;
    s->EditRec = 7;
    ScriptedScreen screen;
    AddRecord(*s, screen);

    QCOMPARE(screen.boxes.size(), 1);
    QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
    QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
    QCOMPARE(screen.boxes[0].text, QStringLiteral("当前碟库已满，无法再添加新记录。"));
    QCOMPARE(screen.boxes[0].title, QStringLiteral("碟库满"));
    QCOMPARE(screen.log, QStringList{"message:碟库满"});
    // A refused add leaves the edit state as it was.
    QCOMPARE(s->EditFlag, 1);
    QCOMPARE(s->EditRec, 7);
}

void TestRecordCommands::editRecord()
{
    auto s = Five();
    // Quotes in the title reach the caption unchanged.
    s->at(Field::Title, 3) = Cell(QStringLiteral("星之\"声\""));
    Show(*s, 3);
    ScriptedScreen screen;
    EditRecord(*s, screen);
    QCOMPARE(screen.log, (QStringList{"caption:编辑 -「星之\"声\"」", "Form2_Open"}));
    QCOMPARE(s->EditFlag, 1);
    QCOMPARE(s->EditRec, 3);
}

void TestRecordCommands::noCurrentRecordDoesNothing_data()
{
    // Selects which command the switch below runs.
    QTest::addColumn<int>("command");
    QTest::newRow("edit") << 0;
    QTest::newRow("delete") << 1;
    QTest::newRow("copy") << 2;
    QTest::newRow("set waiting") << 3;
}

void TestRecordCommands::noCurrentRecordDoesNothing()
{
    QFETCH(int, command);
    auto s = Five();
    s->ViewMode = View::None; // nothing listed, ListRow 0
    Show(*s, 0);
    s->EditFlag = 0;
    s->EditRec = 2;
    // A full copy of the State, to compare the table, clipboard and counts against afterwards.
    const auto before = State::create();
    *before = *s;

    ScriptedScreen screen;
    switch (command) {
    case 0:
        EditRecord(*s, screen);
        break;
    case 1:
        DeleteRecord(*s, screen);
        break;
    case 2:
        CopyRecord(*s);
        break;
    case 3:
        SetWaiting(*s, screen);
        break;
    }
    QVERIFY(screen.boxes.isEmpty());
    QVERIFY(!screen.log.contains("Form2_Open"));
    QVERIFY(s->AnimeData == before->AnimeData);
    QVERIFY(s->ClipData == before->ClipData);
    QCOMPARE(s->RecCount, before->RecCount);
    QCOMPARE(s->EditFlag, 0);
    QCOMPARE(s->EditRec, 2);
}

void TestRecordCommands::deleteRecord_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("titles"); // slots 1..5 afterwards

    // Slot 5 keeps a stale copy of the last record.
    QTest::newRow("first") << 1 << QStringList{"b", "c", "d", "e", "e"};
    QTest::newRow("middle") << 3 << QStringList{"a", "b", "d", "e", "e"};
    // Deleting the last record only lowers the count, so slot 5 still holds "e" and the titles
    // look unchanged.
    QTest::newRow("last") << 5 << QStringList{"a", "b", "c", "d", "e"};
}

void TestRecordCommands::deleteRecord()
{
    QFETCH(int, row);
    QFETCH(QStringList, titles);

    auto s = Five();
    // Record e is waiting, so its flag can be followed when the records above it move up.
    s->at(Field::Waiting, 5) = Cell(1);
    Show(*s, row);
    ScriptedScreen screen;
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);

    QCOMPARE(screen.boxes.size(), 1);
    QCOMPARE(screen.boxes[0].icon, MsgIcon::Question);
    QCOMPARE(screen.boxes[0].buttons, MsgButtons::YesNo);
    QCOMPARE(screen.boxes[0].title, QStringLiteral("删除确认"));
    QCOMPARE(screen.boxes[0].text,
             QStringLiteral("确实要删除《%1》的记录吗？").arg(QChar(u'a' + row - 1)));
    // EditRec is left at the deleted slot.
    QCOMPARE(s->EditRec, row);
    QCOMPARE(s->RecCount, 4);
    QCOMPARE(Titles(*s, 1, 5), titles);
    // Ids are renumbered over the four records left and the freed slot gets id 0, while Spare
    // markers stay with their slots.
    QCOMPARE(Ids(*s, 1, 5), (QList<int>{1, 2, 3, 4, 0}));
    QCOMPARE(Spares(*s, 1, 5), (QList<int>{10, 20, 30, 40, 50}));
    // The waiting record "e" moves with its flag unless it was deleted itself.
    QCOMPARE(s->at(Field::Waiting, 4).number(), row == 5 ? 0.0 : 1.0);
    // The lists are rebuilt over the four records left.
    QVERIFY(screen.log.contains("fillMainList:4"));
    QCOMPARE(s->ListCount, 4);
    // Deleting the last row moves the current row to the new last row, row 4.
    QCOMPARE(s->ListRow, qMin(row, 4));
}

void TestRecordCommands::deleteAnsweredNo()
{
    auto s = Five();
    Show(*s, 2);
    // EditRec differs from the current row to show that a No leaves it alone.
    s->EditRec = 4;
    const auto before = State::create();
    *before = *s;
    ScriptedScreen screen;
    screen.answers = {Answer::No};
    DeleteRecord(*s, screen);
    // Only the question is shown; no list is rebuilt.
    QCOMPARE(screen.log, QStringList{"message:删除确认"});
    QVERIFY(s->AnimeData == before->AnimeData);
    QCOMPARE(s->RecCount, 5);
    QCOMPARE(s->EditRec, 4);
}

void TestRecordCommands::deleteQuestionWithEmptyTitle()
{
    auto s = Five();
    s->at(Field::Title, 2) = Cell(QString());
    Show(*s, 2);
    ScriptedScreen screen;
    screen.answers = {Answer::No};
    DeleteRecord(*s, screen);
    QCOMPARE(screen.boxes.size(), 1);
    // An empty title leaves the brackets empty; the question is still asked.
    QCOMPARE(screen.boxes[0].text, QStringLiteral("确实要删除《》的记录吗？"));
}

void TestRecordCommands::pasteInsertsBeforeCurrentRecord()
{
    // Four records leave room for the first paste. The CRLF synopsis and the waiting flag on slot
    // 1 must survive the copy.
    auto s = Five(4);
    s->at(Field::Waiting, 1) = Cell(1);
    s->at(Field::Synopsis, 1) = Cell(QStringLiteral("一\r\n二"));
    Show(*s, 1);
    CopyRecord(*s);
    // After slot 1 is copied, ClipData[0] holds 1.
    QCOMPARE(s->ClipData[0], Cell(1));

    // Moving the current row to 3 makes the paste go in before record c.
    s->ListRow = 3;
    ScriptedScreen screen;
    PasteRecord(*s, screen);
    QVERIFY(screen.boxes.isEmpty());
    QCOMPARE(s->RecCount, 5);
    // EditRec points at the pasted slot.
    QCOMPARE(s->EditRec, 3);
    QCOMPARE(Titles(*s, 1, 5), (QStringList{"a", "b", "a", "c", "d"}));
    // Ids are renumbered 1 to 5 after the insert.
    QCOMPARE(Ids(*s, 1, 5), (QList<int>{1, 2, 3, 4, 5}));
    // The copy carries the waiting flag and field 10 of the copied slot.
    QCOMPARE(s->at(Field::Waiting, 3), Cell(1));
    QCOMPARE(s->at(Field::Spare, 3), Cell(10));
    QCOMPARE(s->at(Field::Synopsis, 3).text(), QStringLiteral("一\r\n二"));
    QVERIFY(screen.log.contains("fillMainList:5"));
    // The waiting list now holds the original in slot 1 and its copy in slot 3.
    QCOMPARE(Waiting(*s), (QList<int>{1, 3}));

    // The clipboard stays filled: the same record can be pasted again.
    QCOMPARE(s->ClipData[0], Cell(1));
    // A second paste gives a sixth record, since slot 6 is still free below the limit.
    PasteRecord(*s, screen);
    QCOMPARE(Titles(*s, 1, 6), (QStringList{"a", "b", "a", "a", "c", "d"}));
}

void TestRecordCommands::copyDeletePasteBringsTheRecordBack()
{
    auto s = Five();
    // Record b is filled in every field, with a CRLF in the synopsis and the waiting flag set, so
    // the round trip is checked on every column.
    PutRecord(*s, 2,
              {.title = "b",
               .media = "DVD-9",
               .discs = 7,
               .genre = "科幻",
               .rating = "★★★",
               .location = "A-2",
               .synopsis = "line\r\nline",
               .discNo = "No.7",
               .waiting = 1});
    // A Spare value that is not the slot marker, to show that the Spare travels with the copy.
    s->at(Field::Spare, 2) = Cell(42);
    Show(*s, 2);
    QList<Cell> original;
    // Fields 1 to 10 of slot 2 as they were before the copy.
    for (int f = 1; f <= 10; ++f)
        original << s->at(f, 2);

    CopyRecord(*s);
    ScriptedScreen screen;
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    QCOMPARE(Titles(*s, 1, 4), (QStringList{"a", "c", "d", "e"}));
    // After the delete, row 2 shows "c", so the paste goes back into slot 2.
    QCOMPARE(s->ListRow, 2);

    PasteRecord(*s, screen);
    QCOMPARE(s->RecCount, 5);
    QCOMPARE(Titles(*s, 1, 5), (QStringList{"a", "b", "c", "d", "e"}));
    for (int f = 1; f <= 10; ++f)
        QCOMPARE(s->at(f, 2), original[f - 1]);
    QCOMPARE(s->at(Field::Id, 2), Cell(2));
    // Only the restored record is waiting; the delete left no flag behind.
    QCOMPARE(Waiting(*s), QList<int>{2});
}

void TestRecordCommands::pasteAtTheLimit()
{
    auto s = Many(4999);
    // With no current row, the paste appends.
    s->ListRow = 0;
    // Fills the clipboard by hand. Fields 1 to 10 come back in the pasted slot, c1 as the title
    // and c10 as the Spare.
    s->ClipData[0] = Cell(1);
    for (int f = 1; f <= 10; ++f)
        s->ClipData[f] = Cell(QStringLiteral("c%1").arg(f));

    ScriptedScreen screen;
    PasteRecord(*s, screen);
    QVERIFY(screen.boxes.isEmpty());
    // 4999 + 1 reaches 5000, and that slot is still accepted.
    QCOMPARE(s->RecCount, 5000);
    QCOMPARE(s->EditRec, 5000);
    QCOMPARE(s->at(Field::Id, 5000), Cell(5000));
    QCOMPARE(Title(*s, 5000), QStringLiteral("c1"));
    QCOMPARE(s->at(Field::Spare, 5000).text(), QStringLiteral("c10"));

    // Clears the log so the refusal is its only entry.
    screen.log.clear();
    PasteRecord(*s, screen);
    QCOMPARE(screen.boxes.size(), 1);
    QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
    QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
    QCOMPARE(screen.boxes[0].text, QStringLiteral("当前碟库已满，无法粘贴记录。"));
    QCOMPARE(screen.boxes[0].title, QStringLiteral("碟库满"));
    QCOMPARE(screen.log, QStringList{"message:碟库满"});
    QCOMPARE(s->RecCount, 5000);
    QCOMPARE(s->EditRec, 5000);
}

void TestRecordCommands::setWaiting_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("waiting");
    // Slot 2 is already waiting. Row 3 adds slot 3, and row 2 must not list slot 2 twice.
    QTest::newRow("not yet waiting") << 3 << QList<int>{2, 3};
    QTest::newRow("already waiting") << 2 << QList<int>{2};
}

void TestRecordCommands::setWaiting()
{
    QFETCH(int, row);
    QFETCH(QList<int>, waiting);
    auto s = Five();
    s->at(Field::Waiting, 2) = Cell(1);
    Show(*s, row);
    ScriptedScreen screen;
    SetWaiting(*s, screen);
    QCOMPARE(Waiting(*s), waiting);
    QCOMPARE(s->at(Field::Waiting, row), Cell(1));
    QVERIFY(screen.boxes.isEmpty());
    // Only the waiting list is rebuilt.
    QVERIFY(screen.log.contains(QStringLiteral("fillWaitList:%1").arg(waiting.size())));
    QVERIFY(!screen.log.join(' ').contains("fillMainList"));
    QCOMPARE(s->ListRow, row);
}

void TestRecordCommands::removeWaiting_data()
{
    QTest::addColumn<WaitTarget>("target");
    QTest::addColumn<bool>("alone"); // the only waiting record

    QTest::newRow("waiting list, last one") << WaitTarget::WaitList << true;
    QTest::newRow("waiting list, one of two") << WaitTarget::WaitList << false;
    QTest::newRow("main list, last one") << WaitTarget::MainList << true;
    QTest::newRow("main list, one of two") << WaitTarget::MainList << false;
}

void TestRecordCommands::removeWaiting()
{
    QFETCH(WaitTarget, target);
    QFETCH(bool, alone);

    auto s = Five();
    // The title that the information box must quote.
    s->at(Field::Title, 2) = Cell(QStringLiteral("秒速"));
    s->at(Field::Waiting, 2) = Cell(1);
    if (!alone)
        s->at(Field::Waiting, 4) = Cell(1);
    Show(*s, 3);
    // WaitRow 1 is the first waiting record, slot 2.
    s->WaitRow = 1; // slot 2
    // In the all-records view row 2 is slot 2 as well, so both targets name the same record.
    if (target == WaitTarget::MainList)
        s->ListRow = 2;
    // Focus starts on the waiting list, so the test can show whether it moves.
    s->FocusList = ActiveList::Wait;

    WatchingScreen screen;
    screen.state = s.get();
    screen.slot = 2;
    RemoveWaiting(*s, screen, target);

    QCOMPARE(screen.boxes.size(), 1);
    QCOMPARE(screen.boxes[0].icon, MsgIcon::Information);
    QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
    QCOMPARE(screen.boxes[0].text, QStringLiteral("当前记录［秒速］已从等待区中移出。"));
    QCOMPARE(screen.boxes[0].title, QStringLiteral("移出等待区"));
    QCOMPARE(screen.flagsAtMessage, QList<int>{1}); // asked before the change
    QCOMPARE(screen.log.first(), QStringLiteral("message:移出等待区"));
    QCOMPARE(s->at(Field::Waiting, 2), Cell(0));

    const QString log = screen.log.join(' ');
    // When the last waiting record goes, WaitCount drops to 0 and focus moves to the main list.
    // The main background for SkinNo 1 is shown and the main list is refilled with all five
    // records.
    if (alone) {
        QCOMPARE(s->WaitCount, 0);
        QVERIFY(screen.subPad);
        QCOMPARE(s->FocusList, ActiveList::Main);
        QCOMPARE(screen.background, QStringLiteral("SkinMain1A"));
        QVERIFY(log.contains("fillMainList:5"));
        QVERIFY(!log.contains("focusWaitList"));
        // The main list's record is back on the panel.
        QCOMPARE(screen.details[int(DetailLabel::Data1)],
                 QStringLiteral("《%1》").arg(Title(*s, CurrentListSlot(*s))));
    } else {
        // With d still waiting, focus stays on the waiting list and only that list is refilled.
        // The panel shows "d", from slot 4.
        QCOMPARE(Waiting(*s), QList<int>{4});
        QCOMPARE(s->FocusList, ActiveList::Wait);
        QVERIFY(!log.contains("fillMainList"));
        QVERIFY(log.contains("fillWaitList:1"));
        QCOMPARE(screen.log.last(), QStringLiteral("focusWaitList"));
        QCOMPARE(screen.details[int(DetailLabel::Data1)], QStringLiteral("《d》"));
    }
}

void TestRecordCommands::removeWaitingNothingToDo_data()
{
    QTest::addColumn<WaitTarget>("target");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("waitRow");

    QTest::newRow("waiting list has no row") << WaitTarget::WaitList << 2 << 0;
    QTest::newRow("main list has no row") << WaitTarget::MainList << 0 << 1;
    // Row 3 of the main list is slot 3, "c", which is not waiting.
    QTest::newRow("main record not waiting") << WaitTarget::MainList << 3 << 1;
}

void TestRecordCommands::removeWaitingNothingToDo()
{
    QFETCH(WaitTarget, target);
    QFETCH(int, listRow);
    QFETCH(int, waitRow);

    auto s = Five();
    s->at(Field::Waiting, 2) = Cell(1);
    Show(*s, listRow);
    s->WaitRow = waitRow;
    s->FocusList = ActiveList::Wait;
    ScriptedScreen screen;
    RemoveWaiting(*s, screen, target);
    // Nothing is shown or rebuilt, and the flag and focus stay as they were.
    QVERIFY(screen.log.isEmpty());
    QCOMPARE(s->at(Field::Waiting, 2), Cell(1));
    QCOMPARE(s->FocusList, ActiveList::Wait);
}

// The recovery file follows State::Changes: a command that changes the table
// must count, one that changes nothing must not.
void TestRecordCommands::everyChangeIsCounted_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changes");
    QTest::newRow("delete, Yes") << "delete yes" << true;
    QTest::newRow("delete, No") << "delete no" << false;
    // Copy only fills the clipboard.
    QTest::newRow("copy") << "copy" << false;
    QTest::newRow("paste") << "paste" << true;
    QTest::newRow("set waiting") << "set waiting" << true;
    QTest::newRow("remove waiting") << "remove waiting" << true;
    // Edit only opens the editor, so the table is unchanged until the editor stores.
    QTest::newRow("edit opens the editor only") << "edit" << false;
}

void TestRecordCommands::everyChangeIsCounted()
{
    QFETCH(QString, command);
    QFETCH(bool, changes);
    auto s = Five();
    // Slot 2 waits only for the remove case, so remove has a flag to clear and set waiting has one
    // to add.
    s->at(Field::Waiting, 2) = Cell(command == "remove waiting" ? 1 : 0);
    Show(*s, 2);
    // Copies slot 2 before Changes is read, so paste has something to insert and this copy is not
    // counted.
    CopyRecord(*s);
    const quint64 before = s->Changes;
    ScriptedScreen screen;
    if (command == "delete yes" || command == "delete no") {
        screen.answers = {command == "delete yes" ? Answer::Yes : Answer::No};
        DeleteRecord(*s, screen);
    } else if (command == "copy") {
        CopyRecord(*s);
    } else if (command == "paste") {
        PasteRecord(*s, screen);
    } else if (command == "set waiting") {
        SetWaiting(*s, screen);
    } else if (command == "remove waiting") {
        RemoveWaiting(*s, screen, WaitTarget::MainList);
    } else {
        EditRecord(*s, screen);
    }
    // Any change in the counter counts as a change; the size of the step is not checked.
    QCOMPARE(s->Changes != before, changes);
}

QTEST_GUILESS_MAIN(TestRecordCommands)
#include "tst_record_commands.moc"
