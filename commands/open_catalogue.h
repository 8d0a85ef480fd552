#pragma once

#include "catalogue_codec.h"
#include "catalogue_scan.h"
#include "state.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CatalogueLock;
class CatalogueReadAhead;

// Every reader of "Anime.ini" opens it here, so that each way it can fail is
// said in one wording wherever it is met. What the caller means to do with it
// decides the rules.
enum class OpenPurpose {
    // The window's start. Its lock was taken before the splash and a recovery
    // file is offered after the load, so neither is looked at here; every
    // failure becomes the read-error question.
    Load,
    // Export, check: nothing is written, so neither a running program nor a
    // recovery file is in the way. The file must read.
    Read,
    // Records added to the catalogue (import, repair --append). A missing
    // file is an empty catalogue; one that does not read whole is refused.
    Add,
    // Records that take the catalogue's place (import --mode replace, repair
    // from another file): what the file holds does not matter, a file that
    // does not read is no failure, only not `whole`.
    Replace,
    // A damaged catalogue mended in place (repair): the file must be there,
    // and only its bytes are wanted.
    Mend,
};

// Add, Replace and Mend change the file: they hold the catalogue's lock until
// the result is dropped, and are refused while a running program holds it.
// Add and Replace are refused while a recovery file waits as well: the
// changes in it were made to the catalogue as it is now, and would be put
// back over the new records.

struct OpenedCatalogue
{
    QString path;
    std::unique_ptr<State> table; // null when the caller's own table was filled
    QByteArray bytes;             // the file's; kept for all but Load
    Catalogue::ParseOutcome outcome;
    Catalogue::ParseDiagnosis diagnosis;
    Catalogue::Readable readable; // of a damaged file: what a repair takes back
    bool present = false;         // the file exists
    bool whole = false;           // the table holds every record of the file
    std::unique_ptr<CatalogueLock> lock;
    QString why; // empty when it opened; the reason, without the path

    OpenedCatalogue();
    OpenedCatalogue(OpenedCatalogue&&) noexcept;
    OpenedCatalogue& operator=(OpenedCatalogue&&) noexcept;
    ~OpenedCatalogue();

    bool ok() const { return why.isEmpty(); }
    Catalogue::TextEncoding encoding() const { return outcome.encoding; }
    // "<path>：<why>", as a message shows it.
    QString error() const;
};

OpenedCatalogue OpenCatalogue(const QString& path, OpenPurpose purpose);
// The same into the caller's table (the window's), taking the parse of
// `readAhead` when it still stands for the file. The table is then as the
// parse left it, whatever the purpose.
OpenedCatalogue OpenCatalogue(const QString& path, OpenPurpose purpose, State& into,
                              CatalogueReadAhead* readAhead = nullptr);

// Reads any file whole, up to the catalogue's size limit. Empty when it read;
// otherwise why not, in the wording of a catalogue that cannot be opened.
QString ReadWholeFile(const QString& path, QByteArray* bytes);

namespace Text {
inline const QString NotFoundText = QStringLiteral("找不到文件");
// %1 the size limit in MB.
inline const QString UnreadableText =
    QStringLiteral("无法读取（不是普通文件、没有读权限或超过 %1 MB）");
inline const QString NoFolderText = QStringLiteral("所在的文件夹不存在");
inline const QString HeldByProgramText =
    QStringLiteral("碟库正由运行中的 Mirelda 打开，请先关闭程序");
inline const QString RecoveryWaitsText =
    QStringLiteral("碟库还有上次没有保存的修改（Anime.ini.recovery）。请先打开 Mirelda 窗口，"
                   "恢复或放弃这些修改");
// %1 why the records past the limit were not read.
inline const QString FullText = QStringLiteral("%1；碟库已满，不能再加入记录");
} // namespace Text
