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

// Reads a regular file whole. Devices, pipes and files above the size cap are
// refused before anything is read, so that no file can make us read forever.
bool ReadCatalogueBytes(const QString& path, QByteArray* out);
// Creates or overwrites the file with the empty catalogue; false on failure.
bool WriteEmptyFile(const QString& path, CatalogueWriter& writer);
// A free name beside `path` for a damaged file set aside:
// "<path>.damaged-yyyyMMdd-HHmmss", then "-2", "-3" ...; empty when none is free.
QString DamagedName(const QString& path, const QDateTime& now);
// Keeps the bytes of a damaged file beside it ("Anime.ini.damaged-<time>")
// before it is overwritten.
bool KeepDamagedCopy(const QString& path, const QDateTime& now);
// Copies the catalogue to "Backup.txt", then replaces it with the table `s`
// and the header date `date`. On false both files are as they were, and
// `error` says which file failed and why (and whether putting the old backup
// back failed as well). The table is written out on a second thread while the
// backup is made: `s` must not change until this returns.
bool SaveCatalogueFiles(const QString& dir, const State& s, QDate date, CatalogueWriter& writer,
                        QString* error = nullptr);
