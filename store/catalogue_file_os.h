#pragma once

// What the catalogue files ask of the system, once for each:
// catalogue_file_posix.cpp and catalogue_file_win.cpp. The rules themselves
// (what is saved when, what a leftover is) are catalogue_file.cpp's.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringView>

#include <chrono>

namespace CatalogueFileOs {

// The temporary file of a replace: "<target>.mirelda-save-" and six letters
// or digits. Only names this program makes are ever removed as leftovers; a
// copy a user named "Anime.ini.MyCopy" is no business of ours.
inline constexpr QStringView TemporaryTag = u".mirelda-save-";
inline constexpr int TemporaryRandom = 6;

// When this program started: what is newer may be another program's write
// still being made, not a leftover.
extern const std::chrono::system_clock::time_point ProgramStart;

// A regular file (no link) last written before ProgramStart.
bool madeBeforeStart(const QString& path);
// Renames a file to a name beside it that is free.
bool moveAside(const QString& from, const QString& to);
// Copies block by block, for file systems without hard links.
bool copyFile(const QString& from, const QString& to);

// A new file written beside its target under a name only this program makes,
// then put in its place in one step: the target is whole before and after.
// The device bears the target's name, as the writer's pieces see it.
class TemporaryFile : public QFile
{
public:
    explicit TemporaryFile(QString target) : m_target(std::move(target)) {}
    ~TemporaryFile() override { discard(); }
    QString fileName() const override { return m_target; }

    // Makes the file beside the target (a link's target: the link stays),
    // with the target's permissions. On false, `why` says why.
    bool create(QString* why);
    // On the disk, then in the target's place; on false the target is as it was.
    bool commit(QString* why);
    void discard();

private:
#ifdef Q_OS_WIN
    using Name = QString; // for the wide functions
#else
    using Name = QByteArray; // for the system calls
#endif
    QString m_target;
    Name m_final;
    Name m_temp;
    int m_fd = -1;
};

} // namespace CatalogueFileOs
