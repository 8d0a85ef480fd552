/*
 * Runs the check subcommand. It opens the named catalogue for reading and prints a one-line
 * summary to standard output. Each finding goes to standard error, and the findings then decide
 * the exit status.
 */
#include "cli_check.h"

#include "catalogue_check.h"

int RunCheck(const QCommandLineParser& p, const Cli::Options& o, const QStringList& args)
{
    using namespace Cli;
    if (args.size() > 1)
        return usageError(QStringLiteral("check 只接受一个碟库文件"));
    const QString path = cataloguePathOf(args.value(0));
    return openThen(path, OpenPurpose::Read, [&](OpenedCatalogue& catalogue) {
        const CatalogueCheck check = CheckCatalogue(catalogue.bytes, *catalogue.table,
                                                    catalogue.outcome, catalogue.diagnosis);
        printTo(stdout, QStringLiteral("%1：%2\n").arg(path, check.summaryText()));
        for (const CheckFinding& f : check.findings)
            printTo(stderr, QStringLiteral("mirelda：%1：%2\n").arg(path, f.text()));
        const bool strict = p.isSet(o.strict);
        // Errors always give BadInput. With --strict, any finding gives BadInput too, warnings
        // included; without it, a file with only warnings exits Done.
        return int(check.hasErrors() || (strict && !check.findings.isEmpty()) ? BadInput : Done);
    });
}
