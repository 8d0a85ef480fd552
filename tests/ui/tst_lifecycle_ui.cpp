/*
 * Drives the real start and exit windows under QtTest: the splash form, the compiled-in pictures,
 * the window icon, message boxes, the read-error box and the main window's close path. Most tests
 * build their own State with DataDir pointed at a temporary folder and wrap it in an AppScreen.
 * Questions are answered either by a single-shot timer that finds the active modal QMessageBox and
 * clicks a button, or by an answerer callback set on the screen. Exits are counted through an exit
 * handler set on the screen, so a test can check whether the program would end.
 */
#include "app_screen.h"
#include "app_setup.h"
#include "form0.h"
#include "form1.h"
#include "lifecycle.h"
#include "pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

// The real windows of start and exit, on the offscreen platform.
class TestLifecycleUi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Tests that use m_dir as their data folder rely on this check having passed first.
        QVERIFY(m_dir.isValid());
        setupApplication(*qApp);
    }

    // Checks that the splash is a fixed 500×300 frameless window, disabled so that a click reaches
    // nothing, and that its 100 ms timer calls the load callback exactly once and then stops.
    void splashWindowTakesNoInputAndTicksOnce()
    {
        auto s = State::create();
        s->DataDir = m_dir.path();
        AppScreen screen(*s);
        int loads = 0;
        Form0 splash([&] { ++loads; });
        QCOMPARE(splash.size(), QSize(500, 300));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!splash.isEnabled());
        QCOMPARE(splash.timer()->interval(), 100);
        QVERIFY(splash.timer()->isActive());
        splash.show();
        QTest::mouseClick(&splash, Qt::LeftButton);
        // No event loop has run since the timer started, so neither the click nor the timer can
        // have caused a load yet.
        QCOMPARE(loads, 0);
        QTRY_COMPARE_WITH_TIMEOUT(loads, 1, 2000);
        QVERIFY(!splash.timer()->isActive());
        // Three more timer intervals pass here, so a second load call would show up in the count.
        QTest::qWait(300);
        QCOMPARE(loads, 1);
    }

    // The splash's picture is compiled in as raw pixels: drawn, it is the
    // JPEG's picture to the pixel.
    void splashDrawsItsPicture()
    {
        Form0 splash([] {});
        // Stopping the timer keeps the load callback from firing while the splash is rendered.
        splash.timer()->stop();
        const QImage jpeg =
            QImage(QStringLiteral(":/Splash.jpg")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(jpeg.size(), QSize(500, 300));
        QImage drawn(splash.size(), QImage::Format_RGB32);
        // Filling with black first means any pixel the splash leaves unpainted would differ from
        // the JPEG.
        drawn.fill(Qt::black);
        splash.render(&drawn);
        QCOMPARE(drawn, jpeg);
    }

    // Every JPEG of one scale loads as the JPEG's own pixels. Only the
    // splash's also comes as raw pixels decoded at build time, the same to
    // the pixel; the others are decoded when first asked for.
    void everyPictureLoadsAsItsJpeg_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("raw");
        // Walks every resource JPEG, including those in subfolders. Names containing @2x are
        // skipped, so each row is one picture at one scale.
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.jpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
        int rows = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QLatin1String("@2x"))) {
                // The raw column is true only for :/Splash.jpg.
                QTest::newRow(qPrintable(path)) << path << (path == QLatin1String(":/Splash.jpg"));
                ++rows;
            }
        }
        // A floor of 40 rows keeps the test from passing with an empty or truncated resource list.
        QVERIFY(rows >= 40);
    }
    void everyPictureLoadsAsItsJpeg()
    {
        QFETCH(QString, path);
        QFETCH(bool, raw);
        const QImage jpeg = QImage(path).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!jpeg.isNull());
        // For every picture other than the splash, RawPicture must return a null image, which is
        // what raw=false checks.
        const QImage pixels = RawPicture(path);
        QCOMPARE(!pixels.isNull(), raw);
        if (raw)
            QCOMPARE(pixels, jpeg);
        // Whichever way it is sourced, LoadPicture must give exactly the JPEG's pixels.
        QCOMPARE(LoadPicture(path).toImage().convertToFormat(QImage::Format_RGB32), jpeg);
    }

    // The program's icon, read a size at a time when asked for.
    void programIconInEverySize_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("drawn");
        for (int side : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%d", side) << side << side;
        // Asking for 24 draws the 32 image, which is then bounded to 24×24, so got is 24×24 and
        // the pixel comparison below is skipped.
        QTest::newRow("24 from 32") << 24 << 32;
        // Asking for 512 gives the 256 image unscaled, since 256×256 bounded to 512×512 stays
        // 256×256; it is compared pixel for pixel.
        QTest::newRow("512 as 256") << 512 << 256;
    }
    void programIconInEverySize()
    {
        QFETCH(int, side);
        QFETCH(int, drawn);
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(),
                 QList<QSize>({{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
        const QImage got = icon.pixmap(QSize(side, side)).toImage();
        const QImage png(QStringLiteral(":/icons/mirelda-%1.png").arg(drawn));
        QVERIFY(!png.isNull());
        QCOMPARE(got.size(), QSize(drawn, drawn).boundedTo(QSize(side, side)));
        // Compared as the pixmap keeps it: premultiplying rounds differently
        // on different processors, and back again is off by one here and there.
        if (side == drawn || side > drawn)
            QCOMPARE(got, png.convertToFormat(got.format()));
    }

    void realMessageBoxHasChineseButtonsAndDefault()
    {
        auto s = State::create();
        s->DataDir = m_dir.path();
        AppScreen screen(*s);
        QString seenTitle, seenText;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QStringList seenButtons;
        QString defaultText;
        // Fires inside the modal loop that screen.message starts. It records what the box shows,
        // then clicks Cancel so that message returns.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenIcon = box->icon();
            for (QAbstractButton* b : box->buttons())
                seenButtons << b->text();
            if (box->defaultButton())
                defaultText = box->defaultButton()->text();
            box->button(QMessageBox::Cancel)->click();
        });
        const Answer a = screen.message(MsgIcon::Question, MsgButtons::YesNoCancel,
                                        Text::AskExitText, Text::SaveTitle);
        // Clicking Cancel must come back as Answer::Cancel.
        QCOMPARE(a, Answer::Cancel);
        QCOMPARE(seenTitle, QStringLiteral("保存提示"));
        QCOMPARE(seenText, QStringLiteral("结束前是否保存当前资料库？"));
        QCOMPARE(seenIcon, QMessageBox::Question);
        QCOMPARE(seenButtons.size(), 3);
        // Qt's own Chinese translation names the standard buttons.
        QVERIFY2(seenButtons.join(' ').contains(QStringLiteral("是")),
                 qPrintable(seenButtons.join(',')));
        // Yes must be the default button, the one Enter would press.
        QVERIFY(defaultText.contains(QStringLiteral("是")));
    }

    // The diagnosis of a damaged file is folded away under the unchanged question.
    void readErrorBoxShowsWhereTheFileFails()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("Anime.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line is 14 bytes including its CRLF. On the second line, the eighth field's
        // quote is character 22, after 21 bytes, so its offset is 14+21=35, and that quote never
        // closes.
        f.write("\"2003-12-24\"\r\n1,\"a\",\"\",1,\"\",\"\",\"B\",\"never closed\r\n");
        f.close();
        auto s = State::create();
        s->DataDir = dir.path();
        AppScreen screen(*s);
        bool ended = false;
        screen.setExitHandler([&] { ended = true; });
        QString title, text, detail;
        QList<QMessageBox::StandardButton> buttons;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            text = box->text();
            detail = box->detailedText();
            for (QAbstractButton* b : box->buttons())
                if (box->standardButton(b) != QMessageBox::NoButton)
                    buttons << box->standardButton(b);
            // Answering No to the read-error box must reach the exit handler, as the check on
            // ended shows.
            box->button(QMessageBox::No)->click();
        });
        LoadDatabase(*s, screen);
        QVERIFY(ended);
        QCOMPARE(title, Text::ReadErrorTitle);
        QCOMPARE(text, Text::ReadErrorText);
        // Sorting makes the check independent of the order in which the box lays out its buttons.
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(buttons, QList({QMessageBox::Yes, QMessageBox::No}));
        QCOMPARE(detail, f.fileName() +
                             QStringLiteral("：第 2 行第 22 列（字节偏移 35）：第 1 条记录的第 8 "
                                            "个字段（简介）：引号开始的文本到文件结束都没有结束"));
    }

    void mainWindowFrame()
    {
        auto s = State::create();
        s->DataDir = m_dir.path();
        AppScreen screen(*s);
        screen.showMain();
        Form1* w = screen.mainWindow();
        QVERIFY(w);
        // Besides the fixed title, equal minimum and maximum sizes fix the window size, and the
        // flags below remove every title-bar button and the system menu.
        QCOMPARE(w->windowTitle(), QStringLiteral("Mirelda 2.10"));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(!(f & Qt::WindowCloseButtonHint));
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(f & Qt::WindowSystemMenuHint));
    }

    // Yes keeps the program running and brings the splash back with SplashMode 1. No ends it, with
    // one exit and no splash.
    void closingAsksUnloadQuestion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("splashShown");
        QTest::newRow("yes") << Answer::Yes << false << true;
        QTest::newRow("no") << Answer::No << true << false;
    }
    void closingAsksUnloadQuestion()
    {
        QFETCH(Answer, answer);
        QFETCH(bool, ended);
        QFETCH(bool, splashShown);
        auto s = State::create();
        s->DataDir = m_dir.path();
        AppScreen screen(*s);
        int exits = 0;
        screen.setExitHandler([&] { ++exits; });
        QStringList asked;
        MsgButtons buttons = MsgButtons::Ok;
        screen.setAnswerer([&](MsgIcon, MsgButtons b, const QString& text, const QString&) {
            asked << text;
            buttons = b;
            return answer;
        });
        screen.showMain();
        QPointer<Form1> w = screen.mainWindow();
        // close() returning true means the window accepted the close once the unload question was
        // answered.
        QVERIFY(w->close());
        QCOMPARE(asked, QStringList{Text::UnloadText});
        // The unload question must offer only Yes and No, with no way to dismiss it.
        QCOMPARE(buttons, MsgButtons::YesNoMustChoose);
        QCOMPARE(screen.ended(), ended);
        QCOMPARE(exits, ended ? 1 : 0);
        QCOMPARE(screen.splash() != nullptr, splashShown);
        QCOMPARE(s->SplashMode, splashShown ? 1 : 0);
        // A window that closed is gone; a failed save creates a new one.
        QTRY_VERIFY(w.isNull());
        if (splashShown)
            screen.splash()->timer()->stop();
    }

    // Yes to the unload question with a folder that cannot be written: the
    // write-failure box, then a main window again and the program still running.
    void failedSaveBringsMainWindowBack()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto s = State::create();
        s->DataDir = dir.path();
        AppScreen screen(*s);
        int exits = 0;
        screen.setExitHandler([&] { ++exits; });
        QStringList asked;
        screen.setAnswerer([&](MsgIcon, MsgButtons, const QString& text, const QString&) {
            asked << text;
            return Answer::Yes;
        });
        screen.showMain();
        QPointer<Form1> first = screen.mainWindow();
        // Read-only by its permission bits, which the save goes by even for root.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Write permission is restored on every exit from the test so that QTemporaryDir can
        // remove the folder even if a check fails early.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        });
        QVERIFY(first->close());
        // Both questions are recorded in order: first the unload question, then the write-failure
        // box after the save fails.
        QTRY_COMPARE(asked, QStringList({Text::UnloadText, Text::WriteFailText}));
        QTRY_VERIFY(screen.mainWindow() && screen.mainWindow()->isVisible());
        QVERIFY(!screen.ended());
        QCOMPARE(exits, 0);
        // The failed save must leave no data file behind.
        QVERIFY(!QFile::exists(dir.filePath("Anime.ini")));
    }

    void endingNeverAsksTheUnloadQuestion()
    {
        auto s = State::create();
        s->DataDir = m_dir.path();
        AppScreen screen(*s);
        screen.setExitHandler([] {});
        int asked = 0;
        screen.setAnswerer([&](MsgIcon, MsgButtons, const QString&, const QString&) {
            ++asked;
            return Answer::No;
        });
        screen.showMain();
        QPointer<Form1> w = screen.mainWindow();
        // The second answerer returns No only for the YesNoCancel exit question and Yes otherwise,
        // so a stray unload question would still raise the count.
        screen.setAnswerer([&](MsgIcon, MsgButtons b, const QString&, const QString&) {
            ++asked;
            return b == MsgButtons::YesNoCancel ? Answer::No : Answer::Yes;
        });
        // Answering No to the save question ends the program after one question. Closing w
        // afterwards must ask nothing, because the screen has already ended.
        AskExit(*s, screen);
        QCOMPARE(asked, 1);
        QVERIFY(screen.ended());
        QVERIFY(!w->isVisible());
        w->close();
        QCOMPARE(asked, 1);
    }
};

// QTEST_MAIN creates the QApplication that initTestCase passes to setupApplication through qApp.
QTEST_MAIN(TestLifecycleUi)
#include "tst_lifecycle_ui.moc"
