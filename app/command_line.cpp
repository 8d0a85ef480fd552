#include "command_line.h"

#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "catalogue_scan.h"
#include "csv_import.h"
#include "export_formats.h"
#include "recovery_file.h"
#include "repair.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace {

enum Exit { Done = 0, BadInput = 1, Usage = 2 };

const char HelpText[] = R"(用法 / Usage:
  mirelda                      打开碟库窗口 / open the catalogue window
  mirelda export [--format csv|html|json] [--encoding utf-8|gb18030]
                 [--output FILE] [CATALOGUE]
      导出碟库：csv 供电子表格，html 为可打印的碟架清单，json 供脚本；默认写到标准输出
      export the catalogue: csv for spreadsheets, html a printable shelf list,
      json for scripts; standard output unless --output is given
  mirelda import [--mode append|replace] [--encoding utf-8|gb18030] FILE.csv [CATALOGUE]
      从 CSV 导入记录（按列名找列），先备份到 Backup.txt 再保存；有错则什么都不写
      import records from a CSV file (columns found by name), saved after a
      backup to Backup.txt; nothing is written when any value is wrong
  mirelda check [--strict] [CATALOGUE]
      检查碟库文件：读得出时显示记录数，读不出时显示出错的位置和原因；
      不是 GB18030 编码的字节作为警告列出（--strict 时视为有误）
      check a catalogue file: its record count, or where and why it fails to
      read; bytes that are not GB18030 are warnings (errors with --strict)
  mirelda repair [CATALOGUE]
      修复损坏的碟库：把损坏处之前能读出的记录写成新的 Anime.ini，
      损坏的文件改名保留为 Anime.ini.damaged-日期-时间，Backup.txt 不变
      repair a damaged catalogue: the records before the damage become the new
      Anime.ini, the damaged file is kept as Anime.ini.damaged-<date>-<time>

CATALOGUE 为 Anime.ini 或其所在文件夹，默认为当前文件夹的 Anime.ini。
CATALOGUE is "Anime.ini" or its folder; ./Anime.ini by default.

选项 / Options:
  --format csv|html|json       导出格式，默认 csv / export format, csv by default
  --encoding utf-8|gb18030     CSV 的编码，默认 utf-8（带 BOM）/ CSV encoding, utf-8 (with BOM) by default
  --output FILE                导出到文件 / write the export to FILE
  --mode append|replace        追加到碟库（默认）或取代全部记录 / append (default) or replace all records
  --strict                     check 时警告也算有误 / check: warnings count as errors
  -h, --help                   显示本帮助 / show this help
  -v, --version                显示版本 / show the version

退出状态 / Exit status: 0 成功 / success, 1 文件损坏或内容有误 / damaged or invalid input,
  2 用法错误 / usage error
)";

void printTo(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int usageError(const QString& why)
{
    printTo(stderr,
            QStringLiteral(
                "mirelda：%1\n请用 mirelda --help 查看用法。(usage error; see mirelda --help)\n")
                .arg(why));
    return Usage;
}

int inputError(const QString& why)
{
    printTo(stderr, QStringLiteral("mirelda：%1\n").arg(why));
    return BadInput;
}

// "Anime.ini" itself or the folder that holds it.
QString cataloguePathOf(const QString& arg)
{
    if (arg.isEmpty())
        return CataloguePath(QDir::currentPath());
    if (QFileInfo(arg).isDir())
        return CataloguePath(arg);
    return arg;
}

// Reads and parses; on false the message is already on standard error.
bool loadCatalogue(const QString& path, State& s, Catalogue::ParseDiagnosis* d,
                   QByteArray* read = nullptr)
{
    if (!QFileInfo::exists(path)) {
        inputError(QStringLiteral("%1：找不到文件").arg(path));
        return false;
    }
    QByteArray bytes;
    if (!ReadCatalogueBytes(path, &bytes)) {
        inputError(QStringLiteral("%1：无法读取（不是普通文件、没有读权限或超过 %2 MB）")
                       .arg(path, QString::number(Catalogue::MaxFileSize / (1024 * 1024))));
        return false;
    }
    const auto outcome = Catalogue::parseCatalogue(bytes, s, d);
    if (outcome.result == Catalogue::ParseResult::Damaged) {
        QString readable;
        if (d->wholeRecords > 0)
            readable = QStringLiteral("\n损坏处之前能读出 %1 条记录；用 mirelda repair "
                                      "可把它们写成新的 Anime.ini（损坏的文件改名保留）。")
                           .arg(d->wholeRecords);
        inputError(QStringLiteral("%1：读不出碟库。%2%3")
                       .arg(path, Catalogue::diagnosisText(*d), readable));
        return false;
    }
    if (read)
        *read = std::move(bytes);
    return true;
}

bool writeOutput(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty()) {
        const bool ok =
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
        return std::fflush(stdout) == 0 && ok;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool encodingOf(const QCommandLineParser& p, const QCommandLineOption& o, Csv::Encoding* out)
{
    const QString v = p.value(o).toLower();
    if (v.isEmpty() || v == u"utf-8" || v == u"utf8")
        *out = Csv::Encoding::Utf8;
    else if (v == u"gb18030")
        *out = Csv::Encoding::Gb18030;
    else
        return false;
    return true;
}

int runCheck(const QStringList& args, bool strict)
{
    if (args.size() > 1)
        return usageError(QStringLiteral("check 只接受一个碟库文件"));
    const QString path = cataloguePathOf(args.value(0));
    auto s = State::create();
    Catalogue::ParseDiagnosis d;
    QByteArray bytes;
    if (!loadCatalogue(path, *s, &d, &bytes))
        return BadInput;
    if (d.problem != Catalogue::ParseDiagnosis::Problem::None)
        return inputError(
            QStringLiteral("%1：能读入 %2 条记录，但文件有误。%3")
                .arg(path, QString::number(s->RecCount), Catalogue::diagnosisText(d)));
    printTo(stdout, QStringLiteral("%1：%2 条记录\n").arg(path, QString::number(s->RecCount)));
    constexpr int Shown = 20;
    int total = 0;
    for (const Catalogue::BadBytes& b : Catalogue::findNonGb18030(bytes, Shown, &total))
        printTo(stdout,
                QStringLiteral("警告：第 %1 行第 %2 列（字节偏移 %3）：字节 %4 不是 GB18030 "
                               "编码，读入后成了“\uFFFD”，下次保存时原来的字节会丢失\n")
                    .arg(b.line)
                    .arg(b.column)
                    .arg(b.offset)
                    .arg(QString::fromLatin1(b.bytes.toHex(' ').toUpper())));
    if (total > Shown)
        printTo(stdout, QStringLiteral("警告：另有 %1 处同样的字节\n").arg(total - Shown));
    return strict && total > 0 ? BadInput : Done;
}

int runRepair(const QStringList& args)
{
    if (args.size() > 1)
        return usageError(QStringLiteral("repair 只接受一个碟库文件"));
    const QString path = cataloguePathOf(args.value(0));
    if (QFileInfo(path).fileName() != u"Anime.ini")
        return usageError(
            QStringLiteral("修复的碟库须是名为 Anime.ini 的文件或它所在的文件夹：%1").arg(path));
    CatalogueWriter writer;
    RepairReport report;
    QString why;
    if (!RepairCatalogue(QFileInfo(path).absolutePath(), QDate::currentDate(),
                         QDateTime::currentDateTime(), writer, &report, &why))
        return inputError(QStringLiteral("%1：%2").arg(path, why));
    if (!report.damaged)
        printTo(stdout, QStringLiteral("%1：没有损坏，%2 条记录都读得出，未作改动\n")
                            .arg(path, QString::number(report.records)));
    else
        printTo(stdout, QStringLiteral("%1：损坏处之前的 %2 条记录已写成新的碟库；"
                                       "损坏的文件改名保留为 %3\n")
                            .arg(path, QString::number(report.records),
                                 QDir::toNativeSeparators(report.aside)));
    if (report.replaced > 0)
        printTo(stdout,
                QStringLiteral("警告：这些记录中有 %1 处字节不是 GB18030 编码，已成了“\uFFFD”\n")
                    .arg(report.replaced));
    return Done;
}

} // namespace

int RunCommandLine(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelda"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.10"));

    QCommandLineParser p;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("format"));
    const QCommandLineOption encoding(QStringLiteral("encoding"), QString(),
                                      QStringLiteral("encoding"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("file"));
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("mode"));
    const QCommandLineOption strict(QStringLiteral("strict"), QString());
    p.addOptions({help, version, format, encoding, output, mode, strict});
    if (!p.parse(QCoreApplication::arguments()))
        return usageError(QStringLiteral("参数有误（%1）").arg(p.errorText()));
    if (p.isSet(help)) {
        printTo(stdout, QString::fromUtf8(HelpText));
        return Done;
    }
    if (p.isSet(version)) {
        printTo(stdout, QStringLiteral("mirelda %1\n").arg(QCoreApplication::applicationVersion()));
        return Done;
    }

    QStringList args = p.positionalArguments();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    const bool isExport = command == u"export", isImport = command == u"import";
    const bool isRepair = command == u"repair";
    if (!isExport && !isImport && !isRepair && command != u"check")
        return usageError(command.isEmpty()
                              ? QStringLiteral("缺少命令：export、import、check 或 repair")
                              : QStringLiteral("未知的命令“%1”").arg(command));
    if (p.isSet(strict) && command != u"check")
        return usageError(QStringLiteral("--strict 只用于 check"));
    if (!isExport && (p.isSet(format) || p.isSet(output)))
        return usageError(QStringLiteral("--format 与 --output 只用于 export"));
    if (!isImport && p.isSet(mode))
        return usageError(QStringLiteral("--mode 只用于 import"));
    if (!isExport && !isImport && p.isSet(encoding))
        return usageError(QStringLiteral("--encoding 只用于 export 与 import"));
    if (isRepair)
        return runRepair(args);
    if (!isExport && !isImport)
        return runCheck(args, p.isSet(strict));

    Csv::Encoding enc = Csv::Encoding::Utf8;
    if (!encodingOf(p, encoding, &enc))
        return usageError(
            QStringLiteral("未知的编码“%1”，应为 utf-8 或 gb18030").arg(p.value(encoding)));

    if (isExport) {
        const QString fmt = p.isSet(format) ? p.value(format).toLower() : QStringLiteral("csv");
        if (fmt != u"csv" && fmt != u"html" && fmt != u"json")
            return usageError(QStringLiteral("未知的格式“%1”，应为 csv、html 或 json").arg(fmt));
        if (fmt != u"csv" && p.isSet(encoding))
            return usageError(QStringLiteral("--encoding 只用于 csv；html 与 json 总是 UTF-8"));
        if (args.size() > 1)
            return usageError(QStringLiteral("export 只接受一个碟库文件"));
        const QString path = cataloguePathOf(args.value(0));
        const QString out = p.value(output);
        if (!out.isEmpty() && QFileInfo(out).exists() &&
            QFileInfo(out).canonicalFilePath() == QFileInfo(path).canonicalFilePath())
            return usageError(QStringLiteral("--output 不能是碟库文件本身"));
        auto s = State::create();
        Catalogue::ParseDiagnosis d;
        if (!loadCatalogue(path, *s, &d))
            return BadInput;
        if (d.problem == Catalogue::ParseDiagnosis::Problem::TooManyRecords)
            printTo(stderr, QStringLiteral("mirelda：%1：只导出了前 %2 条记录。%3\n")
                                .arg(path, QString::number(State::MaxRecords),
                                     Catalogue::diagnosisText(d)));
        const QByteArray bytes = fmt == u"csv"    ? Export::ToCsv(*s, enc)
                                 : fmt == u"json" ? Export::ToJson(*s)
                                                  : Export::ToHtml(*s, QFileInfo(path).fileName());
        if (!writeOutput(out, bytes))
            return inputError(QStringLiteral("%1：写不进去")
                                  .arg(out.isEmpty() ? QStringLiteral("标准输出") : out));
        return Done;
    }

    ImportRequest request;
    request.encoding = enc;
    const QString m = p.value(mode).toLower();
    if (m.isEmpty() || m == u"append")
        request.mode = ImportMode::Append;
    else if (m == u"replace")
        request.mode = ImportMode::Replace;
    else
        return usageError(QStringLiteral("未知的方式“%1”，应为 append 或 replace").arg(m));
    if (args.isEmpty() || args.size() > 2)
        return usageError(QStringLiteral("import 需要一个 CSV 文件，和至多一个碟库文件"));
    request.csvPath = args.at(0);
    const QString path = cataloguePathOf(args.value(1));
    // The program's own save writes "Anime.ini" and "Backup.txt" side by side.
    if (QFileInfo(path).fileName() != u"Anime.ini")
        return usageError(
            QStringLiteral("导入的碟库须是名为 Anime.ini 的文件或它所在的文件夹：%1").arg(path));
    request.catalogueDir = QFileInfo(path).absolutePath();
    if (!QFileInfo(request.catalogueDir).isDir())
        return inputError(QStringLiteral("%1：文件夹不存在").arg(request.catalogueDir));
    // Those changes were made to the catalogue as it is now: an import first
    // would have them restored over its records.
    if (QFileInfo::exists(RecoveryPath(request.catalogueDir)))
        return inputError(
            QStringLiteral("%1：碟库还有上次没有保存的修改（Anime.ini.recovery）。请先打开 "
                           "Mirelda 窗口，恢复或放弃这些修改，再导入。\n"
                           "未导入任何记录，碟库未改动。")
                .arg(path));
    request.date = QDate::currentDate();
    CatalogueWriter writer;
    ImportError error;
    int imported = 0, total = 0;
    if (!ImportCsvFile(request, writer, &error, &imported, &total))
        return inputError(error.text() + QStringLiteral("\n未导入任何记录，碟库未改动。"));
    printTo(stderr, QStringLiteral("%1：导入 %2 条记录，碟库现有 %3 条\n")
                        .arg(path, QString::number(imported), QString::number(total)));
    return Done;
}
