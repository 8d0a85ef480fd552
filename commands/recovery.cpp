#include "recovery.h"

#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "recovery_file.h"

#include <QDate>
#include <QFileInfo>

void OfferRecovery(State& s, const Screens& screen)
{
    if (!QFileInfo::exists(RecoveryPath(s.DataDir)))
        return;
    QByteArray bytes;
    auto found = State::create();
    if (!ReadCatalogueBytes(RecoveryPath(s.DataDir), &bytes) ||
        Catalogue::parseCatalogue(bytes, *found).result == Catalogue::ParseResult::Damaged) {
        SetDamagedRecoveryAside(s.DataDir, screen.clock.now());
        return;
    }
    if (screen.ask.message(MsgIcon::Question, MsgButtons::YesNoMustChoose, Text::RecoveryText,
                           Text::RecoveryTitle) != Answer::Yes) {
        RemoveRecoveryFile(s.DataDir);
        return;
    }
    s.AnimeData = found->AnimeData;
    s.RecCount = found->RecCount;
    s.FileHeader = found->FileHeader;
}

RecoveryKeeper::RecoveryKeeper(State& state, QObject* parent)
    : QObject(parent), m_state(state), m_snapshot(State::create())
{
    m_timer.setInterval(CheckInterval);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::check);
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (m_pending.valid())
        m_pending.wait();
}

bool RecoveryKeeper::lockCatalogue()
{
    m_lock = std::make_unique<CatalogueLock>(m_state.DataDir);
    return m_lock->tryLock();
}

void RecoveryKeeper::keepChanges()
{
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

void RecoveryKeeper::finishNow()
{
    if (!m_keeping)
        return;
    m_timer.stop();
    collect();
    if (m_state.Changes != m_written) {
        startWrite();
        collect();
    }
    m_keeping = false;
}

void RecoveryKeeper::check()
{
    if (m_pending.valid()) {
        if (m_pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        collect();
    }
    if (m_keeping && m_state.Changes != m_written)
        startWrite();
}

void RecoveryKeeper::startWrite()
{
    m_written = m_state.Changes;
    // Texts are shared, not copied; the copy costs the window well under a frame.
    m_snapshot->AnimeData = m_state.AnimeData;
    m_snapshot->RecCount = m_state.RecCount;
    m_pending = std::async(std::launch::async, [snapshot = m_snapshot.get(), dir = m_state.DataDir,
                                                date = QDate::currentDate()] {
        // A folder that cannot be written has no recovery file; the save at
        // the end says all there is to say about it.
        return WriteRecoveryFile(dir, Catalogue::serialiseCatalogue(*snapshot, date));
    });
}

void RecoveryKeeper::collect()
{
    if (!m_pending.valid())
        return;
    m_pending.get();
    ++m_writes;
}
