#include "pictures.h"

#include "raw_pictures.h"

#include <QGuiApplication>
#include <QPixmapCache>

static QPixmap loadUncached(const QString& path, bool sharp)
{
    if (sharp) {
        const int dot = int(path.lastIndexOf(QLatin1Char('.')));
        if (dot > 0) {
            QPixmap picture;
            if (picture.load(path.left(dot) + QStringLiteral("@2x") + path.mid(dot))) {
                picture.setDevicePixelRatio(2.0);
                return picture;
            }
        }
    }
    const QImage raw = LoadRawPicture(path);
    if (!raw.isNull())
        return QPixmap::fromImage(raw);
    return QPixmap(path);
}

QPixmap LoadPicture(const QString& path)
{
    // Backgrounds change with every click that changes the active list;
    // decoding the JPEG again each time would cost more than a frame's share.
    const bool sharp = qApp && qApp->devicePixelRatio() > 1.0;
    const QString key = sharp ? path + QStringLiteral("#2x") : path;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = loadUncached(path, sharp);
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

QImage LoadRawPicture(const QString& path)
{
    if (qApp && qApp->devicePixelRatio() > 1.0)
        return {};
    for (int i = 0; i < RawPictureCount; ++i) {
        const RawPicture& raw = RawPictures[i];
        if (path == QStringView(raw.path))
            return QImage(reinterpret_cast<const uchar*>(raw.pixels), raw.width, raw.height,
                          raw.width * 4, QImage::Format_RGB32);
    }
    return {};
}
