/*
 * Checks each kind of record change as a single undo step, and checks the unsaved mark across
 * undo, redo, save and recovery. doneUndoneRedone applies the same change to two identical
 * six-record states, then undoes and redoes one of them. The undone state must match the starting
 * state, and the redone one the other state, byte for byte and by table hash, with the undo and
 * redo menu texts following. savedMark writes the catalogue to a temporary data directory, runs a
 * list of actions, and checks History.unsaved() at the end.
 */
#include "editor.h"
#include "import.h"
#include "lifecycle.h"
#include "record_commands.h"
#include "recovery.h"
#include "undo.h"
#include "undo_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace UndoSupport;

// What the step objects can break: a step's first doing, its undo and its
// redo must agree to the cell, and the saved mark must follow the user.
class TestUndoSteps : public QObject
{
    Q_OBJECT

private slots:
    void doneUndoneRedone_data();
    void doneUndoneRedone();
    void savedMark_data();
    void savedMark();
};

namespace {

// Six records, every third at C, row `row` of all records current; row 4
// waits.
std::unique_ptr<State> Six(int row)
{
    auto s = ListedRecords(6, row);
    s->at(Field::Waiting, 4) = Cell(1);
    ScriptedScreen quiet;
    RefreshList(*s, quiet);
    return s;
}

void Import(State& s, const QByteArray& csv, ImportMode mode)
{
    ScriptedScreen screen;
    ImportSummary summary;
    ImportError error;
    QVERIFY(ImportIntoCatalogue(s, screen, CheckCsvBytes(csv), mode, QStringLiteral("新片.csv"),
                                &summary, &error));
}

// One change through the calls the windows make.
void Change(State& s, const QString& change)
{
    ScriptedScreen screen;
    EditorFields f;
    f.data1 = QStringLiteral("新片");
    f.data7 = QStringLiteral("一行\r\n两行");
    f.selPlace = QStringLiteral("B");
    // Add and add next open the editor with AddRecord before saving from it; edit opens it with
    // EditRecord.
    if (change == "add") {
        AddRecord(s, screen);
        EditorSave(s, screen, f);
    } else if (change == "add next") {
        AddRecord(s, screen);
        QVERIFY(EditorAddNext(s, screen, f));
    } else if (change == "edit") {
        EditRecord(s, screen);
        EditorSave(s, screen, f);
    } else if (change == "delete") {
        // Delete asks for confirmation, so a scripted Yes is given.
        screen.answers = {Answer::Yes};
        DeleteRecord(s, screen);
    } else if (change == "paste") {
        // Copies the current row's record, then pastes at row 2.
        CopyRecord(s);
        s.ListRow = 2;
        PasteRecord(s, screen);
    } else if (change == "set waiting") {
        SetWaiting(s, screen);
    } else if (change == "remove waiting") {
        RemoveWaiting(s, screen, WaitTarget::MainList);
    } else if (change == "import append") {
        // Appends two rows, so six records become eight; the replace below leaves one.
        Import(s, "片名,位置,等待\r\n晨光列车,B,1\r\n甲,,0\r\n", ImportMode::Append);
    } else if (change == "import replace") {
        Import(s, "片名,位置\r\n乙,C\r\n", ImportMode::Replace);
    } else {
        QFAIL("unknown change");
    }
}

} // namespace

void TestUndoSteps::doneUndoneRedone_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("recordsAfter");

    // Counts after the change: an add or paste makes 7, a delete 5, and edits and waiting moves
    // keep 6.
    QTest::newRow("add before the first") << "add" << 1 << 7;
    QTest::newRow("add before row 3") << "add" << 3 << 7;
    QTest::newRow("add before the last") << "add" << 6 << 7;
    QTest::newRow("add, no current row") << "add" << 0 << 7;
    QTest::newRow("add and next") << "add next" << 3 << 7;
    QTest::newRow("edit") << "edit" << 4 << 6;
    QTest::newRow("delete the first") << "delete" << 1 << 5;
    QTest::newRow("delete row 3") << "delete" << 3 << 5;
    QTest::newRow("delete the last") << "delete" << 6 << 5;
    QTest::newRow("paste") << "paste" << 5 << 7;
    QTest::newRow("to the waiting list") << "set waiting" << 2 << 6;
    QTest::newRow("from the waiting list") << "remove waiting" << 4 << 6;
    QTest::newRow("import, append") << "import append" << 3 << 8;
    QTest::newRow("import, replace") << "import replace" << 3 << 1;
}

void TestUndoSteps::doneUndoneRedone()
{
    QFETCH(QString, change);
    QFETCH(int, row);
    QFETCH(int, recordsAfter);

    // once takes the change a single time; thrice is changed, undone and redone, and must end
    // equal to once.
    auto once = Six(row);
    // Row 0 means no current row, so the list row and count are zeroed; thrice copies them to
    // match.
    if (row == 0) {
        once->ListRow = 0;
        once->ListCount = 0;
    }
    auto thrice = Six(row);
    thrice->ListRow = once->ListRow;
    thrice->ListCount = once->ListCount;
    const quint64 before = TableHash(*thrice);
    const QByteArray savedBefore = Saved(*thrice);

    Change(*once, change);
    Change(*thrice, change);
    QCOMPARE(once->RecCount, recordsAfter);
    QCOMPARE(thrice->History.undoCount(), 1);
    QString why;
    QVERIFY2(IdsHold(*thrice, &why), qPrintable(why));

    ScriptedScreen screen;
    Undo(*thrice, screen);
    QCOMPARE(Saved(*thrice), savedBefore);
    QVERIFY(TableHash(*thrice) == before);
    // With the only step undone, the undo menu item is empty and the redo item is named.
    QCOMPARE(screen.undoItem, QString());
    QVERIFY(!screen.redoItem.isEmpty());

    Redo(*thrice, screen);
    QCOMPARE(Saved(*thrice), Saved(*once));
    QVERIFY(TableHash(*thrice) == TableHash(*once));
    // After the redo, the undo item must read as it did after the first doing.
    QCOMPARE(screen.undoItem, Text::UndoItem(*once));
    QCOMPARE(screen.redoItem, QString());
}

void TestUndoSteps::savedMark_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("unsaved");

    QTest::newRow("loaded") << QStringList{} << false;
    QTest::newRow("changed") << QStringList{"change"} << true;
    QTest::newRow("changed, undone") << QStringList{"change", "undo"} << false;
    QTest::newRow("undone, redone") << QStringList{"change", "undo", "redo"} << true;
    QTest::newRow("saved") << QStringList{"change", "save"} << false;
    QTest::newRow("saved, undone") << QStringList{"change", "save", "undo"} << true;
    QTest::newRow("saved, undone, redone")
        << QStringList{"change", "save", "undo", "redo"} << false;
    QTest::newRow("saved, undone, another change")
        << QStringList{"change", "save", "undo", "change"} << true;
    // Change then save puts the mark at step 1, and undo goes to 0. The new change drops the saved
    // step, and its undo returns to 0, the loaded table, while the file holds the deleted one, so
    // the state is unsaved.
    QTest::newRow("the saved step redone away, then undone")
        << QStringList{"change", "save", "undo", "change", "undo"} << true;
    // Recovery replaces the 8 loaded records with 3 from the recovery file, which differ from the
    // file on disk until saved.
    QTest::newRow("recovered") << QStringList{"recover"} << true;
    QTest::newRow("recovered, changed, undone") << QStringList{"recover", "change", "undo"} << true;
    QTest::newRow("recovered, saved") << QStringList{"recover", "save"} << false;
}

void TestUndoSteps::savedMark()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, unsaved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto s = ListedRecords(8, 1);
    // The catalogue file in the temporary directory holds exactly these records, and LoadedBase is
    // taken from the same bytes.
    s->DataDir = dir.path();
    const QByteArray file = Saved(*s);
    s->LoadedBase = FileBase::of(file);
    {
        QFile f(CataloguePath(dir.path()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
    }
    for (const QString& action : actions) {
        ScriptedScreen screen;
        if (action == "change") {
            // Every change is a confirmed delete of the current record.
            screen.answers = {Answer::Yes};
            DeleteRecord(*s, screen);
        } else if (action == "undo") {
            Undo(*s, screen);
        } else if (action == "redo") {
            Redo(*s, screen);
        } else if (action == "save") {
            SaveDatabase(*s, screen);
            // A save must not raise a message box.
            QVERIFY(screen.boxes.isEmpty());
        } else if (action == "recover") {
            auto other = ListedRecords(3, 1);
            QFile f(RecoveryPath(dir.path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The recovery file is built on the loaded base and holds a three-record catalogue.
            f.write(RecoveryFileBytes(s->LoadedBase, Saved(*other)));
            f.close();
            screen.answers = {Answer::Yes};
            QVERIFY(OfferRecovery(*s, screen));
            QCOMPARE(s->RecCount, 3);
        }
    }
    QCOMPARE(s->History.unsaved(), unsaved);
}

QTEST_GUILESS_MAIN(TestUndoSteps)
#include "tst_undo_steps.moc"
