#include "pictures.h"

#include <QGuiApplication>

QPixmap LoadPicture(const QString& path)
{
    if (qApp && qApp->devicePixelRatio() > 1.0) {
        const int dot = int(path.lastIndexOf(QLatin1Char('.')));
        if (dot > 0) {
            QPixmap sharp;
            if (sharp.load(path.left(dot) + QStringLiteral("@2x") + path.mid(dot))) {
                sharp.setDevicePixelRatio(2.0);
                return sharp;
            }
        }
    }
    return QPixmap(path);
}
