#pragma once

#include "command_screens.h"
#include "export_workbook.h"
#include "state.h"

#include <QByteArray>
#include <QString>

// The catalogue in memory, unsaved edits included, written out in a form
// other programs read. The window and the command line both come here.

// New formats go at the end: the window's list of filters follows this order.
enum class ExportFormat { CsvUtf8, CsvGb18030, Html, Json, Xlsx };

// "csv", "html", "json" or "xlsx".
QString ExportSuffix(ExportFormat format);

// An export made in memory.
struct ExportMade
{
    QByteArray bytes;
    QString error; // why it could not be made; empty when it was
    // What the user should know of the file beside where it went: values a
    // workbook's cell could not hold whole, and where the rest of them is.
    QString note;
};

// `name` is the catalogue's file name, shown in the shelf list's title.
ExportMade ExportBytes(const State& s, ExportFormat format, const QString& name);

// Why an export must not go to `path`: the file it names, through any links,
// is the catalogue at `cataloguePath`, the "Anime.ini", backup or recovery
// file beside it, or no plain file (a pipe, a device, a folder). Empty when
// it may.
QString ExportRefusal(const QString& path, const QString& cataloguePath);

// Replaces `path` with the export of the catalogue at `cataloguePath` whole,
// or leaves it as it was; on false `error` says why. `note` gets
// ExportMade::note.
bool ExportCatalogue(const State& s, ExportFormat format, const QString& path,
                     const QString& cataloguePath, QString* error, QString* note = nullptr);

// Replaces `path` with `bytes` whole, or leaves it as it was; on false
// `error` says why. For files other programs read, not the catalogue's.
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error);

// The file a name typed into the export dialog means. A typed .csv, .html
// (.htm), .json or .xlsx chooses the format; a CSV keeps the encoding of
// `chosen` when that is a CSV. Any other name takes the format of `chosen`
// and its extension is added.
struct ExportTarget
{
    QString path;
    ExportFormat format;
};
ExportTarget ExportTargetOf(const QString& typed, ExportFormat chosen);

// The window's export to the file typed in its dialog: asks before replacing
// a file, then says where it wrote how many records (and the export's note),
// or why it could not. True when the file was written.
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
// "简介长于 Excel 一格能放的 32767 个字，超出的部分接在最右边的“简介（续）”
// 列里：《长篇》（第 3 行，40000 字）。"
QString ExportSplitNote(const State& s, const QList<Export::SplitValue>& split);
} // namespace Text
