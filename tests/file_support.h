#pragma once

// Files of a test's own temporary folder, compared byte for byte.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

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
