#include "recovery.h"

#include "catalogue_codec.h"

#include <QDate>
#include <QFileInfo>

#include <utility>

bool OfferRecovery(State& s, const Screens& screen)
{
    if (!QFileInfo::exists(RecoveryPath(s.DataDir)))
        return true;
    QByteArray bytes;
    FileBase base;
    auto found = State::create();
    if (!ReadCatalogueBytes(RecoveryPath(s.DataDir), &bytes) ||
        Catalogue::parseCatalogue(SplitRecoveryFile(bytes, &base), *found).result ==
            Catalogue::ParseResult::Damaged) {
        SetDamagedRecoveryAside(s.DataDir, screen.clock.now());
        return true;
    }
    // What a save of either would write: the same when a save completed just
    // before the program was ended.
    const QDate anyDay(2000, 1, 1);
    if (Catalogue::serialiseCatalogue(*found, anyDay) == Catalogue::serialiseCatalogue(s, anyDay)) {
        RemoveRecoveryFile(s.DataDir);
        return true;
    }
    // A file of an earlier version names no base: it may be from any catalogue.
    const bool sameBase = base.known() && base == s.LoadedBase;
    switch (screen.ask.message(MsgIcon::Question, MsgButtons::YesNoMustChoose,
                               sameBase ? Text::RecoveryText : Text::RecoveryChangedText,
                               Text::RecoveryTitle)) {
    case Answer::Yes:
        break;
    case Answer::No:
        RemoveRecoveryFile(s.DataDir);
        return true;
    default:
        // Closed unanswered: the program is being ended, and the file stays.
        screen.program.endProgram();
        return false;
    }
    if (!sameBase && KeepBeforeRecovery(s.DataDir, screen.clock.now()).isEmpty()) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::KeepBeforeRecoveryFailText,
                           Text::RecoveryTitle);
        screen.program.endProgram();
        return false;
    }
    s.AnimeData = found->AnimeData;
    s.RecCount = found->RecCount;
    s.FileHeader = found->FileHeader;
    // Nothing taken back leads to what the file holds.
    s.History.loseSavedMark();
    return true;
}

RecoveryKeeper::RecoveryKeeper(State& state, QObject* parent) : QObject(parent), m_state(state)
{
    m_timer.setInterval(CheckInterval);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::check);
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (m_pending.valid())
        m_pending.wait();
}

void RecoveryKeeper::tellFailuresTo(Questions& ask, const Clock& clock)
{
    m_ask = &ask;
    m_clock = &clock;
}

LockAttempt RecoveryKeeper::lockCatalogue()
{
    LockAttempt attempt;
    m_lock = nullptr;
    if (const auto ahead = std::exchange(m_lockAhead, nullptr))
        m_lock = ahead->take(m_state.DataDir, &attempt);
    if (!m_lock) {
        m_lock = std::make_unique<CatalogueLock>(m_state.DataDir);
        attempt = m_lock->attempt();
    }
    if (attempt.outcome == LockAttempt::Outcome::Failed)
        m_told = true;
    return attempt;
}

LockAttempt RecoveryKeeper::takeOverLock()
{
    if (!m_lock)
        m_lock = std::make_unique<CatalogueLock>(m_state.DataDir);
    return m_lock->takeOver();
}

void RecoveryKeeper::keepChanges()
{
    if (m_finished)
        return;
    m_keeping = true;
    m_written = m_state.Changes;
    m_timer.start();
}

void RecoveryKeeper::endChanges()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    m_timer.stop();
    collect();
    RemoveRecoveryFile(m_state.DataDir);
}

void RecoveryKeeper::writeNow()
{
    collect();
    if (m_keeping && (m_state.Changes != m_written || m_retry)) {
        startWrite();
        collect();
    }
}

void RecoveryKeeper::finishNow()
{
    m_finished = true;
    m_timer.stop();
    writeNow();
    m_keeping = false;
    if (m_lock)
        m_lock->unlock();
}

void RecoveryKeeper::check()
{
    if (m_pending.valid()) {
        if (m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        collect();
    }
    if (m_keeping && (m_state.Changes != m_written || m_retry))
        startWrite();
    tellLastingFailure();
}

void RecoveryKeeper::startWrite()
{
    m_written = m_state.Changes;
    m_retry = false;
    // Made at the first write: the start of the program does not wait for it.
    if (!m_snapshot)
        m_snapshot = State::create();
    // Texts are shared, not copied; the copy costs the window well under a frame.
    m_snapshot->AnimeData = m_state.AnimeData;
    m_snapshot->RecCount = m_state.RecCount;
    m_pending = std::async(std::launch::async, [snapshot = m_snapshot.get(), dir = m_state.DataDir,
                                                base = m_state.LoadedBase, writer = m_writer,
                                                date = QDate::currentDate()] {
        Outcome o;
        o.result = WriteRecoveryFile(
            dir, RecoveryFileBytes(base, Catalogue::serialiseCatalogue(*snapshot, date)), *writer);
        if (o.result == RecoveryWrite::Failed)
            o.error = writer->errorString();
        return o;
    });
}

void RecoveryKeeper::collect()
{
    if (!m_pending.valid())
        return;
    const Outcome o = m_pending.get();
    ++m_writes;
    // A folder that cannot be written has no recovery file; the save at the
    // end says all there is to say about it.
    if (o.result != RecoveryWrite::Failed) {
        m_failingSince = QDateTime();
        return;
    }
    m_retry = true;
    m_failure = o.error;
    if (!m_failingSince.isValid())
        m_failingSince = now();
}

void RecoveryKeeper::tellLastingFailure()
{
    if (m_told || !m_ask || !m_keeping || !m_failingSince.isValid() ||
        m_failingSince.msecsTo(now()) <= TellAfter * 1000)
        return;
    // Set first: the box's own event loop runs the timer meanwhile.
    m_told = true;
    m_ask->message(MsgIcon::Error, MsgButtons::Ok, Text::UnprotectedText, Text::UnprotectedTitle,
                   m_failure);
}

QDateTime RecoveryKeeper::now() const
{
    return m_clock ? m_clock->now() : QDateTime::currentDateTime();
}
