// mirelda_artwork OUTDIR: draws every picture of the program into OUTDIR.
#include "kit.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

static bool writeInventory(const QString& outDir)
{
    QFile f(outDir + QStringLiteral("/INVENTORY.md"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray md;
    md += "# Pictures\n\n"
          "Drawn by `tools/artwork` (see its README); do not edit by hand, regenerate.\n"
          "Every picture also exists at twice the size with `@2x` before the extension\n"
          "(e.g. `SkinMain1@2x.jpg`), which Qt picks on high-density screens; only the 256 px\n"
          "program icon has none.\n"
          "The program loads them as `:/<path>`.\n\n"
          "| File | Pixels | Role |\n|---|---|---|\n";
    for (const art::Job& j : art::jobs()) {
        md += "| `" + j.path.toUtf8() + "` | " + QByteArray::number(j.size.width()) + " x " +
              QByteArray::number(j.size.height()) + " | " + j.role.toUtf8() + " |\n";
    }
    f.write(md);
    return true;
}

int main(int argc, char** argv)
{
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mirelda_artwork OUTDIR\n");
        return 2;
    }
    if (!art::loadFonts())
        return 1;

    art::addEmblems();
    art::addMainWindow();
    art::addDrawer();
    art::addRowBars();
    art::addEditor();
    art::addStatistics();

    const QString out = QDir(args.at(1)).absolutePath();
    int written = 0;
    if (!art::writeAll(out, &written))
        return 1;
    if (!writeInventory(out)) {
        std::fprintf(stderr, "cannot write %s/INVENTORY.md\n", qPrintable(out));
        return 1;
    }
    std::printf("%d pictures written to %s\n", written, qPrintable(out));
    return 0;
}
