#include "lifecycle.h"
#include "scripted_screen.h"

#include <QtTest/QTest>

// The start and exit questions as a state machine: what each answer does to
// SplashMode and which windows come and go.
class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void mainShowsSplashInLoadMode()
    {
        auto s = State::create();
        s->SplashMode = 1;
        ScriptedScreen screen;
        Main(*s, screen);
        QCOMPARE(s->SplashMode, 0);
        QCOMPARE(screen.log, QStringList{"showSplash"});
    }

    void askExit_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("splashMode");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("yes saves") << Answer::Yes << 1 << QStringList{"showSplash"};
        QTest::newRow("no ends") << Answer::No << 0 << QStringList{"endProgram"};
        QTest::newRow("cancel goes on") << Answer::Cancel << 0 << QStringList{};
    }
    void askExit()
    {
        QFETCH(Answer, answer);
        QFETCH(int, splashMode);
        QFETCH(QStringList, after);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers = {answer};
        AskExit(*s, screen);

        QCOMPARE(screen.boxes.size(), 1);
        const auto& box = screen.boxes.first();
        QCOMPARE(box.text, QStringLiteral("结束前是否保存当前资料库？"));
        QCOMPARE(box.title, QStringLiteral("保存提示"));
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNoCancel);
        QCOMPARE(s->SplashMode, splashMode);
        QCOMPARE(screen.log.mid(1), after);
    }

    void unloadQuestion_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("splashMode");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("yes saves") << Answer::Yes << 1 << QStringList{"showSplash"};
        QTest::newRow("no ends") << Answer::No << 0 << QStringList{"endProgram"};
    }
    void unloadQuestion()
    {
        QFETCH(Answer, answer);
        QFETCH(int, splashMode);
        QFETCH(QStringList, after);
        auto s = State::create();
        ScriptedScreen screen;
        screen.answers = {answer};
        UnloadQuestion(*s, screen);

        QCOMPARE(screen.boxes.size(), 1);
        QCOMPARE(screen.boxes.first().text, QStringLiteral("是否保存当前资料库？"));
        QCOMPARE(screen.boxes.first().title, QStringLiteral("保存提示"));
        QCOMPARE(screen.boxes.first().buttons, MsgButtons::YesNoMustChoose);
        QCOMPARE(screen.boxes.first().icon, MsgIcon::Question);
        QCOMPARE(s->SplashMode, splashMode);
        QCOMPARE(screen.log.mid(1), after);
    }
};

QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
