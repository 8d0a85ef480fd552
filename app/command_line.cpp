/*
 * Entry point of the command-line tool. It sets up a core application and parses the options of
 * every subcommand in one pass, answering --help and --version first. It then takes the subcommand
 * from the first positional argument and rejects any option that belongs to another subcommand
 * before dispatching to it.
 */
#include "command_line.h"

#include "cli_check.h"
#include "cli_export.h"
#include "cli_help.h"
#include "cli_import.h"
#include "cli_repair.h"
#include "cli_support.h"
#include "native_paths.h"

#include <QCoreApplication>

int RunCommandLine(int argc, char* argv[])
{
    using namespace Cli;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mirelda"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.10"));

    const Options o;
    QCommandLineParser p;
    p.addOptions(o.all());
    // Arguments come through NativePaths, so on Linux file names that are not UTF-8 still reach
    // their files. A parse failure, such as an unknown option, is a usage error.
    if (!p.parse(NativePaths::arguments(argc, argv)))
        return usageError(QStringLiteral("参数有误（%1）").arg(p.errorText()));
    // --help takes precedence over --version and over any command, even an unknown one.
    if (p.isSet(o.help)) {
        printTo(stdout, HelpText());
        return Done;
    }
    if (p.isSet(o.version)) {
        printTo(stdout, QStringLiteral("mirelda %1\n").arg(QCoreApplication::applicationVersion()));
        return Done;
    }

    QStringList args = p.positionalArguments();
    // The command name is taken out, so each subcommand sees only its own arguments.
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    const bool isExport = command == u"export", isImport = command == u"import";
    const bool isRepair = command == u"repair";
    if (!isExport && !isImport && !isRepair && command != u"check")
        return usageError(command.isEmpty()
                              ? QStringLiteral("缺少命令：export、import、check 或 repair")
                              : QStringLiteral("未知的命令“%1”").arg(command));
    // An option of another subcommand is a usage error, in this order.
    if (!isExport && (p.isSet(o.format) || p.isSet(o.output)))
        return usageError(QStringLiteral("--format 与 --output 只用于 export"));
    if (!isImport && (p.isSet(o.mode) || p.isSet(o.keepDuplicates) || p.isSet(o.unknownColumns) ||
                      p.isSet(o.maxErrors)))
        return usageError(QStringLiteral(
            "--mode、--keep-duplicates、--unknown-columns 与 --max-errors 只用于 import"));
    // --encoding is shared by export and import, so it needs its own test rather than joining
    // either subcommand's list.
    if (!isExport && !isImport && p.isSet(o.encoding))
        return usageError(QStringLiteral("--encoding 只用于 export 与 import"));
    if ((isExport || isImport || isRepair) && p.isSet(o.strict))
        return usageError(QStringLiteral("--strict 只用于 check"));
    if (!isRepair && p.isSet(o.append))
        return usageError(QStringLiteral("--append 只用于 repair"));

    // Only "check" reaches the last choice, because any other unknown command has already
    // returned.
    const Command run = isExport   ? RunExport
                        : isImport ? RunImport
                        : isRepair ? RunRepair
                                   : RunCheck;
    return run(p, o, args);
}
