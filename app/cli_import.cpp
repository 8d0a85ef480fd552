/*
 * Runs the import subcommand. It turns the options into an ImportRequest: mode, duplicate
 * handling, unknown-column rule, error limit and encoding. It also requires the target catalogue
 * to be a file named Anime.ini. The request is handed to ImportCsvFile with a fresh
 * CatalogueWriter, and failure prints every error line to standard error with nothing saved.
 * Success prints a one-line summary to standard output.
 */
#include "cli_import.h"

#include "catalogue_file.h"
#include "cli_export.h"
#include "import.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// Empty for "auto": the import finds it from the file.
bool importEncodingOf(const QString& value, const QString& csvPath,
                      std::optional<Csv::Encoding>* out)
{
    // Names are matched ignoring case. utf-8 and gb18030 are left to ExportEncodingOf, so export
    // and import accept the same spellings of them.
    const QString v = value.toLower();
    Csv::Encoding e = Csv::Encoding::Utf8;
    if (v.isEmpty() || v == u"auto") {
        out->reset();
        return true;
    }
    if (v == u"utf-16" || v == u"utf16") {
        // The byte-order mark says which; Windows writes little-endian.
        QFile f(csvPath);
        // Only the first two bytes are read. A file that cannot be opened, or that does not start
        // with the big-endian byte-order mark, is taken as little-endian.
        const bool big = f.open(QIODevice::ReadOnly) && f.read(2) == "\xFE\xFF";
        *out = big ? Csv::Encoding::Utf16Be : Csv::Encoding::Utf16Le;
        return true;
    }
    if (v == u"utf-16le")
        e = Csv::Encoding::Utf16Le;
    else if (v == u"utf-16be")
        e = Csv::Encoding::Utf16Be;
    else if (!ExportEncodingOf(v, &e))
        return false;
    *out = e;
    return true;
}

} // namespace

int RunImport(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args)
{
    using namespace Cli;
    ImportRequest request;
    const QString m = p.value(o.mode).toLower();
    if (m.isEmpty() || m == u"append")
        request.mode = ImportMode::Append;
    else if (m == u"replace")
        request.mode = ImportMode::Replace;
    else
        return usageError(QStringLiteral("未知的方式“%1”，应为 append 或 replace").arg(m));
    // This is tested before the argument count, so it is the reported error even when the file
    // argument is also missing.
    if (p.isSet(o.keepDuplicates) && request.mode == ImportMode::Replace)
        return usageError(QStringLiteral("--keep-duplicates 只用于追加（取代时不跳过任何记录）"));
    request.keepDuplicates = p.isSet(o.keepDuplicates);
    // Takes one or two positional arguments: the table file and an optional catalogue.
    if (args.isEmpty() || args.size() > 2)
        return usageError(QStringLiteral(
            "import 需要一个表格文件（CSV、文本或 .xlsx、.ods 工作簿），和至多一个碟库文件"));
    request.csvPath = args.at(0);
    const QString unknown = p.value(o.unknownColumns).toLower();
    if (unknown.isEmpty() || unknown == u"refuse")
        request.rules.unknownColumns = UnknownColumns::Refuse;
    else if (unknown == u"ignore")
        request.rules.unknownColumns = UnknownColumns::Ignore;
    else if (unknown == u"synopsis")
        request.rules.unknownColumns = UnknownColumns::Synopsis;
    else
        return usageError(
            QStringLiteral("未知的 --unknown-columns“%1”，应为 refuse、ignore 或 synopsis")
                .arg(p.value(o.unknownColumns)));
    // maxErrors is set only when the option is given, so otherwise the request keeps its own
    // default. toInt rejects text such as "5x", and the n < 0 test rejects "-1".
    if (p.isSet(o.maxErrors)) {
        bool number = false;
        const int n = p.value(o.maxErrors).toInt(&number);
        if (!number || n < 0)
            return usageError(QStringLiteral("--max-errors 应为 0 或正整数（0 列出每一处错误）：%1")
                                  .arg(p.value(o.maxErrors)));
        request.rules.maxErrors = n;
    }
    // csvPath must already be set here, because "utf-16" reads the file's first bytes to choose
    // the byte order.
    if (!importEncodingOf(p.value(o.encoding), request.csvPath, &request.rules.encoding))
        return usageError(QStringLiteral("未知的编码“%1”，应为 auto、utf-8、gb18030、utf-16、"
                                         "utf-16le 或 utf-16be")
                              .arg(p.value(o.encoding)));
    const QString path = cataloguePathOf(args.value(1));
    // The program's own save writes "Anime.ini" and "Backup.txt" side by side.
    if (QFileInfo(path).fileName() != u"Anime.ini")
        return usageError(
            QStringLiteral("导入的碟库须是名为 Anime.ini 的文件或它所在的文件夹：%1").arg(path));
    request.catalogueDir = QFileInfo(path).absolutePath();
    request.date = QDate::currentDate();
    // The import opens the catalogue itself: it holds the lock until it has saved.
    CatalogueWriter writer;
    ImportErrors errors;
    ImportSummary summary;
    // errors.text() may hold several lines, and each gets its own prefix. Only the last
    // inputError's status is returned.
    if (!ImportCsvFile(request, writer, &errors, &summary)) {
        for (const QString& line : errors.text().split(u'\n'))
            inputError(line);
        if (!errors.unknownColumns.isEmpty())
            inputError(QStringLiteral("不认得的列：%1。要略去这些列，加 --unknown-columns ignore；"
                                      "要把它们的值附加到简介，加 --unknown-columns synopsis")
                           .arg(errors.unknownColumns.join(u'、')));
        return inputError(QStringLiteral("未导入任何记录，碟库未改动。"));
    }
    printTo(stdout, QStringLiteral("%1：%2\n").arg(path, summary.text()));
    return Done;
}
