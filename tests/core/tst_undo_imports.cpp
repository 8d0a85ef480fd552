/*
 * Checks that an import enters the undo history as a single step. It also checks that repeated
 * whole-catalogue replaces keep the history under a byte ceiling by dropping the oldest steps.
 * Finally, undoing or redoing an import that touches more than 50 records must post one notice and
 * ask nothing. Each test builds a state, runs imports through ImportIntoCatalogue or through an
 * ImportGuard whose draft receives ApplyImport, then undoes and redoes. After each undo or redo it
 * compares the saved bytes and TableHash with what was recorded before. ScriptedScreen stands in
 * for the windows, collecting notices and supplying scripted answers.
 */
#include "bench_data.h"
#include "import.h"
#include "record_commands.h"
#include "undo.h"
#include "undo_support.h"

#include <QtTest/QTest>

Q_DECLARE_METATYPE(ImportMode)

using namespace UndoSupport;

// Imports as steps: one step each, what whole-catalogue replaces cost the
// history, and what an undo or redo of a big one says.
class TestUndoImports : public QObject
{
    Q_OBJECT

private slots:
    void replacesKeepTheHistoryWithinADesktopsMeans();
    void importIsOneStep_data();
    void importIsOneStep();
    void bigStepsAreTold_data();
    void bigStepsAreTold();
};

// Whole-catalogue replaces are what fills the history: it keeps what a
// desktop program may hold, the newest steps, and each of them still
// goes back exactly.
void TestUndoImports::replacesKeepTheHistoryWithinADesktopsMeans()
{
    auto s = State::create();
    ScriptedScreen screen;
    QList<QByteArray> saved;
    // There are twelve rounds, each a full catalogue of MaxRecords rows. Each round's 500-byte
    // synopsis is one letter repeated, from 'a' in round 0 up to 'l' in round 11, so every replace
    // differs from the one before it.
    for (int round = 0; round < 12; ++round) {
        QByteArray csv = "片名,简介\r\n";
        const QByteArray synopsis(500, char('a' + round));
        for (int i = 1; i <= State::MaxRecords; ++i)
            csv += QByteArray::number(i) + ',' + synopsis + "\r\n";
        // saved[r] is the catalogue as it stood before round r's replace, which is what undoing
        // back past round r must give.
        saved.append(Saved(*s));
        ImportSummary summary;
        ImportError why;
        QVERIFY(ImportIntoCatalogue(*s, screen, CheckCsvBytes(csv), ImportMode::Replace,
                                    QStringLiteral("r.csv"), &summary, &why));
    }
    // The ceiling is 64 MiB (64 << 20 = 67,108,864 bytes); << binds tighter than <=, so the shift
    // is done first.
    QVERIFY2(s->History.bytes() <= qint64(64) << 20,
             qPrintable(QString::number(s->History.bytes())));
    const int kept = s->History.undoCount();
    // At least two replaces must survive, and fewer than all twelve, so some were dropped from the
    // oldest end.
    QVERIFY(kept >= 2 && kept < 12);
    for (int step = 0; step < kept; ++step)
        Undo(*s, screen);
    // Undoing every kept step lands just before the oldest kept round: with kept = 3, rounds 11,
    // 10 and 9 are undone, leaving saved.at(9).
    QCOMPARE(Saved(*s), saved.at(12 - kept));
}

void TestUndoImports::importIsOneStep_data()
{
    QTest::addColumn<ImportMode>("mode");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("imports");
    // mostBytes bounds the history size after the import; a negative value skips that check, and
    // the refused row returns before reaching it.
    QTest::addColumn<qint64>("mostBytes");

    const QByteArray three = "片名,位置,等待\r\n晨光列车,B,1\r\n甲,,0\r\n乙,C,0\r\n";
    // Three rows and their texts, before and after: nothing like a table.
    QTest::newRow("append") << ImportMode::Append << three << true << qint64(4000);
    // Replace sets no bound, since -1 skips the size check below.
    QTest::newRow("replace") << ImportMode::Replace << three << true << qint64(-1);
    QTest::newRow("refused: a bad value")
        << ImportMode::Append << QByteArray("片名,碟数\r\n甲,100\r\n") << false << qint64(0);
}

void TestUndoImports::importIsOneStep()
{
    QFETCH(ImportMode, mode);
    QFETCH(QByteArray, csv);
    QFETCH(bool, imports);
    QFETCH(qint64, mostBytes);

    // A 300-record catalogue; its saved bytes and table hash are the targets the undo must return
    // to.
    auto s = Loaded(BenchData::fullCatalogueBytes(300));
    const QByteArray loaded = Saved(*s);
    const quint64 table = TableHash(*s);
    const CheckedCsv checked = CheckCsvBytes(csv);

    ScriptedScreen told;
    {
        // The braces end the guard's life before the history is examined, and only after that does
        // the test expect one step, and only when ApplyImport succeeded.
        ImportGuard step(*s, told,
                         mode == ImportMode::Replace ? ImportStep::Mode::Replace
                                                     : ImportStep::Mode::Append,
                         QStringLiteral("新片.csv"));
        ImportSummary summary;
        ImportError why;
        QCOMPARE(ApplyImport(step.draft(), checked, mode, false, &summary, &why), imports);
    }
    // A refused import must leave no step behind, so the test stops there.
    QCOMPARE(s->History.undoCount(), imports ? 1 : 0);
    if (!imports)
        return;
    QCOMPARE(Text::UndoItem(*s), QStringLiteral("撤销导入《新片.csv》"));
    if (mostBytes >= 0)
        QVERIFY2(s->History.bytes() <= mostBytes, qPrintable(QString::number(s->History.bytes())));
    const QByteArray imported = Saved(*s);
    const quint64 importedTable = TableHash(*s);

    ScriptedScreen screen;
    // Undo must give back both the saved form and the table hash of the loaded catalogue; redo
    // must bring back the imported ones exactly.
    Undo(*s, screen);
    QCOMPARE(Saved(*s), loaded);
    QVERIFY(TableHash(*s) == table);
    Redo(*s, screen);
    QCOMPARE(Saved(*s), imported);
    QVERIFY(TableHash(*s) == importedTable);
}

// An undo or redo that changes more than 50 records says what it did and
// which key turns it round, asking nothing; a smaller one says nothing.
void TestUndoImports::bigStepsAreTold_data()
{
    QTest::addColumn<int>("before");      // records, titled 旧1, 旧2 ...
    QTest::addColumn<QString>("command"); // append, replace, delete, set waiting
    QTest::addColumn<int>("kept");        // the import's rows 旧1.. as they are
    QTest::addColumn<int>("fresh");       // then rows 新1, 新2 ...
    QTest::addColumn<QString>("undone");
    QTest::addColumn<QString>("redone");

    const QString undo = QStringLiteral("已撤销导入《新片.csv》：%1。按 Ctrl+Y 重做。");
    const QString redo = QStringLiteral("已重做导入《新片.csv》：%1。按 Ctrl+Z 撤销。");
    // Append of 51 onto 10 gives 61, so undo removes 51 and redo adds them back; at exactly 50
    // nothing is said.
    QTest::newRow("append of 50") << 10 << "append" << 0 << 50 << ""
                                  << "";
    QTest::newRow("append of 51") << 10 << "append" << 0 << 51
                                  << undo.arg("去掉了 51 条记录，碟库现有 10 条")
                                  << redo.arg("加回了 51 条记录，碟库现有 61 条");
    QTest::newRow("replace, 50 written over") << 50 << "replace" << 0 << 50 << ""
                                              << "";
    // A replace by the same count changes every slot: 51 changed records cross the threshold, 50
    // do not.
    QTest::newRow("replace, 51 written over")
        << 51 << "replace" << 0 << 51 << undo.arg("改动了 51 条记录，碟库现有 51 条")
        << redo.arg("改动了 51 条记录，碟库现有 51 条");
    // Replacing 30 by 80: the first 30 slots change and 50 are new, so undo removes 50 and changes
    // 30, 80 records in all.
    QTest::newRow("replace by more")
        << 30 << "replace" << 0 << 80 << undo.arg("去掉了 50 条记录，改动了 30 条，碟库现有 30 条")
        << redo.arg("加回了 50 条记录，改动了 30 条，碟库现有 80 条");
    // Replacing 100 by 20: 20 slots change and 80 go, which the undo adds back.
    QTest::newRow("replace by fewer") << 100 << "replace" << 0 << 20
                                      << undo.arg("加回了 80 条记录，改动了 20 条，碟库现有 100 条")
                                      << redo.arg("去掉了 80 条记录，改动了 20 条，碟库现有 20 条");
    // A whole list imported again, three titles changed: three records.
    QTest::newRow("replace by nearly the same") << 100 << "replace" << 97 << 3 << ""
                                                << "";
    // Delete and set waiting each touch one of 60 records, so neither says anything.
    QTest::newRow("delete") << 60 << "delete" << 0 << 0 << ""
                            << "";
    QTest::newRow("set waiting") << 60 << "set waiting" << 0 << 0 << ""
                                 << "";
}

void TestUndoImports::bigStepsAreTold()
{
    QFETCH(int, before);
    QFETCH(QString, command);
    QFETCH(int, kept);
    QFETCH(int, fresh);
    QFETCH(QString, undone);
    QFETCH(QString, redone);

    // Builds a one-column CSV with rows 旧1..旧old then 新1..新added; the 旧 rows match the titles
    // loaded below, so only the 新 rows differ from them.
    const auto csv = [](int old, int added) {
        QByteArray out = "片名\r\n";
        for (int k = 1; k <= old; ++k)
            out += QStringLiteral("旧%1\r\n").arg(k).toUtf8();
        for (int k = 1; k <= added; ++k)
            out += QStringLiteral("新%1\r\n").arg(k).toUtf8();
        return CheckCsvBytes(out);
    };
    auto s = LoadedState();
    ImportSummary summary;
    ImportError why;
    // Applied straight to the state rather than through a guard, so the single step checked after
    // the command is the command's own.
    QVERIFY(ApplyImport(*s, csv(before, 0), ImportMode::Replace, false, &summary, &why));
    // Showing all records makes the list count equal the loaded record count.
    s->ViewMode = View::All;
    ScriptedScreen screen;
    RefreshList(*s, screen);
    QCOMPARE(s->ListCount, before);

    if (command == QLatin1String("delete")) {
        // Delete asks for confirmation; the scripted Yes lets it go ahead.
        screen.answers = {Answer::Yes};
        DeleteRecord(*s, screen);
    } else if (command == QLatin1String("set waiting")) {
        SetWaiting(*s, screen);
    } else {
        const bool append = command == QLatin1String("append");
        ImportGuard step(*s, screen, append ? ImportStep::Mode::Append : ImportStep::Mode::Replace,
                         QStringLiteral("新片.csv"));
        QVERIFY(ApplyImport(step.draft(), csv(kept, fresh),
                            append ? ImportMode::Append : ImportMode::Replace, false, &summary,
                            &why));
    }
    QCOMPARE(s->History.undoCount(), 1);
    // The command itself posts no notice; only undo and redo may.
    QCOMPARE(screen.notices, QStringList());

    Undo(*s, screen);
    // Whatever the command, undo gives back the record count from before it.
    QCOMPARE(s->RecCount, before);
    QCOMPARE(screen.notices, undone.isEmpty() ? QStringList() : QStringList{undone});
    screen.notices.clear();
    Redo(*s, screen);
    QCOMPARE(screen.notices, redone.isEmpty() ? QStringList() : QStringList{redone});
    // Nothing was asked: a question would have failed the scripted screen.
    QVERIFY(screen.answers.isEmpty());
}

QTEST_GUILESS_MAIN(TestUndoImports)
#include "tst_undo_imports.moc"
