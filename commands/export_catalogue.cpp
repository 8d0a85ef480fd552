#include "export_catalogue.h"

#include "catalogue_file.h"
#include "export_formats.h"
#include "recovery_file.h"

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
    return QStringLiteral("已把 %1 条记录导出到“%2”。")
        .arg(QString::number(records), QDir::toNativeSeparators(path));
}

QString Text::ExportFailed(const QString& path, const QString& reason)
{
    return QStringLiteral("导出失败，“%1”写不进去：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString Text::ExportRefused(const QString& path, const QString& reason)
{
    return QStringLiteral("不能导出到“%1”：%2。请另选一个文件名。")
        .arg(QDir::toNativeSeparators(path), reason);
}

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity NameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity NameCase = Qt::CaseSensitive;
#endif

// Where a path leads once every link on the way is followed, whether or not
// the file is there yet: a write through a link lands there.
QString resolved(const QString& path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int i = 0; i < 40 && QFileInfo(p).isSymLink(); ++i)
        p = QFileInfo(p).symLinkTarget();
    const QFileInfo file(p);
    const QString dir = QFileInfo(file.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? file.absoluteFilePath() : QDir(dir).filePath(file.fileName());
}

// The same file by its place, or by what it is (a hard link has two names).
bool sameFile(const QString& a, const QString& b)
{
    if (resolved(a).compare(resolved(b), NameCase) == 0)
        return true;
#ifdef Q_OS_UNIX
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#elif defined(Q_OS_WIN)
    // The volume and the file's number there, asked of a handle that opens
    // nothing for reading or writing.
    const auto identify = [](const QString& path, BY_HANDLE_FILE_INFORMATION* info) {
        const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
        const HANDLE h =
            ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    return false;
#endif
}

} // namespace

QString ExportRefusal(const QString& path, const QString& cataloguePath)
{
    const QString dir = QFileInfo(cataloguePath).absolutePath();
    if (sameFile(path, cataloguePath) || sameFile(path, CataloguePath(dir)))
        return QStringLiteral("这是碟库文件本身");
    if (sameFile(path, BackupPath(dir)))
        return QStringLiteral("这是碟库的备份 Backup.txt");
    if (sameFile(path, RecoveryPath(dir)))
        return QStringLiteral("这是碟库未保存修改的恢复文件");
    // A save would put a plain file in its place (as root even for a device).
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return QStringLiteral("它不是普通文件（是文件夹、命名管道或设备），不能用导出的文件替换");
    return QString();
}

QString ExportSuffix(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Json:
        return QStringLiteral("json");
    case ExportFormat::CsvUtf8:
    case ExportFormat::CsvGb18030:
        break;
    }
    return QStringLiteral("csv");
}

QByteArray ExportBytes(const State& s, ExportFormat format, const QString& name)
{
    switch (format) {
    case ExportFormat::CsvUtf8:
        return Export::ToCsv(s, Csv::Encoding::Utf8);
    case ExportFormat::CsvGb18030:
        return Export::ToCsv(s, Csv::Encoding::Gb18030);
    case ExportFormat::Html:
        return Export::ToHtml(s, name);
    case ExportFormat::Json:
        return Export::ToJson(s);
    }
    return QByteArray();
}

bool ExportCatalogue(const State& s, ExportFormat format, const QString& path,
                     const QString& cataloguePath, QString* error)
{
    const QString refusal = ExportRefusal(path, cataloguePath);
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    const QByteArray bytes = ExportBytes(s, format, QFileInfo(cataloguePath).fileName());
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // A short write is tried again, which brings out the system's reason.
    for (qsizetype done = 0; ok && done < bytes.size();) {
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
    const QString suffix = QFileInfo(typed).suffix().toLower();
    const bool chosenCsv = chosen == ExportFormat::CsvUtf8 || chosen == ExportFormat::CsvGb18030;
    if (suffix == u"csv")
        return {typed, chosenCsv ? chosen : ExportFormat::CsvUtf8};
    if (suffix == u"html" || suffix == u"htm")
        return {typed, ExportFormat::Html};
    if (suffix == u"json")
        return {typed, ExportFormat::Json};
    return {typed + u'.' + ExportSuffix(chosen), chosen};
}

bool ExportToFile(const State& s, const Screens& screen, const QString& typed, ExportFormat chosen)
{
    const ExportTarget target = ExportTargetOf(typed, chosen);
    const QString cataloguePath = CataloguePath(s.DataDir);
    const QString refusal = ExportRefusal(target.path, cataloguePath);
    if (!refusal.isEmpty()) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok,
                           Text::ExportRefused(target.path, refusal), Text::ExportTitle);
        return false;
    }
    if (QFileInfo::exists(target.path) &&
        screen.ask.message(MsgIcon::Question, MsgButtons::YesNo,
                           Text::ExportReplaceQuestion(target.path),
                           Text::ExportTitle) != Answer::Yes)
        return false;
    QString why;
    if (!ExportCatalogue(s, target.format, target.path, cataloguePath, &why)) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::ExportFailed(target.path, why),
                           Text::ExportTitle);
        return false;
    }
    screen.ask.message(MsgIcon::Information, MsgButtons::Ok,
                       Text::ExportDone(s.RecCount, target.path), Text::ExportTitle);
    return true;
}
