/*
 * Helpers every subcommand shares: printing with native path spellings restored, reporting errors
 * together with the matching exit status, resolving the catalogue path, and opening the catalogue
 * before a subcommand acts on it.
 */
#include "cli_support.h"

#include "catalogue_file.h"
#include "console.h"
#include "native_paths.h"

#include <QDir>
#include <QFileInfo>

namespace Cli {

void printTo(FILE* stream, const QString& text)
{
    // Console::write handles a Windows console. Otherwise the text goes out as UTF-8 bytes and is
    // flushed at once, so lines on stdout and stderr keep their order.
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

QString cataloguePathOf(const QString& arg)
{
    // A name made here is shown as the system writes paths; one typed, as typed.
    if (arg.isEmpty())
        return QDir::toNativeSeparators(CataloguePath(QDir::currentPath()));
    if (QFileInfo(arg).isDir())
        return QDir::toNativeSeparators(CataloguePath(arg));
    return arg;
}

int openThen(const QString& path, OpenPurpose purpose,
             const std::function<int(OpenedCatalogue& catalogue)>& act)
{
    OpenedCatalogue catalogue = OpenCatalogue(path, purpose);
    // act is never called when the catalogue fails to open.
    if (!catalogue.ok())
        return inputError(catalogue.error());
    return act(catalogue);
}

} // namespace Cli
