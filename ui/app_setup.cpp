#include "app_setup.h"

#include "accessibility.h"
#include "pictures.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QIconEngine>
#include <QLibraryInfo>
#include <QPainter>
#include <QTranslator>

#include <array>

namespace {

// The program's icon, each size read the first time a window asks for it.
// QIcon::addFile opens every file at once, which would cost the first frame
// several milliseconds for sizes that no window may show.
class ProgramIconEngine : public QIconEngine
{
public:
    QIconEngine* clone() const override { return new ProgramIconEngine; }
    QString key() const override { return QStringLiteral("MireldaProgramIcon"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : Sides)
            sizes << QSize(side, side);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min(std::min(size.width(), size.height()), Sides.back());
        return {side, side};
    }

    // The smallest size that is large enough, scaled down when it is larger.
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int want = std::min(size.width(), size.height());
        int side = Sides.back();
        for (int s : Sides) {
            if (s >= want) {
                side = s;
                break;
            }
        }
        const QPixmap picture = LoadPicture(QStringLiteral(":/icons/mirelda-%1.png").arg(side));
        const QSize actual = actualSize(size, QIcon::Normal, QIcon::Off);
        if (picture.isNull() || picture.deviceIndependentSize().toSize() == actual)
            return picture;
        const qreal ratio = picture.devicePixelRatio();
        QPixmap smaller =
            picture.scaled(actual * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        smaller.setDevicePixelRatio(ratio);
        return smaller;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static constexpr std::array<int, 6> Sides = {16, 32, 48, 64, 128, 256};
};

} // namespace

void setupApplication(QApplication& app)
{
    app.setApplicationName(QStringLiteral("Mirelda"));
    app.setApplicationVersion(QStringLiteral("2.10"));
    // The program ends only through its own exit paths, never because the
    // main window closed while the splash window saves.
    app.setQuitOnLastWindowClosed(false);
    installAccessibility();

    // Qt's own words (a message box's buttons, the file and print dialogs):
    // beside the program in the Windows folder, which has no Qt installed,
    // else Qt's.
    auto* qtbase = new QTranslator(&app);
    if (qtbase->load(QStringLiteral("qtbase_zh_CN"),
                     QCoreApplication::applicationDirPath() + QStringLiteral("/translations")) ||
        qtbase->load(QStringLiteral("qtbase_zh_CN"),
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

    app.setWindowIcon(QIcon(new ProgramIconEngine));
}
