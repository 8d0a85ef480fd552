#pragma once

// A second, independent reader of workbooks: Python's openpyxl, run on
// tests/data/workbooks/read_with_openpyxl.py.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// The interpreter that has openpyxl: Debian's, which a virtual environment
// earlier on the path may hide, or one on the path (python on Windows).
// Empty when none has it.
inline QString PythonWithOpenpyxl()
{
    QStringList candidates;
#ifndef Q_OS_WIN
    candidates << QStringLiteral("/usr/bin/python3");
#endif
    for (const QString& name : {QStringLiteral("python3"), QStringLiteral("python")}) {
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            candidates << onPath;
    }
    for (const QString& python : candidates) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

// What openpyxl finds in the first sheet of the workbook at `path` (see the
// script); false with `error` when it cannot read it.
inline bool ReadWithOpenpyxl(const QString& python, const QString& path, QJsonObject* book,
                             QString* error)
{
    QProcess reader;
    reader.start(python,
                 {QStringLiteral(MIRELDA_TESTDATA "/workbooks/read_with_openpyxl.py"), path});
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0) {
        *error = QString::fromUtf8(reader.readAllStandardError());
        return false;
    }
    QJsonParseError parse;
    *book = QJsonDocument::fromJson(reader.readAllStandardOutput(), &parse).object();
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return false;
    }
    return true;
}
