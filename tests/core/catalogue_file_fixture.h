#pragma once

// The catalogue file in a test's own folder: sample catalogues, cells written
// compactly, writers that fail part-way, and the folder with its files.

#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "code_page_reference.h"
#include "scripted_screen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

using Catalogue::ParseResult;

// Cells written compactly for comparisons: ∅ empty, #n a number, else the text.
inline QString repr(const Cell& c)
{
    if (c.isEmpty())
        return QStringLiteral("∅");
    if (c.isNumber())
        return QLatin1Char('#') + c.text();
    return c.text();
}

// Fields 1..9 of a slot, joined by '|'.
inline QString recordRepr(const State& s, int slot)
{
    QStringList parts;
    for (int f = 1; f <= 9; ++f)
        parts << repr(s.at(f, slot));
    return parts.join(QLatin1Char('|'));
}

inline QStringList records(const State& s)
{
    QStringList out;
    for (int slot = 1; slot <= s.RecCount; ++slot)
        out << recordRepr(s, slot);
    return out;
}

// What ICU makes of bytes no table covers, which a load must give as well.
inline QString icuText(const QByteArray& bytes)
{
    return ReferenceFromGb18030(bytes);
}

// Expected bytes made with Qt's GBK table, independent of the writer.
inline QByteArray gbk(const QString& text)
{
    return ReferenceGbk(text);
}

inline void putRecord(State& s, int slot, const QList<Cell>& fields)
{
    s.at(Field::Id, slot) = Cell(slot);
    for (int f = 1; f <= 9; ++f)
        s.at(f, slot) = fields.value(f - 1);
    s.RecCount = std::max(s.RecCount, slot);
}

// A record with only a title and a location, the rest as the editor leaves them.
inline void putSimple(State& s, int slot, const QString& title, const Cell& location)
{
    putRecord(s, slot,
              {Cell(title), Cell(QString()), Cell(1), Cell(QString()), Cell(QString()), location,
               Cell(QString()), Cell(QString()), Cell(0)});
}

// The two-record sample catalogue, in slot order.
inline std::unique_ptr<State> sampleCatalogue()
{
    auto s = State::create();
    putRecord(*s, 1,
              {Cell(QStringLiteral("示例片名乙")), Cell(QString()), Cell(0), Cell(QString()),
               Cell(QString()), Cell(QString()), Cell(QString()), Cell(QString()), Cell(1)});
    putRecord(*s, 2,
              {Cell(QStringLiteral("示例片名甲")), Cell(QStringLiteral("DVD-9")), Cell(3),
               Cell(QStringLiteral("冒险")), Cell(QStringLiteral("★★★★")),
               Cell(QStringLiteral("A-1")), Cell(QStringLiteral("第一行\r\n第二行")),
               Cell(QStringLiteral("A-07")), Cell(0)});
    return s;
}

// The two-record catalogue as its file holds it.
inline QByteArray sampleCatalogueBytes()
{
    QFile f(QStringLiteral(MIRELDA_TESTDATA "/anime_two_records.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray recordLine(int n, const QByteArray& title, const QByteArray& location = "B")
{
    return QByteArray::number(n) + ",\"" + title + "\",\"DVD-5\",1,\"\",\"\",\"" + location +
           "\",\"\",\"\",0\r\n";
}

inline QByteArray manyRecords(int count)
{
    QByteArray out = "\"2003-12-24\"\r\n";
    for (int i = 1; i <= count; ++i)
        out += recordLine(i, "T" + QByteArray::number(i));
    return out;
}

// Fails every write to one file name once `limit` bytes of it were written,
// the way a full disk fails part-way through.
class FailingWriter : public CatalogueWriter
{
public:
    FailingWriter(QString name, qint64 limit) : m_name(std::move(name)), m_limit(limit) {}

protected:
    bool writePiece(QIODevice& out, QByteArrayView piece) override
    {
        auto* file = qobject_cast<QFileDevice*>(&out);
        const bool target = file && QFileInfo(file->fileName()).fileName() == m_name;
        if (!target)
            return CatalogueWriter::writePiece(out, piece);
        const qint64 room = m_limit - m_written;
        if (piece.size() <= room) {
            m_written += piece.size();
            return CatalogueWriter::writePiece(out, piece);
        }
        if (room > 0)
            CatalogueWriter::writePiece(out, piece.first(room));
        m_written = m_limit;
        return false;
    }

public:
    bool replaceFile(const QString& path, QByteArrayView bytes) override
    {
        m_written = 0;
        return CatalogueWriter::replaceFile(path, bytes);
    }

private:
    QString m_name;
    qint64 m_limit;
    qint64 m_written = 0;
};

// A file system where a kept backup cannot be put back.
class NoRenameWriter : public FailingWriter
{
public:
    using FailingWriter::FailingWriter;
    bool renameOver(const QString& from, const QString&) override
    {
        setError(from, QStringLiteral("no renames here"));
        return false;
    }
};

inline const QStringList HandOver = {"createHiddenWindows", "showMain", "closeSplash"};

// A fresh folder per test (makeFolder() in init(), dropFolder() in cleanup()).
class CatalogueFolderFixture
{
protected:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_here; // the catalogue's folder in this test

    QString p(const QString& name) const { return m_here + QLatin1Char('/') + name; }
    // Points the state at this test's folder.
    State& here(State& s) const
    {
        s.DataDir = m_here;
        return s;
    }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(p(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray readFile(const QString& name) const
    {
        QFile f(p(name));
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }
    QStringList dirEntries() const
    {
        return QDir(m_here).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    void clearWriteBits(const QString& name) const
    {
        QVERIFY(QFile::setPermissions(p(name), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOwner |
                                                   QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }

    void makeFolder()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_here = m_dir->path();
    }
    void dropFolder()
    {
        QFile::setPermissions(m_here, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        for (const QString& name : dirEntries())
            QFile::setPermissions(p(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_dir.reset();
    }
};
