#include "catalogue_codec.h"
#include "file_support.h"
#include "import.h"
#include "import_preview.h"
#include "lists.h"
#include "scripted_screen.h"
#include "undo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

// The preview as a user answers it, after choosing what columns fill.
class ScriptedPreview : public ImportPreviewScreen
{
public:
    ImportChoice answer = ImportChoice::Append;
    QList<std::pair<int, int>> uses; // column, use: chosen before answering
    int shown = 0;
    QString summary; // as the preview said it, the choices made
    ImportPreview::Outcome append;

    ImportChoice choose(ImportPreview& preview) override
    {
        ++shown;
        for (const auto& [column, use] : uses)
            preview.setUse(column, use);
        summary = preview.summaryText();
        append = preview.outcome(ImportMode::Append);
        return answer;
    }
};

// The window's import: the importer's own check, the preview that asks how,
// and the catalogue in memory changed in one step, the lists following.
class TestImportCatalogue : public QObject
{
    Q_OBJECT

    std::unique_ptr<State> m_state;

    State& s() { return *m_state; }
    QStringList titles() const
    {
        QStringList out;
        for (int slot = 1; slot <= m_state->RecCount; ++slot)
            out << m_state->at(Field::Title, slot).text();
        return out;
    }
    static QString data(const char* name)
    {
        return QFINDTESTDATA(QStringLiteral("data/") + QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        m_state = State::create();
        const QByteArray sample = ReadFileBytes(data("anime_two_records.ini"));
        QVERIFY(Catalogue::parseCatalogue(sample, *m_state).result !=
                Catalogue::ParseResult::Damaged);
        // The user is looking at all records.
        ScriptedScreen screen;
        m_state->ViewMode = View::All;
        RefreshList(*m_state, screen);
        QCOMPARE(m_state->ListCount, 2);
    }

    // Append skips what the catalogue holds already; replace takes the file as
    // the catalogue; either way the lists show the result at once.
    void appendOrReplace_data()
    {
        QTest::addColumn<ImportChoice>("choice");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("boxes");
        const QStringList before = {"示例片名甲", "示例片名乙"};
        QTest::newRow("append") << ImportChoice::Append << QList<Answer>{}
                                << QStringList{"示例片名甲", "示例片名乙", "示例片名甲", "新片"}
                                << QStringList{"导入碟库"};
        QTest::newRow("replace") << ImportChoice::Replace << QList<Answer>{Answer::Yes}
                                 << QStringList{"示例片名甲", "示例片名甲", "新片", "新片"}
                                 << QStringList{"替换确认", "导入碟库"};
        QTest::newRow("replace, then not sure")
            << ImportChoice::Replace << QList<Answer>{Answer::No} << before
            << QStringList{"替换确认"};
        QTest::newRow("cancel") << ImportChoice::Cancel << QList<Answer>{} << before
                                << QStringList{};
    }
    void appendOrReplace()
    {
        QFETCH(ImportChoice, choice);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, boxes);
        const quint64 changes = s().Changes;
        ScriptedScreen screen;
        screen.answers = answers;
        ScriptedPreview preview;
        preview.answer = choice;
        const QString path = data("csv_duplicate_append.csv");
        const bool changed = titles != QStringList{"示例片名甲", "示例片名乙"};
        QCOMPARE(ImportFromFile(s(), screen, preview, path), changed);
        QCOMPARE(preview.shown, 1);
        // What the preview promised for an append.
        QCOMPARE(preview.append.added, 2);
        QCOMPARE(preview.append.duplicates, 2);

        QStringList asked;
        for (const auto& b : screen.boxes)
            asked << b.title;
        QCOMPARE(asked, boxes);
        if (boxes.contains(QStringLiteral("替换确认")))
            QCOMPARE(screen.boxes[0].text, Text::ReplaceQuestion(2, path, 4));
        QCOMPARE(this->titles(), titles);
        // One step for the recovery file, and the view re-evaluated.
        QCOMPARE(s().Changes, changes + (changed ? 1 : 0));
        QCOMPARE(s().ListCount, changed ? s().RecCount : 2);
        QCOMPARE(screen.log.contains(QStringLiteral("fillMainList:%1").arg(s().RecCount)), changed);
        if (changed) {
            QCOMPARE(screen.boxes.last().icon, MsgIcon::Information);
            QVERIFY(screen.boxes.last().text.contains(
                QStringLiteral("碟库现有 %1 条").arg(s().RecCount)));
        }
        for (int slot = 1; slot <= s().RecCount; ++slot)
            QCOMPARE(s().at(Field::Id, slot).number(), double(slot));

        // The whole import is one step, named after the file; undone, the
        // catalogue is the one before it.
        QCOMPARE(s().History.undoCount(), changed ? 1 : 0);
        if (!changed)
            return;
        QCOMPARE(Text::UndoItem(s()), QStringLiteral("撤销导入《csv_duplica…》"));
        Undo(s(), screen);
        QCOMPARE(this->titles(), (QStringList{"示例片名甲", "示例片名乙"}));
        Redo(s(), screen);
        QCOMPARE(this->titles(), titles);
    }

    void appendOnlyDuplicatesSaysSo()
    {
        ScriptedScreen screen;
        ScriptedPreview preview;
        QVERIFY(ImportFromFile(s(), screen, preview, data("csv_duplicate_append.csv")));
        QVERIFY2(preview.summary.contains(QStringLiteral("追加：新增 2 条，跳过重复 2 条")),
                 qPrintable(preview.summary));
        QVERIFY(screen.boxes.last().text.contains(QStringLiteral("跳过 2 条重复记录")));
    }

    // Nothing to lose: no second question.
    void replaceOfAnEmptyCatalogue()
    {
        m_state = State::create();
        ScriptedScreen screen;
        ScriptedPreview preview;
        preview.answer = ImportChoice::Replace;
        QVERIFY(ImportFromFile(s(), screen, preview, data("csv_duplicate_append.csv")));
        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(titles(), QStringList({"示例片名甲", "示例片名甲", "新片", "新片"}));
    }

    // Rows with errors are left out, as the preview said; the rest go in
    // and the message counts what was left out.
    void rowsWithErrorsLeftOut()
    {
        const quint64 changes = s().Changes;
        ScriptedScreen screen;
        ScriptedPreview preview;
        QVERIFY(ImportFromFile(s(), screen, preview, data("csv_three_bad_rows.csv")));
        QVERIFY2(preview.summary.contains(QStringLiteral("有错误、不导入：3 行")),
                 qPrintable(preview.summary));
        QCOMPARE(titles(), QStringList({"示例片名甲", "示例片名乙", "好一", "好二"}));
        QCOMPARE(s().Changes, changes + 1);
        QVERIFY2(screen.boxes.last().text.contains(QStringLiteral("3 行有错误，未导入")),
                 qPrintable(screen.boxes.last().text));
    }

    // An error no one row holds: the preview offers no import, and an
    // answer that slips through changes nothing.
    void wholeFileErrorImportsNothing()
    {
        const quint64 changes = s().Changes;
        ScriptedScreen screen;
        ScriptedPreview preview;
        preview.uses = {{1, Field::Title}}; // the title column moves; column 0 is left out
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("两个片名.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("片名,载体\r\n甲,DVD-5\r\n");
        f.close();
        // Both columns can't be the title: the second keeps it and the first
        // is left out, so the records have no media.
        QVERIFY(ImportFromFile(s(), screen, preview, path));
        QCOMPARE(titles(), QStringList({"示例片名甲", "示例片名乙", "DVD-5"}));
        QCOMPARE(s().Changes, changes + 1);

        ScriptedPreview cannot;
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(""); // no header row at all
        f.close();
        QVERIFY(!ImportFromFile(s(), screen, cannot, path));
        QVERIFY2(cannot.summary.contains(QStringLiteral("改正之前不能导入")),
                 qPrintable(cannot.summary));
        QCOMPARE(s().Changes, changes + 1);
    }

    void fileThatIsNotThere()
    {
        ScriptedScreen screen;
        ScriptedPreview preview;
        QVERIFY(!ImportFromFile(s(), screen, preview, QStringLiteral("/nonexistent/名单.csv")));
        QCOMPARE(preview.shown, 0);
        QCOMPARE(screen.boxes.size(), 1);
        QVERIFY2(screen.boxes[0].detail.contains(QStringLiteral("找不到文件")),
                 qPrintable(screen.boxes[0].detail));
    }

    // The limit counts what the catalogue holds already.
    void appendBeyondTheLimitChangesNothing()
    {
        for (int slot = 3; slot <= State::MaxRecords - 1; ++slot) {
            s().at(Field::Id, slot) = Cell(slot);
            s().at(Field::Title, slot) = Cell(QStringLiteral("片%1").arg(slot));
        }
        s().RecCount = State::MaxRecords - 1;
        const quint64 changes = s().Changes;
        ScriptedScreen screen;
        ScriptedPreview preview;
        QVERIFY(!ImportFromFile(s(), screen, preview, data("csv_duplicate_append.csv")));
        QVERIFY(!preview.append.fits);
        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
        QVERIFY2(screen.boxes[0].text.contains(QStringLiteral("记录太多")),
                 qPrintable(screen.boxes[0].text));
        QCOMPARE(s().RecCount, State::MaxRecords - 1);
        QCOMPARE(s().Changes, changes);
    }
};

QTEST_GUILESS_MAIN(TestImportCatalogue)
#include "tst_import_window.moc"
