#pragma once

#include "catalogue_lock.h"
#include "command_screens.h"
#include "state.h"

#include <QObject>
#include <QTimer>

#include <future>
#include <memory>

// At start, after the catalogue has loaded: offers the changes a program that
// did not end cleanly left in the recovery file. Yes makes them the catalogue
// in memory (the file stays until the next clean end); No removes the file.
// A recovery file that does not read as a catalogue is set aside unasked.
void OfferRecovery(State& s, const Screens& screen);

// The catalogue's guard in a running program: holds the folder's lock and
// writes the table to the recovery file after every change. A write takes a
// copy of the table and serialises and writes it on a thread of its own, so
// the window waits only for the copy.
class RecoveryKeeper : public QObject, public CatalogueGuard
{
    Q_OBJECT
public:
    // How often the table is looked at; changes within one look share a write.
    static constexpr int CheckInterval = 200; // ms

    explicit RecoveryKeeper(State& state, QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    bool lockCatalogue() override;
    void keepChanges() override;
    void endChanges() override;

    // The program is being ended from outside (a signal): finishes any
    // pending write here and now and stops, leaving the file for next time.
    void finishNow();

    // Writes finished so far (tests and bench).
    int writes() const { return m_writes; }
    // Starts a write if the table changed since the last one; what the timer does.
    void check();

private:
    void startWrite();
    void collect();

    State& m_state;
    std::unique_ptr<CatalogueLock> m_lock;
    QTimer m_timer;
    bool m_keeping = false;
    quint64 m_written = 0;
    std::unique_ptr<State> m_snapshot;
    std::future<bool> m_pending;
    int m_writes = 0;
};

namespace Text {
inline const QString RecoveryTitle = QStringLiteral("恢复提示");
inline const QString RecoveryText =
    QStringLiteral("上次程序没有正常结束，留下了未保存的修改。是否恢复这些修改？");
inline const QString AlreadyOpenTitle = QStringLiteral("资料库已打开");
inline const QString AlreadyOpenText =
    QStringLiteral("这个文件夹里的资料库已经在另一个程序窗口中打开。");
} // namespace Text
