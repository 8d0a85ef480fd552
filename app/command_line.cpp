#include "command_line.h"

#include "catalogue_check.h"
#include "catalogue_codec.h"
#include "catalogue_file.h"
#include "console.h"
#include "csv_columns.h"
#include "csv_import.h"
#include "export_catalogue.h"
#include "native_paths.h"
#include "recovery_file.h"
#include "repair.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

enum Exit { Done = 0, BadInput = 1, Usage = 2 };

const char HelpText[] = R"(用法 / Usage:
  mirelda                      打开碟库窗口 / open the catalogue window
  mirelda export [--format csv|html|json] [--encoding utf-8|gb18030]
                 [--output FILE] [CATALOGUE]
      导出碟库：csv 供电子表格，html 为可打印的碟架清单，json 供脚本；默认写到标准输出
      export the catalogue: csv for spreadsheets, html a printable shelf list,
      json for scripts; standard output unless --output is given
  mirelda import [--mode append|replace] [--keep-duplicates] [--encoding ENC]
                 FILE.csv [CATALOGUE]
      从 CSV 或电子表格的“Unicode 文本”导入记录（按列名找列），先备份到 Backup.txt
      再保存；有错则列出每一处错误，什么都不写。追加时跳过片名、载体、碟号都相同的记录
      import records from a CSV file or a spreadsheet's Unicode text (columns
      found by name), saved after a backup to Backup.txt; every wrong value is
      listed and nothing is written. An append skips records whose title,
      media and disc number are already there
  mirelda check [--strict] [CATALOGUE]
      检查碟库文件：记录数与编码，读不出时出错的位置、原因和损坏处之前能读出的记录数，
      以及可疑之处（警告），如不在可选范围内的值、重复的片名、不是文件编码的字节
      check a catalogue file: its record count and encoding, where and why it
      fails to read and how many records repair can get back, and what looks
      wrong (warnings): values outside the fixed sets, repeated titles, bytes
      that are no characters of its encoding
  mirelda repair [CATALOGUE]
      修复损坏的碟库：把损坏处之前能读出的记录写成新的 Anime.ini，
      损坏的文件改名保留为 Anime.ini.damaged-日期-时间，Backup.txt 不变
      repair a damaged catalogue: the records before the damage become the new
      Anime.ini, the damaged file is kept as Anime.ini.damaged-<date>-<time>
  mirelda repair [--append] FILE [CATALOGUE]
      从另一个文件（如 Anime.ini.damaged-…、Backup.txt）取回能读出的记录：写成新的
      Anime.ini，现在的碟库先改名保留为 Anime.ini.before-repair-日期-时间；--append 则
      加入现在的碟库（跳过已有的记录，先备份到 Backup.txt）。CATALOGUE 默认为 FILE 旁的
      Anime.ini
      take the readable records of another file (a damaged copy, a backup): they
      become Anime.ini, the current one kept as Anime.ini.before-repair-<date>-<time>;
      with --append they are added to it (records it has are skipped, backup first).
      CATALOGUE defaults to the Anime.ini beside FILE

CATALOGUE 为 Anime.ini 或其所在文件夹，默认为当前文件夹的 Anime.ini。
CATALOGUE is "Anime.ini" or its folder; ./Anime.ini by default.

选项 / Options:
  --format csv|html|json       导出格式，默认 csv / export format, csv by default
  --encoding ENC               export：utf-8（默认，带 BOM）或 gb18030；
                               import：auto（默认，自动识别）、utf-8、gb18030、utf-16、
                               utf-16le 或 utf-16be
                               export: utf-8 (default, with BOM) or gb18030; import:
                               auto (default: found from the file), utf-8, gb18030, utf-16...
  --output FILE                导出到文件 / write the export to FILE
  --mode append|replace        追加到碟库（默认）或取代全部记录 / append (default) or replace all records
  --keep-duplicates            追加时重复的记录也导入 / append duplicates as well
  --strict                     check 有警告时也以 1 退出 / check exits 1 on warnings too
  --append                     repair FILE 时加入现在的碟库 / repair FILE adds to the catalogue
  -h, --help                   显示本帮助 / show this help
  -v, --version                显示版本 / show the version

导入时认得的列名（括号中为同义的列名，不分大小写）/ Column names an import takes
(synonyms in brackets, any letter case):
  %1

退出状态 / Exit status: 0 成功 / success, 1 文件损坏或内容有误 / damaged or invalid input,
  2 用法错误 / usage error
)";

void printTo(FILE* stream, const QString& text)
{
    if (Console::write(stream, NativePaths::shown(text)))
        return;
    const QByteArray bytes = NativePaths::shown(text).toUtf8();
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

// For a damaged catalogue: what repair can take out of it, and how.
QString repairHint(const QString& path, const Catalogue::Readable& readable)
{
    if (readable.kept == 0)
        return QString();
    const bool catalogue = QFileInfo(path).fileName() == u"Anime.ini";
    return QStringLiteral("\n%1能读出 %2 条记录；用 %3 可把它们写成新的 Anime.ini（%4）。")
        .arg(readable.mended ? QString() : QStringLiteral("损坏处之前"))
        .arg(readable.kept)
        .arg(catalogue ? QStringLiteral("mirelda repair")
                       : QStringLiteral("mirelda repair \"%1\"").arg(path),
             catalogue ? QStringLiteral("损坏的文件改名保留")
                       : QStringLiteral("现在的碟库改名保留"));
}

// Reads the file whole; on false the message is already on standard error.
bool readCatalogue(const QString& path, QByteArray* bytes)
{
    if (!QFileInfo::exists(path)) {
        inputError(QStringLiteral("%1：找不到文件").arg(path));
        return false;
    }
    if (!ReadCatalogueBytes(path, bytes)) {
        inputError(QStringLiteral("%1：无法读取（不是普通文件、没有读权限或超过 %2 MB）")
                       .arg(path, QString::number(Catalogue::MaxFileSize / (1024 * 1024))));
        return false;
    }
    return true;
}

// Reads and parses; on false the message is already on standard error.
bool loadCatalogue(const QString& path, State& s, Catalogue::ParseDiagnosis* d)
{
    QByteArray bytes;
    if (!readCatalogue(path, &bytes))
        return false;
    const auto outcome = Catalogue::parseCatalogue(bytes, s, d);
    if (outcome.result == Catalogue::ParseResult::Damaged) {
        auto readable = State::create();
        inputError(QStringLiteral("%1：读不出碟库。%2%3")
                       .arg(path, Catalogue::diagnosisText(*d),
                            repairHint(path, Catalogue::loadReadable(bytes, *readable))));
        return false;
    }
    return true;
}

QString helpText()
{
    QString columns;
    for (int field = 1; field <= CsvColumns::Count; ++field) {
        QStringList names = CsvColumns::acceptedNames(field);
        const QString first = names.takeFirst();
        columns += QStringLiteral("  %1（%2）\n").arg(first, names.join(u'、'));
    }
    return QString::fromUtf8(HelpText).arg(columns.trimmed());
}

bool writeToStandardOutput(const QByteArray& bytes)
{
    const bool ok =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    return std::fflush(stdout) == 0 && ok;
}

bool exportEncodingOf(const QString& value, Csv::Encoding* out)
{
    const QString v = value.toLower();
    if (v.isEmpty() || v == u"utf-8" || v == u"utf8")
        *out = Csv::Encoding::Utf8;
    else if (v == u"gb18030")
        *out = Csv::Encoding::Gb18030;
    else
        return false;
    return true;
}

// Empty for "auto": the import finds it from the file.
bool importEncodingOf(const QString& value, const QString& csvPath,
                      std::optional<Csv::Encoding>* out)
{
    const QString v = value.toLower();
    Csv::Encoding e = Csv::Encoding::Utf8;
    if (v.isEmpty() || v == u"auto") {
        out->reset();
        return true;
    }
    if (v == u"utf-16" || v == u"utf16") {
        // The byte-order mark says which; Windows writes little-endian.
        QFile f(csvPath);
        const bool big = f.open(QIODevice::ReadOnly) && f.read(2) == "\xFE\xFF";
        *out = big ? Csv::Encoding::Utf16Be : Csv::Encoding::Utf16Le;
        return true;
    }
    if (v == u"utf-16le")
        e = Csv::Encoding::Utf16Le;
    else if (v == u"utf-16be")
        e = Csv::Encoding::Utf16Be;
    else if (!exportEncodingOf(v, &e))
        return false;
    *out = e;
    return true;
}

int runCheck(const QStringList& args, bool strict)
{
    if (args.size() > 1)
        return usageError(QStringLiteral("check 只接受一个碟库文件"));
    const QString path = cataloguePathOf(args.value(0));
    QByteArray bytes;
    if (!readCatalogue(path, &bytes))
        return BadInput;
    const CatalogueCheck check = CheckCatalogue(bytes);
    if (check.damaged())
        return inputError(QStringLiteral("%1：读不出碟库。%2%3")
                              .arg(path, Catalogue::diagnosisText(check.diagnosis),
                                   repairHint(path, check.readable)));
    printTo(stdout, QStringLiteral("%1：%2\n").arg(path, check.summaryText()));
    for (const CheckFinding& f : check.findings)
        printTo(stderr, QStringLiteral("mirelda：%1：%2\n").arg(path, f.text()));
    return check.hasErrors() || (strict && !check.findings.isEmpty()) ? BadInput : Done;
}

int runExport(const QCommandLineParser& p, const QCommandLineOption& format,
              const QCommandLineOption& encoding, const QCommandLineOption& output,
              const QStringList& args)
{
    Csv::Encoding enc = Csv::Encoding::Utf8;
    if (!exportEncodingOf(p.value(encoding), &enc))
        return usageError(
            QStringLiteral("未知的编码“%1”，应为 utf-8 或 gb18030").arg(p.value(encoding)));
    const QString fmt = p.isSet(format) ? p.value(format).toLower() : QStringLiteral("csv");
    if (fmt != u"csv" && fmt != u"html" && fmt != u"json")
        return usageError(QStringLiteral("未知的格式“%1”，应为 csv、html 或 json").arg(fmt));
    if (fmt != u"csv" && p.isSet(encoding))
        return usageError(QStringLiteral("--encoding 只用于 csv；html 与 json 总是 UTF-8"));
    if (args.size() > 1)
        return usageError(QStringLiteral("export 只接受一个碟库文件"));
    const QString path = cataloguePathOf(args.value(0));
    const QString out = p.value(output);
    if (const QString why = out.isEmpty() ? QString() : ExportRefusal(out, path); !why.isEmpty())
        return usageError(QStringLiteral("--output 不能是“%1”：%2").arg(out, why));
    auto s = State::create();
    Catalogue::ParseDiagnosis d;
    if (!loadCatalogue(path, *s, &d))
        return BadInput;
    if (d.problem == Catalogue::ParseDiagnosis::Problem::TooManyRecords)
        printTo(stderr,
                QStringLiteral("mirelda：%1：只导出了前 %2 条记录。%3\n")
                    .arg(path, QString::number(State::MaxRecords), Catalogue::diagnosisText(d)));
    const ExportFormat exportFormat =
        fmt == u"json" ? ExportFormat::Json
        : fmt == u"html"
            ? ExportFormat::Html
            : (enc == Csv::Encoding::Gb18030 ? ExportFormat::CsvGb18030 : ExportFormat::CsvUtf8);
    const QString name = QFileInfo(path).fileName();
    if (out.isEmpty()) {
        if (!writeToStandardOutput(ExportBytes(*s, exportFormat, name)))
            return inputError(QStringLiteral("标准输出：写不进去"));
    } else {
        QString why;
        if (!ExportCatalogue(*s, exportFormat, NativePaths::writable(out), path, &why) ||
            !NativePaths::finishWrite(out, &why))
            return inputError(QStringLiteral("%1：写不进去（%2）").arg(out, why));
    }
    return Done;
}

int runImport(const QCommandLineParser& p, const QCommandLineOption& encoding,
              const QCommandLineOption& mode, const QCommandLineOption& keepDuplicates,
              QStringList args)
{
    ImportRequest request;
    const QString m = p.value(mode).toLower();
    if (m.isEmpty() || m == u"append")
        request.mode = ImportMode::Append;
    else if (m == u"replace")
        request.mode = ImportMode::Replace;
    else
        return usageError(QStringLiteral("未知的方式“%1”，应为 append 或 replace").arg(m));
    if (p.isSet(keepDuplicates) && request.mode == ImportMode::Replace)
        return usageError(QStringLiteral("--keep-duplicates 只用于追加（取代时不跳过任何记录）"));
    request.keepDuplicates = p.isSet(keepDuplicates);
    if (args.isEmpty() || args.size() > 2)
        return usageError(QStringLiteral("import 需要一个 CSV 文件，和至多一个碟库文件"));
    request.csvPath = args.at(0);
    if (!importEncodingOf(p.value(encoding), request.csvPath, &request.encoding))
        return usageError(QStringLiteral("未知的编码“%1”，应为 auto、utf-8、gb18030、utf-16、"
                                         "utf-16le 或 utf-16be")
                              .arg(p.value(encoding)));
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
    ImportErrors errors;
    ImportSummary summary;
    if (!ImportCsvFile(request, writer, &errors, &summary)) {
        for (const QString& line : errors.text().split(u'\n'))
            inputError(line);
        return inputError(QStringLiteral("未导入任何记录，碟库未改动。"));
    }
    printTo(stdout, QStringLiteral("%1：%2\n").arg(path, summary.text()));
    return Done;
}

int runRepair(const QStringList& args, bool append)
{
    if (args.size() > 2)
        return usageError(QStringLiteral("repair 只接受要取回记录的文件与一个碟库"));
    RepairRequest request;
    request.date = QDate::currentDate();
    request.now = QDateTime::currentDateTime();
    const QString first = args.value(0);
    const bool inPlace = args.size() < 2 && (first.isEmpty() || QFileInfo(first).isDir() ||
                                             QFileInfo(first).fileName() == u"Anime.ini");
    QString path = cataloguePathOf(inPlace ? first : args.value(1));
    if (!inPlace) {
        request.source = first;
        if (args.size() < 2)
            path = CataloguePath(QFileInfo(first).absolutePath());
        if (QFileInfo(path).fileName() != u"Anime.ini")
            return usageError(
                QStringLiteral("记录写入的碟库须是名为 Anime.ini 的文件或它所在的文件夹：%1")
                    .arg(path));
        // The catalogue named as its own source is mended in place.
        if (QFileInfo(first).canonicalFilePath() == QFileInfo(path).canonicalFilePath() &&
            QFileInfo::exists(path))
            request.source.clear();
    }
    if (append && request.source.isEmpty())
        return usageError(QStringLiteral("--append 须与要取回记录的文件一起用"));
    request.dir = QFileInfo(path).absolutePath();
    request.append = append;
    CatalogueWriter writer;
    RepairReport report;
    QString why;
    if (!RepairCatalogue(request, writer, &report, &why))
        return inputError(QStringLiteral("%1：%2").arg(path, why));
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
    const QCommandLineOption keepDuplicates(QStringLiteral("keep-duplicates"), QString());
    const QCommandLineOption strict(QStringLiteral("strict"), QString());
    const QCommandLineOption append(QStringLiteral("append"), QString());
    p.addOptions({help, version, format, encoding, output, mode, keepDuplicates, strict, append});
    if (!p.parse(NativePaths::arguments(argc, argv)))
        return usageError(QStringLiteral("参数有误（%1）").arg(p.errorText()));
    if (p.isSet(help)) {
        printTo(stdout, helpText());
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
    if (!isExport && (p.isSet(format) || p.isSet(output)))
        return usageError(QStringLiteral("--format 与 --output 只用于 export"));
    if (!isImport && (p.isSet(mode) || p.isSet(keepDuplicates)))
        return usageError(QStringLiteral("--mode 与 --keep-duplicates 只用于 import"));
    if (!isExport && !isImport && p.isSet(encoding))
        return usageError(QStringLiteral("--encoding 只用于 export 与 import"));
    if ((isExport || isImport || isRepair) && p.isSet(strict))
        return usageError(QStringLiteral("--strict 只用于 check"));
    if (!isRepair && p.isSet(append))
        return usageError(QStringLiteral("--append 只用于 repair"));
    if (isRepair)
        return runRepair(args, p.isSet(append));
    if (!isExport && !isImport)
        return runCheck(args, p.isSet(strict));
    if (isImport)
        return runImport(p, encoding, mode, keepDuplicates, args);

    return runExport(p, format, encoding, output, args);
}
