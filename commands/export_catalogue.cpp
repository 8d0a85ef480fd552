#include "export_catalogue.h"

#include "catalogue_file.h"
#include "export_formats.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

bool ExportCatalogue(const State& s, ExportFormat format, const QString& path, const QString& name,
                     QString* error)
{
    const QByteArray bytes = ExportBytes(s, format, name);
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
    if (QFileInfo::exists(target.path) &&
        screen.ask.message(MsgIcon::Question, MsgButtons::YesNo,
                           Text::ExportReplaceQuestion(target.path),
                           Text::ExportTitle) != Answer::Yes)
        return false;
    QString why;
    if (!ExportCatalogue(s, target.format, target.path,
                         QFileInfo(CataloguePath(s.DataDir)).fileName(), &why)) {
        screen.ask.message(MsgIcon::Error, MsgButtons::Ok, Text::ExportFailed(target.path, why),
                           Text::ExportTitle);
        return false;
    }
    screen.ask.message(MsgIcon::Information, MsgButtons::Ok,
                       Text::ExportDone(s.RecCount, target.path), Text::ExportTitle);
    return true;
}
