#pragma once

// What the command-line suites share: the real program run as a process with
// no display in reach, names as raw bytes, and a folder of sample files.

#include "file_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#ifndef Q_OS_WIN
#include <dirent.h>
#endif

struct Run
{
    int code = -1;
    QByteArray out;
    QString err;
};

// `program` run in `dir`, with no display of any kind in reach.
inline Run run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(var));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The real program.
inline Run mirelda(const QStringList& args, const QString& dir)
{
    return run(QStringLiteral(MIRELDA_PATH), args, dir);
}

#ifndef Q_OS_WIN
// A shell runs the program as $0, for names that are bytes, not text.
inline Run shell(const QString& script, const QString& dir)
{
    return run(QStringLiteral("/bin/sh"),
               {QStringLiteral("-c"), script, QStringLiteral(MIRELDA_PATH)}, dir);
}

inline bool writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    FILE* f = std::fopen(path.constData(), "wb");
    if (!f)
        return false;
    const bool ok =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && ok;
}

inline QByteArray readRaw(const QByteArray& path)
{
    QByteArray out;
    if (FILE* f = std::fopen(path.constData(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            out.append(buf, qsizetype(n));
        std::fclose(f);
    }
    return out;
}

// The names in a folder as bytes, sorted.
inline QList<QByteArray> rawEntries(const QByteArray& folder)
{
    QList<QByteArray> out;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                out << QByteArray(e->d_name);
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}
#endif

inline const QString Data = QStringLiteral(MIRELDA_TESTDATA "/");
inline const QString Sample = Data + QStringLiteral("end_to_end_start.ini");

// The folder the suites run in: Anime.ini from Sample, a damaged catalogue in
// damaged/, an empty folder empty/, and CSV files bad.csv (a disc count of
// 100), good.csv and gbk.csv (what Excel writes in GBK).
inline void FillCliFolder(const QTemporaryDir& dir)
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("damaged")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("empty")));
    WriteFileBytes(dir.filePath(QStringLiteral("Anime.ini")), ReadFileBytes(Sample));
    WriteFileBytes(dir.filePath(QStringLiteral("damaged/Anime.ini")),
                   "\"2003-12-24\"\r\n1,\"a\",\"\",1,\"\",\"\",\"B\",\"never closed\r\n");
    WriteFileBytes(dir.filePath(QStringLiteral("bad.csv")), "片名,碟数\r\n甲,1\r\n乙,100\r\n");
    WriteFileBytes(dir.filePath(QStringLiteral("good.csv")), "title,discs\r\n甲,1\r\n");
    WriteFileBytes(dir.filePath(QStringLiteral("gbk.csv")),
                   ReadFileBytes(Data + QStringLiteral("csv_excel_gbk_all_quoted.csv")));
}
