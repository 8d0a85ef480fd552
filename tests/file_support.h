#pragma once

// Files of a test's own temporary folder, compared byte for byte.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A file of tests/data.
inline QByteArray TestData(const QString& name)
{
    return ReadFileBytes(QStringLiteral(MIRELDA_TESTDATA "/") + name);
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file of a folder, hidden ones too, by name.
inline QStringList FolderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A folder made under `base` whose full path is `length` characters long, of
// folders with Chinese names and spaces. Windows' file functions take no path
// of 260 characters or more unless it is in the long form: at 245, say,
// "Anime.ini" fits and the names made beside it do not.
inline QString DeepFolder(const QString& base, int length)
{
    static const QString Words = QStringLiteral("我的 动画 收藏 光盘 ").repeated(8);
    QString path = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    while (path.size() < length) {
        const int room = length - int(path.size()) - 1; // less the separator
        // Short of a whole name's room, leave none or two (a separator and one).
        const int n = room <= 40 ? room : room - 40 < 2 ? room - 2 : 40;
        QString name = Words.left(n);
        if (name.endsWith(u' ')) // Windows drops a name's trailing spaces
            name.back() = u'集';
        path += u'/' + name;
    }
    return QDir().mkpath(path) ? path : QString();
}

// For a test class whose tests each get a fresh folder in m_dir (made in
// init(), dropped in cleanup()): its files by name.
class FolderFiles
{
protected:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString p(const QString& name) const { return m_dir->filePath(name); }
    QByteArray read(const QString& name) const { return ReadFileBytes(p(name)); }
    void write(const QString& name, const QByteArray& bytes) const
    {
        WriteFileBytes(p(name), bytes);
    }
    QStringList entries() const { return FolderEntries(m_dir->path()); }
};

// A small tmpfs mounted on `path` (made here) for as long as this lives, where
// the system allows it: root with CAP_SYS_ADMIN. A disk that is really full.
class SmallDisk
{
public:
    SmallDisk(const QString& path, const char* size) : m_path(QFile::encodeName(path))
    {
        const QByteArray options = QByteArray("size=") + size;
#ifdef Q_OS_LINUX
        m_mounted = QDir().mkpath(path) &&
                    mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
#endif
    }
    ~SmallDisk()
    {
#ifdef Q_OS_LINUX
        if (m_mounted)
            umount(m_path.constData());
#endif
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const
    {
        return m_mounted;
    }
    // Takes all the room that is left with the file "filler", or gives it back.
    void fill(bool full) const
    {
        const QString filler = QFile::decodeName(m_path) + QStringLiteral("/filler");
        if (!full) {
            QFile::remove(filler);
            return;
        }
        QFile f(filler);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (f.write(block) == block.size()) {
        }
    }

private:
    QByteArray m_path;
    bool m_mounted = false;
};
