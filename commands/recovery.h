#pragma once

#include "catalogue_file.h"
#include "catalogue_lock.h"
#include "command_screens.h"
#include "recovery_file.h"
#include "state.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <future>
#include <memory>

// At start, after the catalogue has loaded: offers the changes a program that
// did not end cleanly left in the recovery file. Yes makes them the catalogue
// in memory (the file stays until the next clean end); only No removes the
// file. When the file was made from another version of "Anime.ini", the
// question says so and Yes first keeps the current file under another name.
// A recovery file that holds what the catalogue holds (a save that completed
// just before the end) goes unasked, and one that does not read as a
// catalogue is set aside unasked. False when the program ends here: the
// question got no answer, or the current file could not be kept.
bool OfferRecovery(State& s, const Screens& screen);

// The catalogue's guard in a running program: holds the folder's lock and
// writes the table to the recovery file after every change. A write takes a
// copy of the table and serialises and writes it on a thread of its own, so
// the window waits only for the copy. A write that fails is tried again at
// every check until one succeeds.
class RecoveryKeeper : public QObject, public CatalogueGuard
{
    Q_OBJECT
public:
    // How often the table is looked at; changes within one look share a write.
    static constexpr int CheckInterval = 200; // ms
    // How long writes may keep failing before the user is told (once).
    static constexpr int TellAfter = 10; // s

    explicit RecoveryKeeper(State& state, QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    // Where lasting failures are told, and the clock that times them.
    void tellFailuresTo(Questions& ask, const Clock& clock);
    // How the file reaches the disk; tests give one that fails.
    void setWriter(CatalogueWriter& writer) { m_writer = &writer; }

    // The lock already being tried since the program started; the first
    // lockCatalogue() takes its outcome.
    void lockAhead(std::unique_ptr<CatalogueLockAhead> ahead) { m_lockAhead = std::move(ahead); }
    // Where no lock can be made the start has said that nothing can be
    // saved: failing recovery writes are not told again.
    LockAttempt lockCatalogue() override;
    LockAttempt takeOverLock() override;
    void keepChanges() override;
    void endChanges() override;

    // Finishes a pending write, then writes the table if it changed since:
    // here and now, on this thread.
    void writeNow();
    // The program is being ended from outside (a signal): writeNow(), then
    // releases the lock and stops for good, leaving the file for next time.
    void finishNow();

    // Writes finished so far, failed ones included (tests and bench).
    int writes() const { return m_writes; }
    // Starts a write if the table changed since the last one, or the last one
    // failed; what the timer does.
    void check();

private:
    struct Outcome
    {
        RecoveryWrite result = RecoveryWrite::Written;
        QString error;
    };
    void startWrite();
    void collect();
    void tellLastingFailure();
    QDateTime now() const;

    State& m_state;
    std::unique_ptr<CatalogueLockAhead> m_lockAhead;
    std::unique_ptr<CatalogueLock> m_lock;
    QTimer m_timer;
    bool m_keeping = false;
    bool m_finished = false;
    quint64 m_written = 0;
    bool m_retry = false;
    std::unique_ptr<State> m_snapshot;
    std::future<Outcome> m_pending;
    int m_writes = 0;
    CatalogueWriter m_ownWriter;
    CatalogueWriter* m_writer = &m_ownWriter;
    Questions* m_ask = nullptr;
    const Clock* m_clock = nullptr;
    QDateTime m_failingSince;
    QString m_failure;
    bool m_told = false;
};

namespace Text {
inline const QString RecoveryTitle = QStringLiteral("恢复提示");
inline const QString RecoveryText =
    QStringLiteral("上次程序没有正常结束，留下了未保存的修改。是否恢复这些修改？");
inline const QString RecoveryChangedText = QStringLiteral(
    "上次程序没有正常结束，留下了未保存的修改；但在那之后，资料库文件已经被改动过。\n"
    "是否恢复这些修改？恢复前会把现在的资料库文件另存为 Anime.ini.before-recovery-日期-时间。");
inline const QString KeepBeforeRecoveryFailText =
    QStringLiteral("无法另存现在的资料库文件，修改没有恢复。程序将结束；修改仍保留在 "
                   "Anime.ini.recovery 中，下次启动时会再次询问。");
inline const QString UnprotectedTitle = QStringLiteral("恢复文件异常");
inline const QString UnprotectedText =
    QStringLiteral("无法写入恢复文件 Anime.ini.recovery，未保存的修改现在没有保护："
                   "程序意外结束时会丢失。\n请尽快保存，或腾出磁盘空间。");
inline const QString AlreadyOpenTitle = QStringLiteral("资料库已打开");
inline const QString AlreadyOpenText =
    QStringLiteral("这个文件夹里的资料库已经在另一个程序窗口中打开。");
inline const QString HeldElsewhereText =
    QStringLiteral("这个文件夹里的资料库正在另一台电脑“%1”上打开。\n如果那台电脑上的程序已经"
                   "结束（例如死机或断电），可以在这里打开；否则两边的修改会互相覆盖。\n"
                   "是否仍要打开？");
inline const QString LockFailedTitle = QStringLiteral("资料库无法锁定");
inline const QString LockFailedText = QStringLiteral(
    "无法建立锁文件 Anime.ini.lock（%1）。资料库照常打开，但修改无法保存到这个文件夹。");
inline const QString LockBlockedTitle = QStringLiteral("锁文件异常");
} // namespace Text
