#include "bench_data.h"
#include "import.h"
#include "undo.h"
#include "undo_support.h"

#include <QtTest/QTest>

Q_DECLARE_METATYPE(ImportMode)

using namespace UndoSupport;

// Imports as steps: one step each, and what whole-catalogue replaces cost
// the history.
class TestUndoImports : public QObject
{
    Q_OBJECT

private slots:
    void replacesKeepTheHistoryWithinADesktopsMeans();
    void importIsOneStep_data();
    void importIsOneStep();
};

// Whole-catalogue replaces are what fills the history: it keeps what a
// desktop program may hold, the newest steps, and each of them still
// goes back exactly.
void TestUndoImports::replacesKeepTheHistoryWithinADesktopsMeans()
{
    auto s = State::create();
    ScriptedScreen screen;
    QList<QByteArray> saved;
    for (int round = 0; round < 12; ++round) {
        QByteArray csv = "片名,简介\r\n";
        const QByteArray synopsis(500, char('a' + round));
        for (int i = 1; i <= State::MaxRecords; ++i)
            csv += QByteArray::number(i) + ',' + synopsis + "\r\n";
        saved.append(Saved(*s));
        ImportSummary summary;
        ImportError why;
        QVERIFY(ImportIntoCatalogue(*s, screen, CheckCsvBytes(csv), ImportMode::Replace,
                                    QStringLiteral("r.csv"), &summary, &why));
    }
    QVERIFY2(s->History.bytes() <= qint64(64) << 20,
             qPrintable(QString::number(s->History.bytes())));
    const int kept = s->History.undoCount();
    QVERIFY(kept >= 2 && kept < 12);
    for (int step = 0; step < kept; ++step)
        Undo(*s, screen);
    QCOMPARE(Saved(*s), saved.at(12 - kept));
}

void TestUndoImports::importIsOneStep_data()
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

void TestUndoImports::importIsOneStep()
{
    QFETCH(ImportMode, mode);
    QFETCH(QByteArray, csv);
    QFETCH(bool, imports);
    QFETCH(qint64, mostBytes);

    auto s = Loaded(BenchData::fullCatalogueBytes(300));
    const QByteArray loaded = Saved(*s);
    const quint64 table = TableHash(*s);
    const CheckedCsv checked = CheckCsvBytes(csv);

    ScriptedScreen told;
    {
        ImportGuard step(*s, told,
                         mode == ImportMode::Replace ? ImportStep::Mode::Replace
                                                     : ImportStep::Mode::Append,
                         QStringLiteral("新片.csv"));
        ImportSummary summary;
        ImportError why;
        QCOMPARE(ApplyImport(step.draft(), checked, mode, false, &summary, &why), imports);
    }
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

QTEST_GUILESS_MAIN(TestUndoImports)
#include "tst_undo_imports.moc"
