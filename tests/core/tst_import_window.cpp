#include "catalogue_codec.h"
#include "file_support.h"
#include "import.h"
#include "lists.h"
#include "scripted_screen.h"
#include "undo.h"

#include <QtTest/QTest>

// The window's import: the importer's own check, the question how, and the
// catalogue in memory changed in one step, the lists following.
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
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("boxes");
        const QStringList before = {"示例片名甲", "示例片名乙"};
        QTest::newRow("append") << QList<Answer>{Answer::Yes}
                                << QStringList{"示例片名甲", "示例片名乙", "示例片名甲", "新片"}
                                << QStringList{"导入方式", "导入碟库"};
        QTest::newRow("replace") << QList<Answer>{Answer::No, Answer::Yes}
                                 << QStringList{"示例片名甲", "示例片名甲", "新片", "新片"}
                                 << QStringList{"导入方式", "替换确认", "导入碟库"};
        QTest::newRow("replace, then not sure") << QList<Answer>{Answer::No, Answer::No} << before
                                                << QStringList{"导入方式", "替换确认"};
        QTest::newRow("cancel") << QList<Answer>{Answer::Cancel} << before
                                << QStringList{"导入方式"};
    }
    void appendOrReplace()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, boxes);
        const quint64 changes = s().Changes;
        ScriptedScreen screen;
        screen.answers = answers;
        const QString path = data("csv_duplicate_append.csv");
        const bool changed = titles != QStringList{"示例片名甲", "示例片名乙"};
        QCOMPARE(ImportFromFile(s(), screen, path), changed);

        QStringList asked;
        for (const auto& b : screen.boxes)
            asked << b.title;
        QCOMPARE(asked, boxes);
        QCOMPARE(screen.boxes[0].buttons, MsgButtons::AppendReplaceCancel);
        QCOMPARE(screen.boxes[0].text, Text::ImportModeQuestion(path, 4, 2));
        if (boxes.contains(QStringLiteral("替换确认")))
            QCOMPARE(screen.boxes[1].text, Text::ReplaceQuestion(2, path, 4));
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
        screen.answers = {Answer::Yes};
        QVERIFY(ImportFromFile(s(), screen, data("csv_duplicate_append.csv")));
        QVERIFY(screen.boxes.last().text.contains(QStringLiteral("跳过 2 条重复记录")));
    }

    // Nothing to lose: no second question.
    void replaceOfAnEmptyCatalogue()
    {
        m_state = State::create();
        ScriptedScreen screen;
        screen.answers = {Answer::No};
        QVERIFY(ImportFromFile(s(), screen, data("csv_duplicate_append.csv")));
        QCOMPARE(screen.boxes.size(), 2);
        QCOMPARE(titles(), QStringList({"示例片名甲", "示例片名甲", "新片", "新片"}));
    }

    // Every error in one box, each with its line and column; no question,
    // nothing changed.
    void errorsListedAndNothingChanged()
    {
        const quint64 changes = s().Changes;
        ScriptedScreen screen;
        const QString path = data("csv_three_bad_rows.csv");
        QVERIFY(!ImportFromFile(s(), screen, path));
        QCOMPARE(screen.boxes.size(), 1);
        const auto& box = screen.boxes[0];
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(box.title, QStringLiteral("导入碟库"));
        QVERIFY2(box.text.startsWith(QStringLiteral("“csv_three_bad_rows.csv”中有 ")),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QStringLiteral("未导入任何记录，碟库未改动")));
        const QStringList detail = box.detail.split(u'\n');
        QVERIFY2(detail.size() >= 3, qPrintable(box.detail));
        for (const QString& line : detail)
            QVERIFY2(line.contains(
                         QRegularExpression(QStringLiteral("^第 \\d+ 行 [A-Z]+ 列（[^）]+）："))),
                     qPrintable(line));
        for (const char* row : {"第 3 行", "第 5 行", "第 6 行"})
            QVERIFY2(box.detail.contains(QString::fromUtf8(row)), row);
        QCOMPARE(titles(), QStringList({"示例片名甲", "示例片名乙"}));
        QCOMPARE(s().Changes, changes);
    }

    void fileThatIsNotThere()
    {
        ScriptedScreen screen;
        QVERIFY(!ImportFromFile(s(), screen, QStringLiteral("/nonexistent/名单.csv")));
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
        screen.answers = {Answer::Yes};
        QVERIFY(!ImportFromFile(s(), screen, data("csv_duplicate_append.csv")));
        QCOMPARE(screen.boxes.size(), 2);
        QCOMPARE(screen.boxes[1].icon, MsgIcon::Error);
        QVERIFY2(screen.boxes[1].text.contains(QStringLiteral("记录太多")),
                 qPrintable(screen.boxes[1].text));
        QCOMPARE(s().RecCount, State::MaxRecords - 1);
        QCOMPARE(s().Changes, changes);
    }
};

QTEST_GUILESS_MAIN(TestImportCatalogue)
#include "tst_import_window.moc"
