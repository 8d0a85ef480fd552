#include "lifecycle.h"

#include "catalogue_file.h"
#include "catalogue_read_ahead.h"
#include "open_catalogue.h"
#include "recovery.h"

#include <QFileInfo>

#include <utility>

namespace {

void handOver(State& s, const Screens& screen)
{
    if (!OfferRecovery(s, screen))
        return;
    screen.guard.keepChanges();
    screen.program.createHiddenWindows();
    screen.program.showMain();
    screen.program.closeSplash();
}

// Two programs on one catalogue would each overwrite the other's edits.
bool takeLock(const Screens& screen)
{
    using Outcome = LockAttempt::Outcome;
    LockAttempt lock = screen.guard.lockCatalogue();
    if (lock.outcome == Outcome::HeldElsewhere) {
        // A computer that crashed leaves its lock behind: only the user can
        // tell whether its program still runs.
        if (screen.ask.message(MsgIcon::Question, MsgButtons::YesNoDefaultNo,
                               Text::HeldElsewhereText.arg(lock.host),
                               Text::AlreadyOpenTitle) != Answer::Yes)
            return false;
        lock = screen.guard.takeOverLock();
    }
    switch (lock.outcome) {
    case Outcome::Taken:
    case Outcome::Unguarded:
        return true;
    case Outcome::HeldHere:
    case Outcome::HeldElsewhere:
        screen.ask.message(MsgIcon::Information, MsgButtons::Ok, Text::AlreadyOpenText,
                           Text::AlreadyOpenTitle);
        return false;
    case Outcome::Failed:
        // Nothing can be saved here, but all can be read: said once, and the
        // save says the rest if it is tried.
        screen.ask.message(MsgIcon::Information, MsgButtons::Ok,
                           Text::LockFailedText.arg(lock.reason), Text::LockFailedTitle,
                           lock.detail);
        return true;
    case Outcome::Blocked:
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, lock.reason, Text::LockBlockedTitle,
                           lock.detail);
        return false;
    }
    return false;
}

} // namespace

void Main(State& s, const Screens& screen)
{
    s.SplashMode = 0;
    if (!takeLock(screen)) {
        screen.program.endProgram();
        return;
    }
    s.ReadAhead = std::make_shared<CatalogueReadAhead>(CataloguePath(s.DataDir));
    screen.program.showSplash();
}

void ReadAheadWhileSplashWaits(State& s)
{
    // The load takes the read-ahead away when it begins.
    if (s.ReadAhead)
        s.ReadAhead->start();
}

void Form0Load(State& s, const Screens& screen)
{
    if (s.SplashMode == 0)
        LoadDatabase(s, screen);
    else if (s.SplashMode == 1)
        SaveDatabase(s, screen);
}

void AskExit(State& s, const Screens& screen)
{
    switch (screen.ask.message(MsgIcon::Question, MsgButtons::YesNoCancel, Text::AskExitText,
                               Text::SaveTitle)) {
    case Answer::Yes:
        s.SplashMode = 1;
        screen.program.showSplash();
        break;
    case Answer::No:
        screen.guard.endChanges();
        screen.program.endProgram();
        break;
    default:
        break;
    }
}

void UnloadQuestion(State& s, const Screens& screen)
{
    switch (screen.ask.message(MsgIcon::Question, MsgButtons::YesNoMustChoose, Text::UnloadText,
                               Text::SaveTitle)) {
    case Answer::Yes:
        s.SplashMode = 1;
        screen.program.showSplash();
        break;
    case Answer::No:
        screen.guard.endChanges();
        screen.program.endProgram();
        break;
    default:
        // Closed unanswered: the program is being ended, the recovery file stays.
        break;
    }
}

void LoadDatabase(State& s, const Screens& screen, CatalogueWriter& writer)
{
    const QString path = CataloguePath(s.DataDir);
    const std::shared_ptr<CatalogueReadAhead> readAhead = std::exchange(s.ReadAhead, nullptr);
    for (;;) {
        // A file that cannot be created reads as missing: damaged at its header.
        if (!QFileInfo::exists(path))
            WriteEmptyFile(path, writer);
        // Taken once: a second round reads the file it has just re-initialised.
        const OpenedCatalogue opened = OpenCatalogue(path, OpenPurpose::Load, s, readAhead.get());
        const Catalogue::ParseOutcome& outcome = opened.outcome;
        if (opened.ok()) {
            if (outcome.truncated)
                screen.ask.message(MsgIcon::Information, MsgButtons::Ok, Text::TooManyText,
                                   Text::TooManyTitle);
            if (outcome.damagedBytes > 0)
                screen.ask.message(MsgIcon::Information, MsgButtons::Ok,
                                   Text::DamagedBytesText.arg(outcome.damagedBytes),
                                   Text::ReadErrorTitle);
            handOver(s, screen);
            return;
        }

        QString detail = opened.error();
        const Catalogue::Readable& kept = opened.readable;
        if (kept.kept > 0 && !kept.mended)
            detail += QStringLiteral("\n损坏处之前有 %1 条完整的记录；选“是”后，原文件改名保留为 "
                                     "Anime.ini.damaged-日期-时间。")
                          .arg(kept.kept);
        else if (kept.kept > 0)
            detail += QStringLiteral("\n其中能读出 %1 条记录；选“是”后，原文件改名保留为 "
                                     "Anime.ini.damaged-日期-时间，用 mirelda repair 加上这个文件名"
                                     "可以取回它们。")
                          .arg(kept.kept);
        if (screen.ask.message(MsgIcon::Error, MsgButtons::YesNo, Text::ReadErrorText,
                               Text::ReadErrorTitle, detail) != Answer::Yes) {
            screen.program.endProgram();
            return;
        }
        const bool stillThere = QFileInfo::exists(path);
        // A file the user write-protected is neither moved nor started anew.
        if (stillThere && HasWriteBits(s.DataDir) && !HasWriteBits(path)) {
            screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::ReinitFailText,
                               Text::ReadErrorTitle);
            screen.program.endProgram();
            return;
        }
        QString aside;
        if (stillThere && !SetDamagedAside(path, screen.clock.now(), &aside)) {
            screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::KeepCopyFailText,
                               Text::ReadErrorTitle);
            screen.program.endProgram();
            return;
        }
        if (!WriteEmptyFile(path, writer)) {
            if (!aside.isEmpty())
                writer.renameOver(aside, path);
            screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::ReinitFailText,
                               Text::ReadErrorTitle);
            screen.program.endProgram();
            return;
        }
        s.KeepBackup = true;
        // Damaged records leave the table already empty; a damaged header
        // starts the load again, which now finds the empty catalogue.
        if (outcome.inRecords) {
            s.LoadedBase = FileBase::of(QByteArrayView("0\r\n"));
            handOver(s, screen);
            return;
        }
    }
}

void LoadDatabase(State& s, const Screens& screen)
{
    CatalogueWriter writer;
    LoadDatabase(s, screen, writer);
}

void SaveDatabase(State& s, const Screens& screen, CatalogueWriter& writer)
{
    const QDate today = screen.clock.now().date();
    QString why;
    // The table is written out on a second thread while the backup is made.
    // The splash is up and this thread does nothing else until the save
    // returns, so nothing changes the table meanwhile.
    if (!SaveCatalogueFiles(s.DataDir, s, today, writer, &why,
                            s.KeepBackup ? BackupStep::KeepOld : BackupStep::Make)) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::WriteFailText,
                           Text::WriteFailTitle, why);
        screen.program.showMain();
        screen.program.closeSplash();
        return;
    }
    s.History.markSaved();
    screen.guard.endChanges();
    screen.program.endProgram();
}

void SaveDatabase(State& s, const Screens& screen)
{
    CatalogueWriter writer;
    SaveDatabase(s, screen, writer);
}
