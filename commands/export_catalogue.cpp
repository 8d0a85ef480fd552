/*
 * Turns the in-memory catalogue into CSV, HTML, JSON or XLSX bytes and writes them to a chosen
 * file. A path that resolves to the catalogue, its standard file, backup or recovery file is
 * refused, as is one that is not a plain file. In the window, ExportTargetOf settles the path and
 * format from the typed name. ExportRefusal is checked and the user is asked before a file is
 * replaced. ExportCatalogue then checks the refusal again, builds bytes with ExportBytes and hands
 * them to WriteWholeFile. The Text functions build the messages, including a note on workbook
 * values too long for one cell.
 */
#include "export_catalogue.h"

#include "catalogue_file.h"
#include "export_formats.h"
#include "long_path.h"
#include "recovery_file.h"
#include "spreadsheet_columns.h"
#include "workbook_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString Text::ExportReplaceQuestion(const QString& path)
{
    return QStringLiteral("“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(path));
}

QString Text::ExportDone(int records, const QString& path)
{
    // Two-string arg fills %1 and %2 in one pass, so a '%' inside the path is not taken as a
    // marker.
    return QStringLiteral("已把 %1 条记录导出到“%2”。")
        .arg(QString::number(records), QDir::toNativeSeparators(path));
}

QString Text::ExportFailed(const QString& path, const QString& reason)
{
    // Same one-pass fill as above, keeping the reason's text as written.
    return QStringLiteral("导出失败，“%1”写不进去：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString Text::ExportRefused(const QString& path, const QString& reason)
{
    return QStringLiteral("不能导出到“%1”：%2。请另选一个文件名。")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Builds one line per field, from Title to Waiting in column order. For example, seven split
// synopses name the first five and end with "等 7 条记录".
QString Text::ExportSplitNote(const State& s, const QList<Export::SplitValue>& split)
{
    // Enough to find them; the continuation columns show every one.
    constexpr int Named = 5;
    QStringList notes;
    for (int field = Field::Title; field <= Field::Waiting; ++field) {
        QStringList named;
        int count = 0;
        for (const Export::SplitValue& value : split) {
            // The field test comes first, so count only grows for this field's values; past the
            // fifth the values are counted but not named.
            if (value.field != field || ++count > Named)
                continue;
            const QString title = s.at(Field::Title, value.slot).text();
            named << (title.isEmpty()
                          ? QStringLiteral("第 %1 行（%2 字）").arg(value.row).arg(value.length)
                          : QStringLiteral("《%1》（第 %2 行，%3 字）")
                                .arg(Csv::shownValue(title, 20))
                                .arg(value.row)
                                .arg(value.length));
        }
        // A field with no split values adds no line.
        if (count == 0)
            continue;
        QString list = named.join(u'、');
        if (count > Named)
            list += QStringLiteral("等 %1 条记录").arg(count);
        notes << QStringLiteral("%1长于 Excel 一格能放的 %2 个字，超出的部分接在最右边的“%3”列里："
                                "%4。")
                     .arg(CsvColumns::Chinese().at(field - Field::Title))
                     .arg(Workbook::MaxCellText)
                     .arg(CsvColumns::continuationName(field, 1), list);
    }
    return notes.join(u'\n');
}

namespace {

#ifdef Q_OS_WIN
// Windows paths are compared without regard to case.
constexpr Qt::CaseSensitivity NameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity NameCase = Qt::CaseSensitive;
#endif

// Where a path leads once every link on the way is followed, whether or not
// the file is there yet: a write through a link lands there.
QString resolved(const QString& path)
{
    // Links are followed at most 40 times, so a loop of links still ends.
    QString p = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < 40 && QFileInfo(p).isSymLink(); ++i)
        p = QFileInfo(p).symLinkTarget();
    const QFileInfo file(p);
    // Only the folder is canonicalized, since the file may not exist yet. A folder that doesn't
    // exist gives an empty name, and the plain absolute path is kept.
    const QString dir = QFileInfo(file.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? file.absoluteFilePath() : QDir(dir).filePath(file.fileName());
}

// The same file by its place, or by what it is (a hard link has two names).
bool sameFile(const QString& a, const QString& b)
{
    // Matching names settle it; otherwise the file's identity is compared.
    if (resolved(a).compare(resolved(b), NameCase) == 0)
        return true;
#ifdef Q_OS_UNIX
    // stat follows links, and equal device and inode numbers mean one file, as with two hard
    // links. A path that doesn't exist fails stat and counts as different.
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#elif defined(Q_OS_WIN)
    // The volume and the file's number there, asked of a handle that opens
    // nothing for reading or writing.
    const auto identify = [](const QString& path, BY_HANDLE_FILE_INFORMATION* info) {
        // Access 0 asks for no rights, and FILE_FLAG_BACKUP_SEMANTICS lets a folder open too. Full
        // sharing keeps a file held open elsewhere from blocking the check.
        const HANDLE h = ::CreateFileW(LongPath(path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        const bool known = ::GetFileInformationByHandle(h, info);
        ::CloseHandle(h);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION ia = {}, ib = {};
    return identify(a, &ia) && identify(b, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
#else
    // Elsewhere only the resolved names are compared.
    return false;
#endif
}

} // namespace

QString ExportRefusal(const QString& path, const QString& cataloguePath)
{
    // The catalogue path given may differ from the folder's standard catalogue name, so both are
    // checked.
    const QString dir = QFileInfo(cataloguePath).absolutePath();
    if (sameFile(path, cataloguePath) || sameFile(path, CataloguePath(dir)))
        return QStringLiteral("这是碟库文件本身");
    if (sameFile(path, BackupPath(dir)))
        return QStringLiteral("这是碟库的备份 Backup.txt");
    if (sameFile(path, RecoveryPath(dir)))
        return QStringLiteral("这是碟库未保存修改的恢复文件");
    // A save would put a plain file in its place (as root even for a device).
    const QFileInfo target(path);
    // For example, an existing folder or named pipe is refused. A path that doesn't exist yet
    // passes.
    if (target.exists() && !target.isFile())
        return QStringLiteral("它不是普通文件（是文件夹、命名管道或设备），不能用导出的文件替换");
    // An empty string means the export may go there.
    return QString();
}

QString ExportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Json:
        return QStringLiteral("json");
    case ExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    case ExportFormat::CsvUtf8:
    case ExportFormat::CsvGb18030:
        // Both CSV encodings fall through to the shared "csv".
        break;
    }
    return QStringLiteral("csv");
}

ExportMade ExportBytes(const State& s, ExportFormat format, const QString& name)
{
    ExportMade made;
    switch (format) {
    case ExportFormat::CsvUtf8:
        made.bytes = Export::ToCsv(s, Csv::Encoding::Utf8);
        break;
    case ExportFormat::CsvGb18030:
        made.bytes = Export::ToCsv(s, Csv::Encoding::Gb18030);
        break;
    case ExportFormat::Html:
        made.bytes = Export::ToHtml(s, name);
        break;
    case ExportFormat::Json:
        made.bytes = Export::ToJson(s);
        break;
    case ExportFormat::Xlsx: {
        QList<Export::SplitValue> split;
        // The split list feeds only the note, and a note is made only when ToXlsx reports success.
        if (Export::ToXlsx(s, &made.bytes, &made.error, &split))
            made.note = Text::ExportSplitNote(s, split);
        break;
    }
    }
    return made;
}

bool ExportCatalogue(const State& s, ExportFormat format, const QString& path,
                     const QString& cataloguePath, QString* error, QString* note)
{
    // Checked here as well as in ExportToFile, so the command line, which calls this directly, is
    // refused too.
    const QString refusal = ExportRefusal(path, cataloguePath);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // Only the catalogue's file name is passed, which the HTML export uses in the list's title.
    const ExportMade made = ExportBytes(s, format, QFileInfo(cataloguePath).fileName());
    if (!made.error.isEmpty()) {
        if (error)
            *error = made.error;
        return false;
    }
    // The note is set before writing, so it is filled even when the write then fails.
    if (note)
        *note = made.note;
    return WriteWholeFile(path, made.bytes, error);
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // QSaveFile writes beside the target and replaces it only on commit. Unbuffered mode makes
    // each write report its own failure.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A short write is tried again, which brings out the system's reason.
    for (qsizetype done = 0; ok && done < bytes.size();) {
        // For example, with 10 bytes, a first write of 6 leaves the next call to write the other
        // 4. A result of 0 or −1 stops the loop.
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        ok = n > 0;
        done += qMax<qint64>(n, 0);
    }
    if (ok && file.commit())
        return true;
    if (error)
        *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                      : QStringLiteral("磁盘已满或文件过大");
    return false;
}

ExportTarget ExportTargetOf(const QString& typed, ExportFormat chosen)
{
    // The suffix is lowercased, so "A.CSV" counts as CSV. For example, "list" with Json chosen
    // becomes "list.json", and "a.txt" with Html chosen becomes "a.txt.html".
    const QString suffix = QFileInfo(typed).suffix().toLower();
    const bool chosenCsv = chosen == ExportFormat::CsvUtf8 || chosen == ExportFormat::CsvGb18030;
    if (suffix == u"csv")
        return {typed, chosenCsv ? chosen : ExportFormat::CsvUtf8};
    if (suffix == u"html" || suffix == u"htm")
        return {typed, ExportFormat::Html};
    if (suffix == u"json")
        return {typed, ExportFormat::Json};
    if (suffix == u"xlsx")
        return {typed, ExportFormat::Xlsx};
    return {typed + u'.' + ExportSuffix(chosen), chosen};
}

bool ExportToFile(const State& s, const Screens& screen, const QString& typed, ExportFormat chosen)
{
    const ExportTarget target = ExportTargetOf(typed, chosen);
    const QString cataloguePath = CataloguePath(s.DataDir);
    // Checked before the replace question, so the user is never asked about a path that will be
    // refused.
    const QString refusal = ExportRefusal(target.path, cataloguePath);
    if (!refusal.isEmpty()) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok,
                           Text::ExportRefused(target.path, refusal), Text::ExportTitle);
        return false;
    }
    // Asks only when something is there; any answer but Yes cancels without writing.
    if (QFileInfo::exists(target.path) &&
        screen.ask.message(MsgIcon::Question, MsgButtons::YesNo,
                           Text::ExportReplaceQuestion(target.path),
                           Text::ExportTitle) != Answer::Yes)
        return false;
    QString why;
    QString note;
    if (!ExportCatalogue(s, target.format, target.path, cataloguePath, &why, &note)) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::ExportFailed(target.path, why),
                           Text::ExportTitle);
        return false;
    }
    // The count reported is RecCount, the records in memory including unsaved edits.
    QString done = Text::ExportDone(s.RecCount, target.path);
    if (!note.isEmpty())
        done += QStringLiteral("\n\n") + note;
    screen.ask.message(MsgIcon::Information, MsgButtons::Ok, done, Text::ExportTitle);
    return true;
}
