/*
 * Runs the export subcommand. It validates the encoding, format and output options in a fixed
 * order before touching the catalogue, so the first wrong option is the one reported. It then
 * opens the catalogue for reading and writes it in the chosen format, either to standard output or
 * to a file. File output goes through NativePaths::writable and finishWrite, which may write under
 * a temporary name in the same folder and rename it afterwards.
 */
#include "cli_export.h"

#include "console.h"
#include "export_catalogue.h"
#include "native_paths.h"

#include <QFileInfo>

#include <cstdio>

namespace {

bool writeToStandardOutput(const QByteArray& bytes)
{
    // A short write leaves ok false, but stdout is still flushed. fflush fails when buffered bytes
    // cannot be delivered, so both kinds of failure count.
    const bool ok =
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    return std::fflush(stdout) == 0 && ok;
}

} // namespace

bool ExportEncodingOf(const QString& value, Csv::Encoding* out)
{
    // Matching ignores letter case, and an empty value (option not given) means UTF-8. On false,
    // *out is left as it was.
    const QString v = value.toLower();
    if (v.isEmpty() || v == u"utf-8" || v == u"utf8")
        *out = Csv::Encoding::Utf8;
    else if (v == u"gb18030")
        *out = Csv::Encoding::Gb18030;
    else
        return false;
    return true;
}

int RunExport(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args)
{
    using namespace Cli;
    Csv::Encoding enc = Csv::Encoding::Utf8;
    if (!ExportEncodingOf(p.value(o.encoding), &enc))
        return usageError(
            QStringLiteral("未知的编码“%1”，应为 utf-8 或 gb18030").arg(p.value(o.encoding)));
    const QString fmt = p.isSet(o.format) ? p.value(o.format).toLower() : QStringLiteral("csv");
    if (fmt != u"csv" && fmt != u"html" && fmt != u"json" && fmt != u"xlsx")
        return usageError(QStringLiteral("未知的格式“%1”，应为 csv、html、json 或 xlsx").arg(fmt));
    // Only an explicitly given --encoding is refused for html, json or xlsx. The default Utf8 in
    // enc is then simply unused.
    if (fmt != u"csv" && p.isSet(o.encoding))
        return usageError(
            QStringLiteral("--encoding 只用于 csv；html 与 json 总是 UTF-8，xlsx 不需要"));
    if (args.size() > 1)
        return usageError(QStringLiteral("export 只接受一个碟库文件"));
    const QString path = cataloguePathOf(args.value(0));
    const QString out = p.value(o.output);
    // ExportRefusal is asked only when --output names a file; any non-empty reason it gives is a
    // usage error.
    if (const QString why = out.isEmpty() ? QString() : ExportRefusal(out, path); !why.isEmpty())
        return usageError(QStringLiteral("--output 不能是“%1”：%2").arg(out, why));
    // A workbook is binary, fine for a file or a pipe but garbage on a
    // terminal, where it may even be taken for commands.
    if (fmt == u"xlsx" && out.isEmpty() && Console::isTerminal(stdout))
        return usageError(QStringLiteral(
            "Excel 工作簿不能显示在终端上：请用 --output 文件名，或把标准输出重定向到文件"));
    // Anything not json, html or xlsx here is csv, since other names were rejected above. CSV
    // splits into two formats by encoding.
    const ExportFormat format =
        fmt == u"json"   ? ExportFormat::Json
        : fmt == u"html" ? ExportFormat::Html
        : fmt == u"xlsx"
            ? ExportFormat::Xlsx
            : (enc == Csv::Encoding::Gb18030 ? ExportFormat::CsvGb18030 : ExportFormat::CsvUtf8);

    return openThen(path, OpenPurpose::Read, [&](OpenedCatalogue& catalogue) {
        const State& s = *catalogue.table;
        // A catalogue cut off at State::MaxRecords still exports, but with a warning naming the
        // limit and the diagnosis.
        if (catalogue.diagnosis.problem == Catalogue::ParseDiagnosis::Problem::TooManyRecords)
            printTo(stderr, QStringLiteral("mirelda：%1：只导出了前 %2 条记录。%3\n")
                                .arg(path, QString::number(State::MaxRecords),
                                     Catalogue::diagnosisText(catalogue.diagnosis)));
        // Only the file name, without its folder, is passed to ExportBytes.
        const QString name = QFileInfo(path).fileName();
        QString note;
        if (out.isEmpty()) {
            const ExportMade made = ExportBytes(s, format, name);
            if (!made.error.isEmpty())
                return inputError(made.error);
            // The note is printed only after the bytes are written, so a failed write reports just
            // the write error.
            if (!writeToStandardOutput(made.bytes))
                return inputError(QStringLiteral("标准输出：写不进去"));
            note = made.note;
        } else {
            QString why;
            // Because of ||, finishWrite runs only after ExportCatalogue succeeds. Either failing
            // step fills why.
            if (!ExportCatalogue(s, format, NativePaths::writable(out), path, &why, &note) ||
                !NativePaths::finishWrite(out, &why))
                return inputError(QStringLiteral("%1：写不进去（%2）").arg(out, why));
        }
        if (!note.isEmpty())
            printTo(stderr, QStringLiteral("mirelda：注意：%1\n").arg(note));
        return int(Done);
    });
}
