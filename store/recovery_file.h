#pragma once

#include "file_base.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class CatalogueWriter;

// "Anime.ini.recovery": the catalogue in memory, kept beside "Anime.ini"
// while it differs from what was last saved. Its first line names the
// "Anime.ini" it was made from; the rest is the catalogue file's own bytes.

QString RecoveryPath(const QString& dir);

// The first line, then the catalogue's bytes.
QByteArray RecoveryFileBytes(const FileBase& base, QByteArrayView catalogue);
// The catalogue's bytes of a recovery file, and in `base` what it was made
// from: not known for a file without the first line.
QByteArrayView SplitRecoveryFile(QByteArrayView bytes, FileBase* base);

enum class RecoveryWrite {
    Written,
    NoPlace, // the folder or the file has its write bits cleared
    Failed   // writer.errorString() says why
};
// Replaces the recovery file whole, or leaves it as it was.
RecoveryWrite WriteRecoveryFile(const QString& dir, QByteArrayView bytes, CatalogueWriter& writer);
bool RemoveRecoveryFile(const QString& dir);
// Moves a recovery file that does not read as a catalogue out of the way:
// "Anime.ini.recovery.damaged-yyyyMMdd-HHmmss".
bool SetDamagedRecoveryAside(const QString& dir, const QDateTime& now);
// Keeps the current "Anime.ini" as "Anime.ini.before-recovery-yyyyMMdd-HHmmss"
// before changes made from another version of it replace it in memory. The
// name kept, or empty when it could not be kept.
QString KeepBeforeRecovery(const QString& dir, const QDateTime& now);
