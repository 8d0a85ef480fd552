#include "app_screen.h"
#include "app_setup.h"
#include "drawer.h"
#include "form0.h"
#include "form1.h"
#include "form2.h"
#include "lifecycle.h"
#include "picture_box.h"
#include "record_list.h"
#include "window_support.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// The save writes the day into the file's header; this run always saves on
// one known day.
class FixedDayScreen : public AppScreen
{
public:
    using AppScreen::AppScreen;
    QDateTime now() const override { return QDateTime(QDate(2004, 1, 15), QTime(10, 30)); }
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One run of the program from start to saving exit: a catalogue is loaded,
// a record added, one edited and one deleted through the windows, and the
// files on disk are compared byte by byte.
class TestEndToEnd : public QObject
{
    Q_OBJECT

    // Mouse events through a window, so the platform decides which control
    // lies on top.
    static QPoint in(QWidget* window, QWidget* w) { return w->mapTo(window, w->rect().center()); }
    static void moveOver(QWidget* window, QWidget* w)
    {
        QTest::mouseMove(window->windowHandle(), in(window, w));
    }
    static void clickOn(QWidget* window, QWidget* w)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, in(window, w));
    }
private slots:
    void initTestCase() { setupApplication(*qApp); }

    void addEditDeleteAndSaveOnExit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString data = QStringLiteral(MIRELDA_TESTDATA);
        const QByteArray start = ReadAll(data + "/end_to_end_start.ini");
        const QByteArray saved = ReadAll(data + "/end_to_end_saved.ini");
        QVERIFY(!start.isEmpty() && !saved.isEmpty());
        QVERIFY(QFile::copy(data + "/end_to_end_start.ini", dir.filePath("Anime.ini")));

        auto state = State::create();
        State& s = *state;
        s.DataDir = dir.path();
        FixedDayScreen screen(s);
        bool ended = false;
        screen.setExitHandler([&] { ended = true; });
        QStringList asked;
        screen.setAnswerer([&](MsgIcon, MsgButtons, const QString& text, const QString&) {
            asked << text;
            return Answer::Yes;
        });

        // Start: the splash window's tick loads and hands over.
        Main(s, screen);
        QVERIFY(screen.splash());
        QTRY_VERIFY(screen.mainWindow() && !screen.splash());
        Form1* w = screen.mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(s.RecCount, 3);
        QCOMPARE(s.ViewMode, View::None);
        QVERIFY(!w->animePad()->isHidden());

        // Open the drawer on its own timer and show all records.
        Drawer* drawer = w->drawer();
        clickOn(w, drawer->comPad());
        QTRY_COMPARE(drawer->slide().offset, DrawerSlide::OpenOffset);
        QVERIFY(!drawer->openTimer()->isActive());
        clickOn(w, drawer->picture("Com5"));
        QCOMPARE(s.ListCount, 3);

        // Add a record before the third row.
        ClickRow(w->animeBox(), 2);
        moveOver(w, drawer->picture("MCPad1"));
        clickOn(w, drawer->picture("MainCom1"));
        Form2* ed = screen.editor();
        QVERIFY(ed && ed->isVisible());
        QVERIFY(!w->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(ed));
        TypeText(ed->findChild<QLineEdit*>("Data1"), QStringLiteral("龙猫"));
        TypeText(ed->findChild<QLineEdit*>("Data4"), QStringLiteral("动画"));
        TypeText(ed->findChild<QLineEdit*>("Data8"), QStringLiteral("D-04"));
        TypeText(ed->findChild<QPlainTextEdit*>("Data7"), QStringLiteral("龙猫的故事"));
        for (const char* cover : {"DAT1_5P", "DAT2_3P", "DAT3_3P"}) // D, MPEG, ★★
            clickOn(ed, ed->findChild<PictureBox*>(cover));
        auto* disc = ed->findChild<QScrollBar*>("Disc");
        for (int i = 0; i < 3; ++i)
            disc->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(ed->findChild<QLineEdit*>("Data3")->text(), QStringLiteral("3"));
        moveOver(ed, ed->findChild<PictureBox*>("Com2P"));
        clickOn(ed, ed->findChild<PictureBox*>("Com2"));
        QVERIFY(!ed->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(s.RecCount, 4);
        QCOMPARE(s.at(Field::Title, 3).text(), QStringLiteral("龙猫"));

        // Edit the first record: another disc number and grade.
        ClickRow(w->animeBox(), 0);
        moveOver(w, drawer->picture("MCPad2"));
        clickOn(w, drawer->picture("MainCom2"));
        QVERIFY(ed->isVisible());
        QCOMPARE(ed->windowTitle(), QStringLiteral("编辑 -「星之声」"));
        auto* discNo = ed->findChild<QLineEdit*>("Data8");
        QCOMPARE(discNo->text(), QStringLiteral("A-01"));
        discNo->setFocus();
        QTest::keyClick(discNo, Qt::Key_A, Qt::ControlModifier);
        TypeText(discNo, QStringLiteral("A-11"));
        clickOn(ed, ed->findChild<PictureBox*>("DAT3_2P")); // ★★★
        moveOver(ed, ed->findChild<PictureBox*>("Com2P"));
        clickOn(ed, ed->findChild<PictureBox*>("Com2"));
        QVERIFY(w->isVisible());

        // Delete the record that the addition moved to the fourth row.
        ClickRow(w->animeBox(), 3);
        moveOver(w, drawer->picture("MCPad3"));
        clickOn(w, drawer->picture("MainCom3"));
        QCOMPARE(s.RecCount, 3);

        // End with saving: the splash window's tick writes both files.
        moveOver(w, drawer->picture("CEPad"));
        clickOn(w, drawer->picture("ComEND"));
        QVERIFY(screen.splash());
        QTRY_VERIFY(ended);
        QCOMPARE(asked, (QStringList{QStringLiteral("确实要删除《秒速五厘米》的记录吗？"),
                                     Text::AskExitText}));
        QCOMPARE(ReadAll(dir.filePath("Backup.txt")), start);
        QCOMPARE(ReadAll(dir.filePath("Anime.ini")), saved);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
