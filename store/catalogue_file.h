#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

class QIODevice;
class State;

// The catalogue file "Anime.ini" and its backup "Backup.txt" in the
// catalogue's folder. The bytes themselves are catalogue_codec's.

// How the catalogue files reach the disk. Every write replaces a file whole
// through a temporary file, or leaves it as it was. Tests derive from it to
// make a write fail part-way.
class CatalogueWriter
{
public:
    virtual ~CatalogueWriter() = default;

    // False when the file or its directory has all its write bits cleared.
    // Decided from the bits, not by trying: root may write anyway.
    virtual bool mayReplace(const QString& path) const;
    // Replaces `path` with `bytes`; on false the old file is as it was.
    virtual bool replaceFile(const QString& path, QByteArrayView bytes);
    virtual bool removeFile(const QString& path);
    // Renames `from` over `to` in one step (puts a kept backup back).
    virtual bool renameOver(const QString& from, const QString& to);

    // Why the last replaceFile or removeFile failed: the file and the reason.
    QString errorString() const { return m_error; }

protected:
    // Writes one piece of the new file; the default hands it to `out`.
    virtual bool writePiece(QIODevice& out, QByteArrayView piece);
    void setError(const QString& path, const QString& reason);

private:
    QString m_error;
};

// "Anime.ini" and "Backup.txt" in the catalogue's folder.
QString CataloguePath(const QString& dir);
QString BackupPath(const QString& dir);

// Whether a file or folder has any of its write bits set. Writes here are
// decided from the bits, not by trying: root may write anyway.
bool HasWriteBits(const QString& path);
// Reads a regular file whole. Devices, pipes and files above the size cap are
// refused before anything is read, so that no file can make us read forever.
bool ReadCatalogueBytes(const QString& path, QByteArray* out);
// Creates or overwrites the file with the empty catalogue; false on failure.
bool WriteEmptyFile(const QString& path, CatalogueWriter& writer);
// A free name beside `path`: "<path>.<what>-yyyyMMdd-HHmmss", then "-2",
// "-3" ...; empty when none is free.
QString FreeNameBeside(const QString& path, const QString& what, const QDateTime& now);
// The name for a damaged file set aside: "<path>.damaged-<time>".
QString DamagedName(const QString& path, const QDateTime& now);
// Sets a damaged file aside under DamagedName by renaming it: nothing is
// copied, whatever its size. False, with the file where it was, when its
// folder has its write bits cleared or the rename fails. The new name goes
// to `aside`.
bool SetDamagedAside(const QString& path, const QDateTime& now, QString* aside = nullptr);
// The same under FreeNameBeside(path, what, now).
bool SetAside(const QString& path, const QString& what, const QDateTime& now,
              QString* aside = nullptr);
// Gives a file a second name beside it without reading it into memory: a
// hard link, or a block-wise copy where the file system has no links.
bool KeepUnderName(const QString& path, const QString& name);
// Makes the renames and new names of a folder last through a power cut.
void SyncFolder(const QString& dir);
// Removes what interrupted saves of earlier runs left behind: the old
// backup's second name and the temporary files of "Anime.ini" and
// "Backup.txt". Only names this program makes and files older than the
// running program go, and nothing while another program holds the catalogue.
void RemoveSaveLeftovers(const QString& dir);
// Removes the temporary files an interrupted replace of `path` left, as
// RemoveSaveLeftovers does.
void RemoveTemporaryLeftovers(const QString& path);

// Whether a save copies the catalogue to "Backup.txt" first. KeepOld is for
// the first save after a damaged catalogue was started anew: its empty
// predecessor is worth less than the backup already there.
enum class BackupStep { Make, KeepOld };
// Copies the catalogue to "Backup.txt", then replaces it with the table `s`
// and the header date `date`. On false both files are as they were, and
// `error` says which file failed and why (and whether putting the old backup
// back failed as well). The table is written out on a second thread while the
// backup is made: `s` must not change until this returns. A save that
// succeeds syncs the folder, so that no power cut brings an older file back,
// and removes what interrupted ones left behind.
bool SaveCatalogueFiles(const QString& dir, const State& s, QDate date, CatalogueWriter& writer,
                        QString* error = nullptr, BackupStep backup = BackupStep::Make);
