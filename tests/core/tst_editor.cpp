/*
 * Tests the record editor. DataLoad fills EditorFields from the slot named by EditRec, and
 * DataPut, EditorSave and EditorAddNext write the fields back into a State slot. PressCover,
 * PressChosen, CoverShown and Selected manage the Place, Media and Rating choice groups and their
 * five covers each. Tests make States with Named or StateWith and enter the editor through
 * AddRecord or EditRecord, which set EditRec and EditFlag. They then check slot contents, title
 * order, Ids and the ScriptedScreen's log and message boxes. CheckTxt's quote replacement and the
 * synopsis line-break conversions are checked on their own.
 */
#include "editor.h"
#include "lists.h"
#include "record_commands.h"
#include "scripted_screen.h"
#include "tst_views_fixture.h"

#include <QtTest/QTest>

// Registers these types with QVariant; QTest needs this to use Rec as a data column.
Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(Rec)

namespace {

QString Title(const State& s, int slot)
{
    return s.at(Field::Title, slot).text();
}

QStringList Titles(const State& s)
{
    QStringList out;
    // Lists titles in slot order, from slot 1 up to RecCount.
    for (int k = 1; k <= s.RecCount; ++k)
        out << Title(s, k);
    return out;
}

// Each record gets the same rating and location. View::All lets RefreshList list the records.
std::unique_ptr<State> Named(const QStringList& titles)
{
    QList<Rec> recs;
    for (const QString& t : titles)
        recs.append({.title = t, .rating = "★", .location = "B"});
    auto s = StateWith(recs);
    s->ViewMode = View::All;
    return s;
}

// Sets only the title box; every other field keeps its EditorFields default.
EditorFields Entry(const QString& title)
{
    EditorFields f;
    f.data1 = title;
    return f;
}

// Which of a group's five covers are shown.
QList<bool> Covers(const EditorFields& f, Choice group)
{
    QList<bool> out;
    for (int i = 0; i < 5; ++i)
        out << CoverShown(f, group, i);
    return out;
}

} // namespace

class TestEditor : public QObject
{
    Q_OBJECT

private slots:
    void checkTxt_data();
    void checkTxt();
    void dataPutReplacesQuotes_data();
    void dataPutReplacesQuotes();
    void dataPutWaitingFlag_data();
    void dataPutWaitingFlag();
    void emptyEntryStoresEmptyRecord();
    void dataClear();
    void dataLoad_data();
    void dataLoad();
    void choiceGroups_data();
    void choiceGroups();
    void saveAndClose_data();
    void saveAndClose();
    void addAndContinueOrder_data();
    void addAndContinueOrder();
    void addAndContinueLimit();
    void addAndContinueNotInEditMode();
    void searchFollowsAnEdit();
    void synopsisLineBreaks_data();
    void synopsisLineBreaks();
};

void TestEditor::checkTxt_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // CheckTxt turns each ASCII double quote into a single quote and leaves every other character,
    // including curly quotes and line breaks, as it is.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no quote") << "攻壳机动队 S.A.C."
                              << "攻壳机动队 S.A.C.";
    QTest::newRow("around") << "\"Ghost\""
                            << "'Ghost'";
    QTest::newRow("only quotes") << "\"\"\""
                                 << "'''";
    QTest::newRow("between CJK") << "星之\"声\""
                                 << "星之'声'";
    QTest::newRow("apostrophes and full-width quotes stay") << "it's “好”"
                                                            << "it's “好”";
    QTest::newRow("line breaks stay") << "a\"\r\nb"
                                      << "a'\r\nb";
}

void TestEditor::checkTxt()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    // CheckTxt returns a new string and must leave its argument unchanged.
    const QString before = in;
    QCOMPARE(CheckTxt(in), out);
    QCOMPARE(in, before);
}

void TestEditor::dataPutReplacesQuotes_data()
{
    QTest::addColumn<int>("box"); // 1, 4, 7 or 8
    QTest::addColumn<int>("field");
    QTest::newRow("title") << 1 << int(Field::Title);
    QTest::newRow("type") << 4 << int(Field::Genre);
    QTest::newRow("synopsis") << 7 << int(Field::Synopsis);
    QTest::newRow("disc number") << 8 << int(Field::DiscNo);
}

void TestEditor::dataPutReplacesQuotes()
{
    QFETCH(int, box);
    QFETCH(int, field);
    auto s = Named({"a"});
    s->EditRec = 1;
    s->EditFlag = 1;
    EditorFields f;
    DataLoad(*s, f);
    const QString typed = QStringLiteral("\"x\" 说 \"y\"");
    // Indexed by box number 1 to 8. A nullptr marks a box this test does not type into.
    QString* target[] = {nullptr, &f.data1, nullptr,  nullptr, &f.data4,
                         nullptr, nullptr,  &f.data7, &f.data8};
    *target[box] = typed;
    DataPut(*s, f);
    QCOMPARE(s->at(field, 1).text(), QStringLiteral("'x' 说 'y'"));
    // Each quote is swapped one for one, so the stored length matches the typed length.
    QCOMPARE(target[box]->size(), s->at(field, 1).text().size());
    // The other boxes store what they showed.
    for (int other :
         {int(Field::Title), int(Field::Genre), int(Field::Synopsis), int(Field::DiscNo)}) {
        if (other != field)
            QCOMPARE(s->at(other, 1).text(),
                     other == Field::Title ? QStringLiteral("a") : QString());
    }
}

void TestEditor::dataPutWaitingFlag_data()
{
    QTest::addColumn<int>("editFlag");
    QTest::addColumn<int>("slotFlag");
    QTest::addColumn<int>("stored");
    // An add (EditFlag 0) over a slot whose Waiting flag is 1 stores 0. An edit keeps the slot's
    // own flag.
    QTest::newRow("added over a waiting leftover") << 0 << 1 << 0;
    QTest::newRow("edited, waiting") << 1 << 1 << 1;
    QTest::newRow("edited, not waiting") << 1 << 0 << 0;
}

void TestEditor::dataPutWaitingFlag()
{
    QFETCH(int, editFlag);
    QFETCH(int, slotFlag);
    QFETCH(int, stored);
    auto s = Named({"a", "b"});
    s->at(Field::Waiting, 2) = Cell(slotFlag);
    // The Spare cell must come through DataPut untouched.
    s->at(Field::Spare, 2) = Cell(33);
    s->EditRec = 2;
    s->EditFlag = editFlag;
    DataPut(*s, Entry(QStringLiteral("new")));
    QCOMPARE(s->at(Field::Waiting, 2), Cell(stored));
    QCOMPARE(s->at(Field::Spare, 2), Cell(33));
    // DataPut gives the slot an Id equal to its slot number, 2.
    QCOMPARE(s->at(Field::Id, 2), Cell(2));
    QCOMPARE(Title(*s, 2), QStringLiteral("new"));
}

void TestEditor::emptyEntryStoresEmptyRecord()
{
    // A delete leaves a stale copy in the slot above RecCount; an empty entry
    // must overwrite all of it.
    auto s = Named({"a"});
    PutRecord(*s, 2,
              {.title = "stale",
               .media = "MPEG",
               .discs = 4,
               .genre = "g",
               .rating = "★",
               .location = "D",
               .synopsis = "s",
               .discNo = "n",
               .waiting = 1});
    s->at(Field::Id, 2) = Cell(0);
    ScriptedScreen screen;
    s->EditFlag = 0;
    s->EditRec = 0; // empty main list
    EditorFields f;
    DataClear(f);
    EditorSave(*s, screen, f);

    // The empty entry becomes slot 2: RecCount grows to 2 and every stale value is replaced.
    QCOMPARE(s->RecCount, 2);
    QCOMPARE(s->at(Field::Id, 2), Cell(2));
    for (int field : {1, 2, 4, 5, 6, 7, 8})
        QCOMPARE(s->at(field, 2), Cell(QString()));
    // The Discs and Waiting cells must hold the number 0, not an empty string.
    QCOMPARE(s->at(Field::Discs, 2), Cell(0));
    QCOMPARE(s->at(Field::Waiting, 2), Cell(0));
}

void TestEditor::dataClear()
{
    // The initialiser fills data1, data4, data7, data8, discPosition, selPlace, selMedia and
    // selRating, in that order.
    EditorFields f{"t", "g", "s", "n", 12, "A-1", "MPEG", "★"};
    DataClear(f);
    QVERIFY(f.data1.isEmpty() && f.data4.isEmpty() && f.data7.isEmpty() && f.data8.isEmpty());
    // Position 99 shows as a disc count of "0", since DiscText shows 99 minus the position.
    QCOMPARE(f.discPosition, 99);
    QCOMPARE(DiscText(f), QStringLiteral("0"));
    for (Choice g : {Choice::Place, Choice::Media, Choice::Rating}) {
        QCOMPARE(Selected(f, g), QString());
        // With nothing chosen, all five covers of each group are shown.
        QCOMPARE(Covers(f, g), QList<bool>(5, true));
    }
}

void TestEditor::dataLoad_data()
{
    QTest::addColumn<Rec>("rec");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<int>("position");

    // 3 discs load as position 96 (99 − 3), and each group picks its matching value.
    QTest::newRow("all chosen")
        << Rec{.media = "DVD-9", .discs = 3, .rating = "☆", .location = "A-2"} << "A-2"
        << "DVD-9"
        << "☆" << 96;
    // These are the last values of each group. 99 discs load as position 0.
    QTest::newRow("last values, 99 discs")
        << Rec{.media = "CDROM", .discs = 99, .rating = "★", .location = "D"} << "D"
        << "CDROM"
        << "★" << 0;
    // Matching is exact: a lowercase medium, a trailing space or a missing hyphen selects nothing,
    // and 0 discs give position 99.
    QTest::newRow("near misses choose nothing")
        << Rec{.media = "dvd-5", .discs = 0, .rating = "★★ ", .location = "A1"} << ""
        << ""
        << "" << 99;
    QTest::newRow("empty fields") << Rec{} << ""
                                  << ""
                                  << "" << 99;
    // A hand-edited count the counter cannot hold shows the nearest it can.
    QTest::newRow("too many discs") << Rec{.discs = 150} << ""
                                    << ""
                                    << "" << 0;
    // A negative count shows as 0 discs, position 99.
    QTest::newRow("negative discs") << Rec{.discs = -3} << ""
                                    << ""
                                    << "" << 99;
}

void TestEditor::dataLoad()
{
    QFETCH(Rec, rec);
    QFETCH(QString, place);
    QFETCH(QString, media);
    QFETCH(QString, rating);
    QFETCH(int, position);

    // A quote and a CR LF pair check that DataLoad copies the text fields without changing them.
    rec.title = QStringLiteral("题\"名");
    rec.genre = QStringLiteral("科幻");
    rec.synopsis = QStringLiteral("一\r\n二");
    rec.discNo = QStringLiteral("B-12");
    auto s = Named({"x", "y"});
    PutRecord(*s, 2, rec);
    s->EditRec = 2;
    s->EditFlag = 1;

    // Every field starts with a value that differs from the record, to prove DataLoad overwrites
    // each one.
    EditorFields f{"old", "old", "old", "old", 5, "C", "MPEG", "★★"};
    DataLoad(*s, f);
    QCOMPARE(f.data1, rec.title); // the box shows the field as it is
    QCOMPARE(f.data4, rec.genre);
    QCOMPARE(f.data7, rec.synopsis);
    QCOMPARE(f.data8, rec.discNo);
    QCOMPARE(f.selPlace, place);
    QCOMPARE(f.selMedia, media);
    QCOMPARE(f.selRating, rating);
    QCOMPARE(f.discPosition, position);
    QCOMPARE(DiscText(f), QString::number(99 - position));
    for (Choice g : {Choice::Place, Choice::Media, Choice::Rating}) {
        // The index is −1 when nothing is chosen, so then all five covers must be shown.
        const int chosen = ChoiceValues(g).indexOf(Selected(f, g));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(CoverShown(f, g, i), i != chosen);
    }
}

void TestEditor::choiceGroups_data()
{
    QTest::addColumn<QStringList>("presses"); // "c2": cover of value 2, "k2": its chosen look
    QTest::addColumn<int>("chosen");          // index, -1 for none

    QTest::newRow("choose") << QStringList{"c3"} << 3;
    QTest::newRow("another replaces it") << QStringList{"c0", "c1"} << 1;
    QTest::newRow("chosen look clears") << QStringList{"c0", "c1", "k1"} << -1;
    QTest::newRow("choose again after clearing") << QStringList{"c4", "k4", "c2"} << 2;
    // Pressing the chosen look of a value that is not chosen leaves the choice as it was.
    QTest::newRow("a covered look cannot clear") << QStringList{"c0", "k3"} << 0;
}

void TestEditor::choiceGroups()
{
    QFETCH(QStringList, presses);
    QFETCH(int, chosen);

    for (Choice g : {Choice::Place, Choice::Media, Choice::Rating}) {
        EditorFields f;
        // Only the group under test starts empty. The others are preset so that the test can check
        // they stay untouched.
        f.selPlace = g == Choice::Place ? QString() : QStringLiteral("B");
        f.selMedia = g == Choice::Media ? QString() : QStringLiteral("MPEG");
        f.selRating = g == Choice::Rating ? QString() : QStringLiteral("★");
        const EditorFields others = f;
        for (const QString& p : presses) {
            // The number after the letter is the value's index in the group.
            const int i = p.mid(1).toInt();
            if (p.startsWith(u'c'))
                PressCover(f, g, i);
            else
                PressChosen(f, g, i);
            // After every press the pictures say exactly what the group holds.
            const int held = ChoiceValues(g).indexOf(Selected(f, g));
            QCOMPARE(Covers(f, g).count(false), held < 0 ? 0 : 1);
            if (held >= 0)
                QVERIFY(!CoverShown(f, g, held));
        }
        QCOMPARE(Selected(f, g), chosen < 0 ? QString() : ChoiceValues(g).at(chosen));
        // The other groups are untouched.
        for (Choice o : {Choice::Place, Choice::Media, Choice::Rating}) {
            if (o != g)
                QCOMPARE(Selected(f, o), Selected(others, o));
        }
    }
}

void TestEditor::saveAndClose_data()
{
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("editFlag");
    QTest::addColumn<QStringList>("titles");

    // View 0 has no current row, so the new record is appended. In the all-records view with row 2
    // current, it goes before that row's record. An edit rewrites slot 2.
    QTest::newRow("add, no current row appends") << 0 << 0 << 0 << QStringList{"a", "b", "c", "N"};
    QTest::newRow("add before the current row") << 5 << 2 << 0 << QStringList{"a", "N", "b", "c"};
    QTest::newRow("edit rewrites in place") << 5 << 2 << 1 << QStringList{"a", "N", "c"};
}

void TestEditor::saveAndClose()
{
    QFETCH(int, viewMode);
    QFETCH(int, listRow);
    QFETCH(int, editFlag);
    QFETCH(QStringList, titles);

    auto s = Named({"a", "b", "c"});
    s->ViewMode = View(viewMode);
    ScriptedScreen screen;
    RefreshList(*s, screen);
    s->ListRow = listRow;
    if (editFlag)
        EditRecord(*s, screen);
    else
        AddRecord(*s, screen);
    // Clearing the log lets its first and last entries be checked as coming from the save alone.
    screen.log.clear();

    EditorFields f = Entry(QStringLiteral("N"));
    // Position 90 must be stored as 9 discs (99 − 90).
    f.discPosition = 90;
    // Media cover 2 stands for "MPEG", as the stored media check below expects.
    PressCover(f, Choice::Media, 2);
    EditorSave(*s, screen, f);
    QCOMPARE(Titles(*s), titles);
    const int slot = titles.indexOf(QStringLiteral("N")) + 1;
    // EditRec ends on the slot where the saved record now sits.
    QCOMPARE(s->EditRec, slot);
    QCOMPARE(s->at(Field::Discs, slot), Cell(9));
    QCOMPARE(s->at(Field::Media, slot).text(), QStringLiteral("MPEG"));
    // Rebuilt before the main window comes back.
    QCOMPARE(screen.log.last(), QStringLiteral("Form2_Close"));
    // In view 0 the list is filled with no rows; otherwise it holds every title.
    QCOMPARE(screen.log.first(),
             QStringLiteral("fillMainList:%1").arg(viewMode ? titles.size() : 0));
}

void TestEditor::addAndContinueOrder_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("viewMode");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<QStringList>("titles");

    // Each record is inserted before the current record, so later entries land earlier: D, C, B,
    // A.
    QTest::newRow("ahead of the current record, last entered first")
        << QStringList{"x1", "x2", "x3"} << 5 << 2
        << QStringList{"x1", "D", "C", "B", "A", "x2", "x3"};
    QTest::newRow("no view: appended in order")
        << QStringList{"x1", "x2"} << 0 << 0 << QStringList{"x1", "x2", "A", "B", "C", "D"};
    // The first one is appended, then the list has a current row.
    QTest::newRow("empty catalogue, all records view")
        << QStringList{} << 5 << 0 << QStringList{"D", "C", "B", "A"};
}

void TestEditor::addAndContinueOrder()
{
    QFETCH(QStringList, existing);
    QFETCH(int, viewMode);
    QFETCH(int, listRow);
    QFETCH(QStringList, titles);

    auto s = Named(existing);
    s->ViewMode = View(viewMode);
    ScriptedScreen screen;
    RefreshList(*s, screen);
    s->ListRow = listRow;
    AddRecord(*s, screen);

    // A, B and C go in through EditorAddNext, which keeps the editor open; D goes in through the
    // final EditorSave.
    for (const QString t : {"A", "B", "C"}) {
        EditorFields f = Entry(t);
        PressCover(f, Choice::Place, 1);
        // Position 0 means 99 discs, which is checked on record B below.
        f.discPosition = 0;
        QVERIFY(EditorAddNext(*s, screen, f));
        // Cleared for the next record.
        QCOMPARE(f.data1, QString());
        QCOMPARE(f.selPlace, QString());
        QCOMPARE(f.discPosition, 99);
    }
    QVERIFY(!screen.log.contains("Form2_Close"));
    EditorSave(*s, screen, Entry(QStringLiteral("D")));
    QVERIFY(screen.boxes.isEmpty());
    QCOMPARE(Titles(*s), titles);
    for (int k = 1; k <= s->RecCount; ++k) {
        // After the inserts, every slot's Id must again equal its slot number.
        QCOMPARE(s->at(Field::Id, k), Cell(k));
        if (Title(*s, k) == QStringLiteral("B"))
            QCOMPARE(s->at(Field::Discs, k), Cell(99));
    }
}

void TestEditor::addAndContinueLimit()
{
    auto s = LoadedState();
    // Fills 4998 slots directly, leaving room for two more records.
    for (int k = 1; k <= 4998; ++k) {
        s->at(Field::Id, k) = Cell(k);
        s->at(Field::Title, k) = Cell(QStringLiteral("r%1").arg(k));
    }
    s->RecCount = 4998;
    ScriptedScreen screen;
    AddRecord(*s, screen);
    // AddRecord's last action is to open the editor.
    QCOMPARE(screen.log.last(), QStringLiteral("Form2_Open"));

    EditorFields f = Entry(QStringLiteral("4999th"));
    QVERIFY(EditorAddNext(*s, screen, f));
    QCOMPARE(s->RecCount, 4999);
    QCOMPARE(Title(*s, 4999), QStringLiteral("4999th"));

    f = Entry(QStringLiteral("5000th"));
    PressCover(f, Choice::Rating, 0);
    const EditorFields typed = f;
    screen.log.clear();
    // With 4999 records, EditorAddNext refuses the next one: it shows a single error box, logs
    // only the message, keeps RecCount at 4999 and leaves the entry as typed.
    QVERIFY(!EditorAddNext(*s, screen, f));
    QCOMPARE(screen.boxes.size(), 1);
    QCOMPARE(screen.boxes[0].icon, MsgIcon::Error);
    QCOMPARE(screen.boxes[0].buttons, MsgButtons::Ok);
    QCOMPARE(screen.boxes[0].text, QStringLiteral("当前碟库已满，无法再添加新记录。"));
    QCOMPARE(screen.boxes[0].title, QStringLiteral("碟库满"));
    QCOMPARE(screen.log, QStringList{"message:碟库满"});
    QCOMPARE(s->RecCount, 4999);
    QCOMPARE(f.data1, typed.data1); // the entry stays on screen
    QCOMPARE(f.selRating, typed.selRating);

    // EditorSave still stores the refused entry, as record 5000.
    EditorSave(*s, screen, f);
    QCOMPARE(s->RecCount, 5000);
    QCOMPARE(Title(*s, 5000), QStringLiteral("5000th"));
    // Rating cover 0 stands for "★★★★".
    QCOMPARE(s->at(Field::Rating, 5000).text(), QStringLiteral("★★★★"));
    // The save adds no message box of its own.
    QCOMPARE(screen.boxes.size(), 1);
}

void TestEditor::addAndContinueNotInEditMode()
{
    auto s = Named({"a", "b"});
    ScriptedScreen screen;
    RefreshList(*s, screen);
    s->ListRow = 2;
    // In edit mode, EditorAddNext must return false, change no record, keep the entry and log
    // nothing.
    EditRecord(*s, screen);
    screen.log.clear();
    EditorFields f = Entry(QStringLiteral("N"));
    QVERIFY(!EditorAddNext(*s, screen, f));
    QCOMPARE(Titles(*s), (QStringList{"a", "b"}));
    QCOMPARE(f.data1, QStringLiteral("N"));
    QVERIFY(screen.log.isEmpty());
}

// A search result is a view like any other: an edit that takes a record out
// of it takes it out of the list.
void TestEditor::searchFollowsAnEdit()
{
    auto s = Named({"abc one", "xyz", "abc two"});
    // A title search for "abc" lists slots 1 and 3.
    s->ViewMode = View::FindTitle;
    s->FindMsgValue = QStringLiteral("abc");
    ScriptedScreen screen;
    RefreshList(*s, screen);
    QCOMPARE(Listed(*s), QList<int>({1, 3}));
    s->ListRow = 1;
    EditRecord(*s, screen);
    EditorFields f;
    DataLoad(*s, f);
    // The new title no longer matches "abc", so saving rebuilds the list without slot 1.
    f.data1 = QStringLiteral("renamed");
    EditorSave(*s, screen, f);
    QCOMPARE(Listed(*s), QList<int>({3}));
    // The row number stays at 1, which now holds slot 3, and the panel shows that record.
    QCOMPARE(s->ListRow, 1);
    QCOMPARE(screen.details[int(DetailLabel::Data1)], QStringLiteral("《abc two》"));
}

void TestEditor::synopsisLineBreaks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::newRow("none") << "一行"
                          << "一行";
    // Stored synopses use CR LF pairs, while the box uses bare LFs.
    QTest::newRow("CR LF pairs") << "a\r\nb\r\n\r\nc"
                                 << "a\nb\n\nc";
    QTest::newRow("trailing break") << "a\r\n"
                                    << "a\n";
}

void TestEditor::synopsisLineBreaks()
{
    QFETCH(QString, stored);
    QFETCH(QString, box);
    // Both directions are checked, so each conversion must undo the other exactly.
    QCOMPARE(SynopsisForBox(stored), box);
    QCOMPARE(SynopsisFromBox(box), stored);
}

QTEST_GUILESS_MAIN(TestEditor)
#include "tst_editor.moc"
