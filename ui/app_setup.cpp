#include "app_setup.h"

#include "accessibility.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

void setupApplication(QApplication& app)
{
    app.setApplicationName(QStringLiteral("Mirelda"));
    app.setApplicationVersion(QStringLiteral("2.10"));
    // The program ends only through its own exit paths, never because the
    // main window closed while the splash window saves.
    app.setQuitOnLastWindowClosed(false);
    installAccessibility();

    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtbase);
    else
        delete qtbase;

    // The interface names Windows font families; map them to what Linux has.
    const QStringList song = {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                              QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("WenQuanYi Zen Hei")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
    QFont::insertSubstitutions(QStringLiteral("System"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing CN")});

    QFont base(QStringLiteral("宋体"));
    base.setPixelSize(12);
    app.setFont(base);

    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/mirelda-%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);
}
