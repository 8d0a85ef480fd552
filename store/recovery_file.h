#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// "Anime.ini.recovery": the catalogue in memory, in the catalogue file's own
// bytes, kept beside "Anime.ini" while it differs from what was last saved.

QString RecoveryPath(const QString& dir);
// Replaces the recovery file whole (QSaveFile); false, with nothing changed,
// when it or its folder cannot be written.
bool WriteRecoveryFile(const QString& dir, QByteArrayView bytes);
bool RemoveRecoveryFile(const QString& dir);
// Moves a recovery file that does not read as a catalogue out of the way:
// "Anime.ini.recovery.damaged-yyyyMMdd-HHmmss".
bool SetDamagedRecoveryAside(const QString& dir, const QDateTime& now);
