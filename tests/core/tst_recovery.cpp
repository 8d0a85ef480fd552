#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "editor.h"
#include "file_support.h"
#include "lifecycle.h"
#include "recovery.h"
#include "recovery_file.h"
#include "scripted_screen.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// A catalogue of `count` records titled T1, T2, ...
QByteArray CatalogueOf(int count)
{
    auto s = State::create();
    for (int i = 1; i <= count; ++i) {
        s->at(Field::Id, i) = Cell(i);
        s->at(Field::Title, i) = Cell(QStringLiteral("T%1").arg(i));
        s->at(Field::Location, i) = Cell(QStringLiteral("B"));
        s->at(Field::Waiting, i) = Cell(0);
    }
    s->RecCount = count;
    return Catalogue::serialiseCatalogue(*s, QDate(2003, 12, 24));
}

QStringList Titles(const State& s)
{
    QStringList out;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        out << s.at(Field::Title, slot).text();
    return out;
}

// Stores a new record through the editor, as its 编辑终了 button does.
void AddThroughEditor(State& s, const Screens& screen, const QString& title)
{
    s.EditFlag = 0;
    EditorFields f;
    DataClear(f);
    f.data1 = title;
    EditorSave(s, screen, f);
}

// The fake's screens with a real guard.
Screens WithGuard(ScriptedScreen& fake, CatalogueGuard& guard)
{
    return Screens{fake, fake, fake, fake, fake, fake, fake, guard};
}

class FailAnimeIni : public CatalogueWriter
{
protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        auto* file = qobject_cast<QFileDevice*>(&out);
        if (file && QFileInfo(file->fileName()).fileName() == QLatin1String("Anime.ini"))
            return false;
        return CatalogueWriter::writePiece(out, piece);
    }
};

} // namespace

class TestRecovery : public QObject, protected FolderFiles
{
    Q_OBJECT

    void setDirWritable(bool writable) const
    {
        QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        if (writable)
            bits |= QFileDevice::WriteOwner;
        QVERIFY(QFile::setPermissions(m_dir->path(), bits));
    }

    // A run of the program up to its main window, with the real guard.
    struct Run
    {
        std::unique_ptr<State> s = State::create();
        ScriptedScreen fake;
        std::unique_ptr<RecoveryKeeper> keeper;
        Screens screen() { return WithGuard(fake, *keeper); }
    };
    std::unique_ptr<Run> start(QList<Answer> answers = {}) const
    {
        auto run = std::make_unique<Run>();
        run->s->DataDir = m_dir->path();
        run->keeper = std::make_unique<RecoveryKeeper>(*run->s);
        run->fake.answers = answers;
        Main(*run->s, run->screen());
        LoadDatabase(*run->s, run->screen());
        return run;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        setDirWritable(true);
        m_dir.reset();
    }

    // change -> killed -> start -> Yes / No -> how the run ends.
    void lifecycle_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("end"); // save, no-save, failed-save
        QTest::addColumn<QStringList>("titlesAfterStart");
        QTest::addColumn<bool>("recoveryAfterEnd");
        QTest::addColumn<QByteArray>("animeAfterEnd");

        const QStringList restored{"T1", "T2", "新记录"};
        const QStringList saved{"T1", "T2"};
        QTest::newRow("Yes, then saved")
            << Answer::Yes << "save" << restored << false << QByteArray();
        QTest::newRow("Yes, then ended unsaved")
            << Answer::Yes << "no-save" << restored << false << CatalogueOf(2);
        QTest::newRow("Yes, then the save fails")
            << Answer::Yes << "failed-save" << restored << true << CatalogueOf(2);
        QTest::newRow("No, then saved") << Answer::No << "save" << saved << false << QByteArray();
        QTest::newRow("No, then ended unsaved")
            << Answer::No << "no-save" << saved << false << CatalogueOf(2);
    }

    void lifecycle()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, end);
        QFETCH(QStringList, titlesAfterStart);
        QFETCH(bool, recoveryAfterEnd);
        QFETCH(QByteArray, animeAfterEnd);

        write("Anime.ini", CatalogueOf(2));
        {
            auto first = start();
            QVERIFY(first->fake.boxes.isEmpty());
            AddThroughEditor(*first->s, first->screen(), QStringLiteral("新记录"));
            QTRY_COMPARE(first->keeper->writes(), 1);
            QVERIFY(QFile::exists(p("Anime.ini.recovery")));
            // Killed: nothing of the clean end runs.
        }
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));

        auto second = start({answer});
        QCOMPARE(second->fake.boxes.size(), 1);
        const auto& box = second->fake.boxes[0];
        QCOMPARE(box.title, Text::RecoveryTitle);
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNoMustChoose);
        QCOMPARE(Titles(*second->s), titlesAfterStart);
        QCOMPARE(QFile::exists(p("Anime.ini.recovery")), answer == Answer::Yes);
        // Asked before the main window comes.
        QCOMPARE(second->fake.log.indexOf("message:恢复提示"), 1);
        QCOMPARE(second->fake.log.indexOf("showMain"), 3);

        if (end == QLatin1String("save")) {
            SaveDatabase(*second->s, second->screen());
            QVERIFY(second->fake.ended);
            auto check = State::create();
            QVERIFY(Catalogue::parseCatalogue(read("Anime.ini"), *check).result ==
                    Catalogue::ParseResult::Loaded);
            QCOMPARE(Titles(*check), titlesAfterStart);
            animeAfterEnd = read("Anime.ini");
        } else if (end == QLatin1String("no-save")) {
            second->fake.answers = {Answer::No};
            AskExit(*second->s, second->screen());
            QVERIFY(second->fake.ended);
        } else {
            FailAnimeIni writer;
            SaveDatabase(*second->s, second->screen(), writer);
            QVERIFY(!second->fake.ended);
            QCOMPARE(second->fake.boxes.last().title, Text::WriteFailTitle);
        }
        QCOMPARE(QFile::exists(p("Anime.ini.recovery")), recoveryAfterEnd);
        QCOMPARE(read("Anime.ini"), animeAfterEnd);
    }

    // The recovery file holds the catalogue file's own bytes; changes in quick
    // succession share one write.
    void quickChangesShareOneWrite()
    {
        write("Anime.ini", CatalogueOf(2));
        auto run = start();
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T4"));
        QTRY_COMPARE(run->keeper->writes(), 1);
        QTest::qWait(3 * RecoveryKeeper::CheckInterval);
        QCOMPARE(run->keeper->writes(), 1);
        const QByteArray expected = Catalogue::serialiseCatalogue(*run->s, QDate::currentDate());
        QCOMPARE(read("Anime.ini.recovery"), expected);
        // Nothing changed since: nothing more is written.
        run->keeper->check();
        QCOMPARE(run->keeper->writes(), 1);
    }

    void damagedRecoveryFileSetAside()
    {
        write("Anime.ini", CatalogueOf(2));
        write("Anime.ini.recovery", "\"2003/12/24\"\r\nnot a catalogue");
        auto run = start();
        QVERIFY(run->fake.boxes.isEmpty());
        QCOMPARE(Titles(*run->s), QStringList({"T1", "T2"}));
        QCOMPARE(entries(), QStringList({"Anime.ini", "Anime.ini.lock",
                                         "Anime.ini.recovery.damaged-20031224-120000"}));
        QCOMPARE(read("Anime.ini.recovery.damaged-20031224-120000"),
                 QByteArray("\"2003/12/24\"\r\nnot a catalogue"));
    }

    // A folder that cannot be written: the program runs as before, quietly.
    void unwritableFolder()
    {
        write("Anime.ini", CatalogueOf(2));
        setDirWritable(false);
        auto run = start();
        QVERIFY(run->fake.boxes.isEmpty());
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        QTRY_COMPARE(run->keeper->writes(), 1);
        QCOMPARE(entries(), QStringList{"Anime.ini"});
        run->fake.answers = {Answer::No};
        AskExit(*run->s, run->screen());
        QVERIFY(run->fake.ended);
        QCOMPARE(run->fake.boxes.size(), 1); // the exit question only
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
    }

    // A signal ends the program: the pending write finishes at once and the
    // file stays for the next start, whatever runs after.
    void endedBySignal()
    {
        write("Anime.ini", CatalogueOf(2));
        auto run = start();
        AddThroughEditor(*run->s, run->screen(), QStringLiteral("T3"));
        run->keeper->finishNow();
        QCOMPARE(run->keeper->writes(), 1);
        QCOMPARE(read("Anime.ini.recovery"),
                 Catalogue::serialiseCatalogue(*run->s, QDate::currentDate()));
        run->keeper->endChanges();
        QVERIFY(QFile::exists(p("Anime.ini.recovery")));
    }

    void secondProgramEndsUntouched()
    {
        write("Anime.ini", CatalogueOf(2));
        auto first = start();
        const QStringList before = entries();
        auto s = State::create();
        s->DataDir = m_dir->path();
        ScriptedScreen fake;
        RecoveryKeeper keeper(*s);
        Main(*s, WithGuard(fake, keeper));
        QCOMPARE(fake.boxes.size(), 1);
        QCOMPARE(fake.boxes[0].title, Text::AlreadyOpenTitle);
        QCOMPARE(fake.boxes[0].icon, MsgIcon::Information);
        QCOMPARE(fake.log, QStringList({"message:资料库已打开", "endProgram"}));
        QCOMPARE(entries(), before);
        QCOMPARE(read("Anime.ini"), CatalogueOf(2));
    }

    void lock_data()
    {
        QTest::addColumn<QString>("holder"); // none, live, dead, read-only folder
        QTest::addColumn<bool>("taken");
        QTest::newRow("free") << "none" << true;
        QTest::newRow("held by a running program") << "live" << false;
        QTest::newRow("left by a dead process") << "dead" << true;
        QTest::newRow("read-only folder") << "read-only" << true;
    }

    void lock()
    {
        QFETCH(QString, holder);
        QFETCH(bool, taken);
        CatalogueLock live(m_dir->path());
        if (holder == QLatin1String("live")) {
            QVERIFY(live.tryLock());
        } else if (holder == QLatin1String("dead")) {
            QProcess gone;
            gone.start(QStringLiteral("true"));
            QVERIFY(gone.waitForStarted());
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            // QLockFile's own format: pid, application name, host name.
            write("Anime.ini.lock", QByteArray::number(pid) + '\n' +
                                        QCoreApplication::applicationName().toUtf8() + '\n' +
                                        QSysInfo::machineHostName().toUtf8() + '\n');
        } else if (holder == QLatin1String("read-only")) {
            setDirWritable(false);
        }
        CatalogueLock second(m_dir->path());
        QCOMPARE(second.tryLock(), taken);
        QCOMPARE(second.isLocked(), taken && holder != QLatin1String("read-only"));
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
