#pragma once

#include "screen.h"
#include "state.h"

#include <QByteArrayView>
#include <QString>

class QIODevice;

// The catalogue file "Anime.ini" in the current directory, and its backup
// "Backup.txt". The bytes themselves are catalogue_codec's.

// How the catalogue files reach the disk. Every write replaces a file whole
// through a temporary file, or leaves it as it was. Tests derive from it to
// make a write fail part-way.
class CatalogueWriter
{
public:
    virtual ~CatalogueWriter() = default;

    // False when the file or its directory has all its write bits cleared.
    // Decided from the bits, not by trying: root may write anyway.
    virtual bool mayReplace(const QString& path) const;
    // Replaces `path` with `bytes`; on false the old file is as it was.
    virtual bool replaceFile(const QString& path, QByteArrayView bytes);
    virtual bool removeFile(const QString& path);

protected:
    // Writes one piece of the new file; the default hands it to `out`.
    virtual bool writePiece(QIODevice& out, QByteArrayView piece);
};

// Reads the catalogue and hands over to the main window, or ends the program.
void LoadDatabase(State& s, Screen& screen);
void LoadDatabase(State& s, Screen& screen, CatalogueWriter& writer);
// Backs up and writes the catalogue, then ends the program; on failure tells
// the user and returns to the main window, with both files as they were.
void SaveDatabase(State& s, Screen& screen);
void SaveDatabase(State& s, Screen& screen, CatalogueWriter& writer);
// Creates or overwrites the file with the empty catalogue; false on failure.
bool WriteEmptyFile(State& s);
bool WriteEmptyFile(State& s, CatalogueWriter& writer);

namespace Text {
inline const QString ReadErrorText = QStringLiteral("读取资料时发生错误，是否要初始化数据库？");
inline const QString ReadErrorTitle = QStringLiteral("数据文件异常");
inline const QString WriteFailText =
    QStringLiteral("写文件失败，请关闭磁盘写保护或去掉文件只读属性。");
inline const QString WriteFailTitle = QStringLiteral("输出异常");
inline const QString KeepCopyFailText =
    QStringLiteral("无法保存损坏数据文件的副本，数据文件未作改动，程序将结束。");
inline const QString ReinitFailText =
    QStringLiteral("无法初始化数据库，请关闭磁盘写保护或去掉文件只读属性。程序将结束。");
inline const QString TooManyText =
    QStringLiteral("数据文件中的记录超过5000条，只读入了前5000条。保存时只会保存这5000条。");
inline const QString TooManyTitle = QStringLiteral("记录过多");
} // namespace Text
