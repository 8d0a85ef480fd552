/*
 * Tests the undo history kept in a State's History. DeleteRecord, PasteRecord, AddRecord or
 * EditRecord followed by an editor save, SetWaiting and RemoveWaiting each push a step, and Undo
 * and Redo replay them. Each test builds a table with ListedRecords or a full catalogue and drives
 * commands through a ScriptedScreen, whose answers reply to confirmations. It then checks the
 * table by TableHash or its saved bytes, along with the rows shown, the undo and redo item names
 * and the step counts. The history is bounded both by a step count and by a byte limit.
 */
#include "bench_data.h"
#include "editor.h"
#include "find_window.h"
#include "record_commands.h"
#include "undo.h"
#include "undo_support.h"

#include <QtTest/QTest>

using namespace UndoSupport;

// The rules of undo and redo beyond a session's sequence: what is no step,
// the limits, what the lists show after it, the names and the history's
// size. Imports are tst_undo_imports'.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void refusedOrUnchangedIsNoStep_data();
    void refusedOrUnchangedIsNoStep();
    void deleteAtTheLimitComesBack_data();
    void deleteAtTheLimitComesBack();
    void undoShowsTheRecordInTheView();
    void statisticsStayAsTheyWereOpened();
    void stepNames_data();
    void stepNames();
    void keepsTheLastThousandSteps();
    void bigStepsGiveWayToNewerOnes_data();
    void bigStepsGiveWayToNewerOnes();
};

void TestUndo::refusedOrUnchangedIsNoStep_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("command");

    // MaxRecords is 5000, so paste and add are refused on a full table, and with one free slot the
    // editor's next-record command must store nothing. Pasting into that one free slot is the only
    // row here that makes a step.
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

    auto s = ListedRecords(records, 2);
    // Record 2 is already waiting, so the set waiting row changes nothing.
    s->at(Field::Waiting, 2) = Cell(1);
    ScriptedScreen screen;
    // Deleting and then undoing brings the count back to records and leaves a step on the redo
    // list. A new step must drop that redo step; a non-step must keep it.
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    Undo(*s, screen); // back to the count under test, with a step to redo
    QCOMPARE(s->RecCount, records);
    QVERIFY(s->History.canRedo());
    // Gives the paste rows a record to paste; copying is no step, so the hash taken after it is
    // the baseline.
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
        // With one free slot, EditorAddNext must return false and store nothing.
        QVERIFY(!EditorAddNext(*s, screen, f));
    } else if (command == QLatin1String("delete no")) {
        screen.answers = {Answer::No};
        DeleteRecord(*s, screen);
    } else if (command == QLatin1String("edit unchanged")) {
        EditRecord(*s, screen);
        EditorFields f;
        // DataLoad fills the editor fields from the current record, so saving them stores the same
        // values.
        DataLoad(*s, f);
        EditorSave(*s, screen, f);
    } else if (command == QLatin1String("set waiting")) {
        SetWaiting(*s, screen);
    } else if (command == QLatin1String("add, Esc")) {
        AddRecord(*s, screen); // the editor opens; Esc stores nothing
    } else {
        CopyRecord(*s);
    }

    // Only a paste below the limit changes the table; it then drops the redo step and fills the
    // one free slot of the 4999 row.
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
    // Static, so the full catalogue is built once for all three rows.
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
    // Wherever the deleted record sat, undo must give back the same saved bytes and table hash as
    // the load.
    QCOMPARE(Saved(*s), loaded);
    QVERIFY(TableHash(*s) == table);

    Redo(*s, screen);
    QCOMPARE(Saved(*s), deleted);
    // After the redo the last slot is empty: the table is one record shorter at its end.
    QVERIFY(!s->holdsRecord(State::MaxRecords));
}

// The view stays and is rebuilt; the record the step was about becomes the
// current row and the panel shows it; every undo and redo is a change.
void TestUndo::undoShowsTheRecordInTheView()
{
    auto s = ListedRecords(12);
    s->ViewMode = View::C; // slots 3, 6, 9, 12
    ScriptedScreen screen;
    s->ListRow = 2;
    RefreshList(*s, screen);
    // ListRow counts from 1, so row 2 of slots 3, 6, 9 and 12 is slot 6.
    QCOMPARE(CurrentListSlot(*s), 6);
    screen.answers = {Answer::Yes};
    DeleteRecord(*s, screen);
    // Deleting slot 6 moves the later slots down by one, so 9 and 12 now list as 8 and 11.
    QCOMPARE(Listed(*s), QList<int>({3, 8, 11}));
    // Another row is made current so that the check below shows undo moving back to the record of
    // the step.
    s->ListRow = 3;

    quint64 changes = s->Changes;
    ScriptedScreen undo;
    Undo(*s, undo);
    QCOMPARE(s->ViewMode, View::C);
    QCOMPARE(Listed(*s), QList<int>({3, 6, 9, 12}));
    QCOMPARE(s->ListRow, 2);
    // The screen log counts rows from 0, so mainRow:1 is ListRow 2.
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
    // Slot 9 is current here, so this delete removes it and 12 lists as 11.
    DeleteRecord(*s, screen);
    QCOMPARE(Listed(*s), QList<int>({3, 6, 11}));
    Undo(*s, undo);
    // Row 1, slot 3, is current now, yet redo must delete slot 9 again.
    s->ListRow = 1;
    changes = s->Changes;
    Redo(*s, undo);
    QCOMPARE(Listed(*s), QList<int>({3, 6, 11}));
    QVERIFY(s->Changes > changes);
}

// The figures are those of the moment the window opened: the deletes leave
// them, and so does their undo; the next opening counts afresh.
void TestUndo::statisticsStayAsTheyWereOpened()
{
    auto s = ListedRecords(6);
    // Discs 1 to 6 add up to 21, the total the window shows when it opens.
    for (int k = 1; k <= 6; ++k)
        s->at(Field::Discs, k) = Cell(k);
    ScriptedScreen screen;
    Form3_Open(*s, screen);
    const QString opened = screen.stats[1];
    QCOMPARE(opened, QStringLiteral("21"));
    screen.answers = {Answer::Yes, Answer::Yes};
    DeleteRecord(*s, screen);
    DeleteRecord(*s, screen);
    QCOMPARE(s->RecCount, 4);
    // The figure stays as it was written at opening although two records are gone.
    QCOMPARE(screen.stats[1], opened);
    Undo(*s, screen);
    QCOMPARE(s->RecCount, 5);
    QCOMPARE(screen.stats[1], opened);
    Redo(*s, screen);
    QCOMPARE(screen.stats[1], opened);

    Form3_Close(*s, screen);
    Undo(*s, screen);
    Form3_Open(*s, screen);
    // Redo brought back both deletes, so after closing and one undo a single record stays deleted.
    // 20 = 21 − 1 shows it is the one-disc record.
    QCOMPARE(screen.stats[1], QStringLiteral("20")); // one delete of the two undone
}

void TestUndo::stepNames_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("undo");

    QTest::newRow("delete") << "delete"
                            << "晨光列车"
                            << "撤销删除《晨光列车》";
    // A title over twelve characters keeps its first eleven and an ellipsis.
    QTest::newRow("long title shortened") << "delete"
                                          << "很长很长很长很长很长很长的片名第二季"
                                          << "撤销删除《很长很长很长很长很长很…》";
    QTest::newRow("twelve characters kept whole") << "delete"
                                                  << "一二三四五六七八九十甲乙"
                                                  << "撤销删除《一二三四五六七八九十甲乙》";
    // Eleven UTF-16 units would end inside the surrogate pair of 𠀀, so the cut falls before it and
    // only ten characters are kept.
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

    auto s = ListedRecords(3, 2);
    // For add, record 2 gets a different title, so the step's name can only come from the new
    // record.
    s->at(Field::Title, 2) = Cell(command == QLatin1String("add") ? QStringLiteral("旧") : title);
    // Only the remove waiting row starts with record 2 waiting, so every command here makes a
    // step.
    s->at(Field::Waiting, 2) = Cell(command == QLatin1String("remove waiting") ? 1 : 0);
    // With an empty history both items read the bare word alone.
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
    // After the undo, the redo item names the same action and title: the first two characters of
    // the undo name are replaced by 重做.
    QCOMPARE(Text::RedoItem(*s), QStringLiteral("重做") + undo.mid(2));
}

void TestUndo::keepsTheLastThousandSteps()
{
    auto s = ListedRecords(3, 1);
    ScriptedScreen screen;
    // Five more steps than the history holds; alternating set and remove makes each of them a real
    // change.
    const int steps = TableHistory::MaxSteps + 5;
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 0)
            SetWaiting(*s, screen);
        else
            RemoveWaiting(*s, screen, WaitTarget::MainList);
    }
    // Only the newest MaxSteps are kept, and the first five are dropped.
    QCOMPARE(s->History.undoCount(), TableHistory::MaxSteps);
    QCOMPARE(s->at(Field::Waiting, 1), Cell(1));
    // The fifth step, i = 4, is even and so a SetWaiting; undoing every kept step returns to the
    // state it left.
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
    // Even when a single step is over the limit, the newest one is kept.
    QTest::newRow("room for none: the newest stays") << qint64(1000) << 1;
}

void TestUndo::bigStepsGiveWayToNewerOnes()
{
    QFETCH(qint64, limit);
    QFETCH(int, kept);
    auto s = ListedRecords(3, 1);
    // The limit is set before any edit, so it applies to every step below.
    s->History.setByteLimit(limit);
    ScriptedScreen screen;
    for (int i = 1; i <= 5; ++i) {
        EditRecord(*s, screen);
        EditorFields f;
        DataLoad(*s, f);
        // Edit i writes 10 000 copies of the digit i into the synopsis through data7.
        f.data7 = QString(10000, QChar(u'0' + i));
        EditorSave(*s, screen, f);
    }
    QCOMPARE(s->History.undoCount(), kept);
    while (s->History.canUndo())
        Undo(*s, screen);
    // Undoing every kept step reaches the synopsis of edit 5 − kept: with two kept, that is edit
    // 3's threes.
    QCOMPARE(s->at(Field::Synopsis, 1).text(), QString(10000, QChar(u'0' + 5 - kept)));
}

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
