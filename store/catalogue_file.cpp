#include "catalogue_file.h"

#include "catalogue_codec.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString AnimeFile = QStringLiteral("Anime.ini");
const QString BackupFile = QStringLiteral("Backup.txt");

constexpr QFileDevice::Permissions WriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

bool hasWriteBit(const QFileInfo& info)
{
    return (info.permissions() & WriteBits) != 0;
}

// Reads a regular file whole. Devices, pipes and files above the cap are
// refused before anything is read, so that no file can make us read forever.
bool readWhole(const QString& path, QByteArray* out)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > Catalogue::MaxFileSize)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    out->resize(info.size());
    qint64 got = 0;
    while (got < out->size()) {
        const qint64 r = file.read(out->data() + got, out->size() - got);
        if (r < 0)
            return false;
        if (r == 0)
            break; // shrunk since the stat: take what is there
        got += r;
    }
    out->resize(got);
    return true;
}

void handOver(Screen& screen)
{
    screen.createHiddenWindows();
    screen.showMain();
    screen.closeSplash();
}

// Keeps the bytes of a damaged file beside it before it is overwritten.
bool keepDamagedCopy(const QString& path, const QDateTime& now)
{
    const QFileInfo source(path);
    if (!source.isFile() || !hasWriteBit(QFileInfo(source.absolutePath())))
        return false;
    const QString base =
        path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    for (int i = 2; QFileInfo(target).exists() || QFileInfo(target).isSymLink(); ++i) {
        if (i > 100)
            return false;
        target = base + QLatin1Char('-') + QString::number(i);
    }
    return QFile::copy(path, target);
}

bool saveFiles(const QByteArray& bytes, CatalogueWriter& writer)
{
    const bool hadCatalogue = QFileInfo::exists(AnimeFile);
    // Refuse before touching anything rather than undo afterwards.
    if (!writer.mayReplace(AnimeFile) || (hadCatalogue && !writer.mayReplace(BackupFile)))
        return false;
    if (!hadCatalogue)
        return writer.replaceFile(AnimeFile, bytes);

    QByteArray previous;
    if (!readWhole(AnimeFile, &previous))
        return false;
    const bool hadBackup = QFileInfo::exists(BackupFile);
    QByteArray oldBackup;
    if (hadBackup && !readWhole(BackupFile, &oldBackup))
        return false;

    if (!writer.replaceFile(BackupFile, previous))
        return false;
    if (writer.replaceFile(AnimeFile, bytes))
        return true;
    // The catalogue kept its old bytes; put the backup back too, so that a
    // failed save leaves both files as they were.
    if (hadBackup)
        writer.replaceFile(BackupFile, oldBackup);
    else
        writer.removeFile(BackupFile);
    return false;
}

} // namespace

bool CatalogueWriter::mayReplace(const QString& path) const
{
    const QFileInfo info(path);
    const QFileInfo dir(info.absolutePath());
    if (!dir.isDir() || !hasWriteBit(dir))
        return false;
    return !info.exists() || hasWriteBit(info);
}

bool CatalogueWriter::replaceFile(const QString& path, QByteArrayView bytes)
{
    if (!mayReplace(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    constexpr qsizetype Piece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        if (!writePiece(file, bytes.sliced(at, std::min(Piece, bytes.size() - at)))) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool CatalogueWriter::removeFile(const QString& path)
{
    return QFile::remove(path);
}

bool CatalogueWriter::writePiece(QIODevice& out, QByteArrayView piece)
{
    return out.write(piece.data(), piece.size()) == piece.size();
}

bool WriteEmptyFile(State& s, CatalogueWriter& writer)
{
    const QString path = s.DataPath.isEmpty() ? AnimeFile : s.DataPath;
    return writer.replaceFile(path, QByteArrayView("0\r\n"));
}

bool WriteEmptyFile(State& s)
{
    CatalogueWriter writer;
    return WriteEmptyFile(s, writer);
}

void LoadDatabase(State& s, Screen& screen, CatalogueWriter& writer)
{
    for (;;) {
        s.DataPath = AnimeFile;
        QByteArray bytes;
        const bool present = QFileInfo::exists(s.DataPath);
        // A file that cannot be created or read reads as one with nothing in
        // it: damaged at its header.
        if (!(present || WriteEmptyFile(s, writer)) || !readWhole(s.DataPath, &bytes))
            bytes.clear();
        const Catalogue::ParseOutcome outcome = Catalogue::parseCatalogue(bytes, s);
        bytes = QByteArray();

        if (outcome.result != Catalogue::ParseResult::Damaged) {
            if (outcome.truncated)
                screen.message(MsgIcon::Information, MsgButtons::Ok, Text::TooManyText,
                               Text::TooManyTitle);
            handOver(screen);
            return;
        }

        if (screen.message(MsgIcon::Error, MsgButtons::YesNo, Text::ReadErrorText,
                           Text::ReadErrorTitle) != Answer::Yes) {
            screen.endProgram();
            return;
        }
        if (QFileInfo::exists(s.DataPath) && !keepDamagedCopy(s.DataPath, screen.now())) {
            screen.message(MsgIcon::Error, MsgButtons::Ok, Text::KeepCopyFailText,
                           Text::ReadErrorTitle);
            screen.endProgram();
            return;
        }
        if (!WriteEmptyFile(s, writer)) {
            screen.message(MsgIcon::Error, MsgButtons::Ok, Text::ReinitFailText,
                           Text::ReadErrorTitle);
            screen.endProgram();
            return;
        }
        // Damaged records leave the table already empty; a damaged header
        // starts the load again, which now finds the empty catalogue.
        if (outcome.inRecords) {
            handOver(screen);
            return;
        }
    }
}

void LoadDatabase(State& s, Screen& screen)
{
    CatalogueWriter writer;
    LoadDatabase(s, screen, writer);
}

void SaveDatabase(State& s, Screen& screen, CatalogueWriter& writer)
{
    const QByteArray bytes = Catalogue::serialiseCatalogue(s, screen.now().date());
    if (!saveFiles(bytes, writer)) {
        screen.message(MsgIcon::Error, MsgButtons::Ok, Text::WriteFailText, Text::WriteFailTitle);
        screen.showMain();
        screen.closeSplash();
        return;
    }
    screen.endProgram();
}

void SaveDatabase(State& s, Screen& screen)
{
    CatalogueWriter writer;
    SaveDatabase(s, screen, writer);
}
