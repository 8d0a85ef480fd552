#pragma once

#include "catalogue_codec.h"
#include "catalogue_scan.h"
#include "state.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

// The command line's check of a catalogue file: how it reads, and a list of
// findings in file order that each check adds to.

struct CheckFinding
{
    enum class Severity { Warning, Error };
    Severity severity = Severity::Warning;
    int line = 0; // 0 when it has no one place
    int column = 0;
    QString reason;

    // "警告：第 3 行第 5 列：<reason>".
    QString text() const;
};

struct CatalogueCheck
{
    Catalogue::ParseOutcome outcome;
    Catalogue::ParseDiagnosis diagnosis;
    int records = 0;
    // Of a damaged file: what a repair takes out of it.
    Catalogue::Readable readable;
    QList<CheckFinding> findings;

    bool damaged() const { return outcome.result == Catalogue::ParseResult::Damaged; }
    bool hasErrors() const;
    // "3 条记录，编码 GB18030".
    QString summaryText() const;
};

// Reads the bytes as the program's load does. When they read: a suspicious
// field the reader met or records past the limit (errors), values outside
// the fixed sets, titles held by more than one record and bytes that are no
// character of the file's encoding (warnings).
CatalogueCheck CheckCatalogue(QByteArrayView bytes);
// The same of bytes already parsed into `table`, with what the parse said.
CatalogueCheck CheckCatalogue(QByteArrayView bytes, const State& table,
                              const Catalogue::ParseOutcome& outcome,
                              const Catalogue::ParseDiagnosis& diagnosis);
