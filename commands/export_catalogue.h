#pragma once

#include "command_screens.h"
#include "state.h"

#include <QByteArray>
#include <QString>

// The catalogue in memory, unsaved edits included, written out in a form
// other programs read. The window and the command line both come here.

enum class ExportFormat { CsvUtf8, CsvGb18030, Html, Json };

// "csv", "html" or "json".
QString ExportSuffix(ExportFormat format);

// `name` is the catalogue's file name, shown in the shelf list's title.
QByteArray ExportBytes(const State& s, ExportFormat format, const QString& name);

// Why an export must not go to `path`: the file it names, through any links,
// is the catalogue at `cataloguePath`, the "Anime.ini", backup or recovery
// file beside it, or no plain file (a pipe, a device, a folder). Empty when
// it may.
QString ExportRefusal(const QString& path, const QString& cataloguePath);

// Replaces `path` with the export of the catalogue at `cataloguePath` whole,
// or leaves it as it was; on false `error` says why.
bool ExportCatalogue(const State& s, ExportFormat format, const QString& path,
                     const QString& cataloguePath, QString* error);

// The file a name typed into the export dialog means. A typed .csv, .html
// (.htm) or .json chooses the format; a CSV keeps the encoding of `chosen`
// when that is a CSV. Any other name takes the format of `chosen` and its
// extension is added.
struct ExportTarget
{
    QString path;
    ExportFormat format;
};
ExportTarget ExportTargetOf(const QString& typed, ExportFormat chosen);

// The window's export to the file typed in its dialog: asks before replacing
// a file, then says where it wrote how many records, or why it could not.
// True when the file was written.
bool ExportToFile(const State& s, const Screens& screen, const QString& typed, ExportFormat chosen);

namespace Text {
inline const QString ExportTitle = QStringLiteral("导出碟库");
// "“<file>”已经存在，要替换它吗？"
QString ExportReplaceQuestion(const QString& path);
// "已把 12 条记录导出到“<file>”。"
QString ExportDone(int records, const QString& path);
// "导出失败，“<file>”写不进去：<reason>"
QString ExportFailed(const QString& path, const QString& reason);
// "不能导出到“<file>”：<reason>。……"
QString ExportRefused(const QString& path, const QString& reason);
} // namespace Text
