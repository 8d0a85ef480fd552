/*
 * Runs the repair subcommand in one of two shapes: mending the catalogue in place, or taking the
 * readable records of another file. Records from another file either become a new catalogue or,
 * with --append, are added to the current one. The source and target are worked out from the
 * arguments and put in a RepairRequest, and RepairCatalogue does the work. The outcome is then
 * reported on standard output and warnings on standard error.
 */
#include "cli_repair.h"

#include "catalogue_file.h"
#include "repair.h"

#include <QDir>
#include <QFileInfo>

int RunRepair(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args)
{
    using namespace Cli;
    const bool append = p.isSet(o.append);
    if (args.size() > 2)
        return usageError(QStringLiteral("repair 只接受要取回记录的文件与一个碟库"));
    RepairRequest request;
    request.date = QDate::currentDate();
    request.now = QDateTime::currentDateTime();
    const QString first = args.value(0);
    // In place means at most one argument that is empty, a folder, or a file named Anime.ini. For
    // example, "repair Backup.txt" is not in place: it takes its records from Backup.txt.
    const bool inPlace = args.size() < 2 && (first.isEmpty() || QFileInfo(first).isDir() ||
                                             QFileInfo(first).fileName() == u"Anime.ini");
    QString path = cataloguePathOf(inPlace ? first : args.value(1));
    if (!inPlace) {
        request.source = first;
        if (args.size() < 2)
            path = QDir::toNativeSeparators(CataloguePath(QFileInfo(first).absolutePath()));
        if (QFileInfo(path).fileName() != u"Anime.ini")
            return usageError(
                QStringLiteral("记录写入的碟库须是名为 Anime.ini 的文件或它所在的文件夹：%1")
                    .arg(path));
        // The catalogue named as its own source is mended in place.
        if (QFileInfo(first).canonicalFilePath() == QFileInfo(path).canonicalFilePath() &&
            QFileInfo::exists(path))
            request.source.clear();
    }
    // This also rejects --append when the named source turned out to be the catalogue itself and
    // was cleared above.
    if (append && request.source.isEmpty())
        return usageError(QStringLiteral("--append 须与要取回记录的文件一起用"));
    request.dir = QFileInfo(path).absolutePath();
    request.append = append;
    // The repair opens the catalogue itself: it holds the lock until it has saved.
    CatalogueWriter writer;
    RepairReport report;
    QString why;
    // On failure, why holds the message RepairCatalogue gave.
    if (!RepairCatalogue(request, writer, &report, &why))
        return inputError(why);
    // There are three reports: records taken from a source, an undamaged catalogue left alone, and
    // a damaged one rewritten with the old file set aside.
    if (!request.source.isEmpty()) {
        const QString source = QDir::toNativeSeparators(request.source);
        if (append)
            printTo(stdout, QStringLiteral("%1：从 %2 读出 %3 条记录，加入了 %4 条（其余已在碟库"
                                           "中），碟库现有 %5 条\n")
                                .arg(path, source, QString::number(report.records),
                                     QString::number(report.added), QString::number(report.total)));
        else
            printTo(stdout,
                    QStringLiteral("%1：从 %2 读出的 %3 条记录已写成新的碟库%4\n")
                        .arg(path, source, QString::number(report.records),
                             report.aside.isEmpty() ? QString()
                                                    : QStringLiteral("；原来的碟库改名保留为 ") +
                                                          QDir::toNativeSeparators(report.aside)));
    } else if (!report.damaged) {
        printTo(stdout, QStringLiteral("%1：没有损坏，%2 条记录都读得出，未作改动\n")
                            .arg(path, QString::number(report.records)));
    } else {
        printTo(stdout, QStringLiteral("%1：%2 条记录已写成新的碟库；损坏的文件改名保留为 %3\n")
                            .arg(path, QString::number(report.records),
                                 QDir::toNativeSeparators(report.aside)));
    }
    // The damage is named by the file it was found in: the source when there is one, otherwise the
    // catalogue.
    if (report.damaged && !report.why.isEmpty())
        printTo(stderr, QStringLiteral("mirelda：%1：损坏之处：%2\n")
                            .arg(request.source.isEmpty() ? path : request.source, report.why));
    if (report.leftOut > 0)
        printTo(stderr, QStringLiteral("mirelda：警告：另有 %1 条记录在可疑之处之后，多半已错位，"
                                       "没有取回；原文件仍保留着它们\n")
                            .arg(report.leftOut));
    if (report.replaced > 0)
        printTo(stderr, QStringLiteral("mirelda：警告：这些记录中有 %1 处字节不是文件编码的字符，"
                                       "已成了“\uFFFD”\n")
                            .arg(report.replaced));
    return Done;
}
