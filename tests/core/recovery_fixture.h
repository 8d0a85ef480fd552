#pragma once

// The catalogue, the recovery file and the lock as the start-up and the
// running program meet them: small catalogues, and the fake's screens with a
// real guard.

#include "catalogue_codec.h"
#include "editor.h"
#include "lifecycle.h"
#include "recovery.h"
#include "scripted_screen.h"

#include <QFile>
#include <QtTest/QTest>

#include <memory>

// A catalogue of `count` records titled T1, T2, ...
inline QByteArray CatalogueOf(int count)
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

inline QStringList Titles(const State& s)
{
    QStringList out;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        out << s.at(Field::Title, slot).text();
    return out;
}

// Stores a new record through the editor, as its 编辑终了 button does.
inline void AddThroughEditor(State& s, const Screens& screen, const QString& title)
{
    s.EditFlag = 0;
    EditorFields f;
    DataClear(f);
    f.data1 = title;
    EditorSave(s, screen, f);
}

// The fake's screens with a real guard.
inline Screens WithGuard(ScriptedScreen& fake, CatalogueGuard& guard)
{
    return Screens{fake, fake, fake, fake, fake, fake, fake, guard};
}

// The table a catalogue file loads as.
inline std::unique_ptr<State> TableOf(const QByteArray& bytes)
{
    auto s = State::create();
    Catalogue::parseCatalogue(bytes, *s);
    return s;
}

// Sets or clears the owner's write bit of a folder (root writes anyway: the
// program decides from the bits).
inline void SetFolderWritable(const QString& dir, bool writable)
{
    QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    if (writable)
        bits |= QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(dir, bits));
}

// A run of the program up to its main window, with the real guard.
struct ProgramRun
{
    std::unique_ptr<State> s = State::create();
    ScriptedScreen fake;
    std::unique_ptr<RecoveryKeeper> keeper;
    Screens screen() { return WithGuard(fake, *keeper); }
};

inline std::unique_ptr<ProgramRun> StartProgram(const QString& dir, QList<Answer> answers = {})
{
    auto run = std::make_unique<ProgramRun>();
    run->s->DataDir = dir;
    run->keeper = std::make_unique<RecoveryKeeper>(*run->s);
    run->keeper->tellFailuresTo(run->fake, run->fake);
    run->fake.answers = answers;
    Main(*run->s, run->screen());
    LoadDatabase(*run->s, run->screen());
    return run;
}
