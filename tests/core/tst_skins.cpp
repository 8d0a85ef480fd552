/*
 * Drives MainWindowLoad and ClockTick with a ScriptedScreen whose clock the test sets, then reads
 * back the skin number in State and the picture names and colours the screen was given. Every
 * picture name is a fixed base with the skin number appended, on the main window and the find
 * window alike. The cases cover the hour boundaries, a tick within one skin redrawing nothing, a
 * second load redrawing everything, and a switch keeping the focused list's variant.
 */
#include "scripted_screen.h"
#include "skins.h"

#include <QtTest/QTest>

// Which skin the clock chooses and what a switch puts on both windows.
class TestSkins : public QObject
{
    Q_OBJECT

    static QDateTime at(const QString& hms)
    {
        // The day is the same for every call; only the time of day, parsed as hh:mm:ss, changes.
        return QDateTime(QDate(2026, 12, 13), QTime::fromString(hms, QStringLiteral("hh:mm:ss")));
    }

private slots:
    void hourBoundaries_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("skin");
        // Skin 1 from 07:00:00 through 16:59:59, skin 2 for the rest of the day; each boundary is
        // tried on both sides.
        QTest::newRow("midnight") << "00:00:00" << 2;
        QTest::newRow("06:59:59") << "06:59:59" << 2;
        QTest::newRow("07:00:00") << "07:00:00" << 1;
        QTest::newRow("12:30:00") << "12:30:00" << 1;
        QTest::newRow("16:59:59") << "16:59:59" << 1;
        QTest::newRow("17:00:00") << "17:00:00" << 2;
        QTest::newRow("23:59:59") << "23:59:59" << 2;
    }
    void hourBoundaries()
    {
        QFETCH(QString, time);
        QFETCH(int, skin);
        auto s = State::create();
        ScriptedScreen screen;
        screen.clock = at(time);
        MainWindowLoad(*s, screen);
        QCOMPARE(s->SkinNo, skin);
        const QString n = QString::number(skin);
        QCOMPARE(screen.background, QStringLiteral("SkinMain") + n);
        QVERIFY(
            screen.log.contains(QStringLiteral("covers:SkinCom%1,SkinAnime%1,SkinSub%1").arg(n)));
        QCOMPARE(screen.findSkin.background, QStringLiteral("SkinMain") + n);
        // The find window's box colour follows the skin: DayBoxColour for skin 1, NightBoxColour
        // for skin 2.
        QCOMPARE(screen.findSkin.colour, skin == 1 ? DayBoxColour : NightBoxColour);
        QCOMPARE(screen.findSkin.modes[2], QStringLiteral("SkinModeC") + n);
        QCOMPARE(screen.findSkin.modePads[3], QStringLiteral("SkinModePadD") + n);
        QCOMPARE(screen.findSkin.findCom, QStringLiteral("SkinFindCom") + n);
        QCOMPARE(screen.findSkin.findPad, QStringLiteral("SkinFindPad") + n);
    }

    void aTickInTheSameSkinChangesNoPicture()
    {
        auto s = State::create();
        ScriptedScreen screen;
        screen.clock = at("10:00:00");
        MainWindowLoad(*s, screen);
        // Log and background are cleared after the load, so anything the tick draws would show up.
        screen.log.clear();
        screen.background.clear();
        screen.clock = at("16:59:59");
        ClockTick(*s, screen);
        // 16:59:59 is still skin 1, so the tick only updates the clock text.
        QCOMPARE(screen.log, QStringList{});
        QCOMPARE(screen.background, QString());
        QCOMPARE(screen.clockText, QStringLiteral("16:59:59"));
    }

    void loadingAgainAppliesInFull()
    {
        auto s = State::create();
        ScriptedScreen screen;
        screen.clock = at("10:00:00");
        MainWindowLoad(*s, screen);
        screen.log.clear();
        // Loading again with the same skin still applies every picture: one log entry for the
        // covers and one for the find window.
        MainWindowLoad(*s, screen);
        QCOMPARE(s->SkinNo, 1);
        QCOMPARE(screen.log.size(), 2); // covers and the find window
    }

    void switchKeepsTheActiveListVariant_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("picture");
        QTest::newRow("none") << 0 << "SkinMain2";
        // Focus 1 and 2 add the A or B variant to the main picture; focus 0 keeps the plain
        // picture.
        QTest::newRow("main list") << 1 << "SkinMain2A";
        QTest::newRow("waiting list") << 2 << "SkinMain2B";
    }
    void switchKeepsTheActiveListVariant()
    {
        QFETCH(int, focus);
        QFETCH(QString, picture);
        auto s = State::create();
        ScriptedScreen screen;
        screen.clock = at("16:59:59");
        MainWindowLoad(*s, screen);
        // The focus is set after loading at 16:59:59, so the switch to skin 2 on the next tick
        // must carry the variant.
        s->FocusList = ActiveList(focus);
        screen.clock = at("17:00:00");
        ClockTick(*s, screen);
        QCOMPARE(s->SkinNo, 2);
        QCOMPARE(screen.background, picture);
    }
};

QTEST_GUILESS_MAIN(TestSkins)
#include "tst_skins.moc"
