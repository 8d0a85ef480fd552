#include "pictures.h"

#include "raw_picture.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>

#include <cstring>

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
    const QImage raw = RawPicture(path);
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

QImage RawPicture(const QString& path)
{
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian || (qApp && qApp->devicePixelRatio() > 1.0))
        return {};
    // ":/form2/Form2.jpg" has its raw pixels, if any, in ":/raw/form2/Form2.rgb32".
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (!path.startsWith(QLatin1String(":/")) || dot < 2)
        return {};
    const QResource resource(QStringLiteral(":/raw/") + path.mid(2, dot - 2) +
                             QStringLiteral(".rgb32"));
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < qint64(sizeof(RawPictureHeader)))
        return {};
    RawPictureHeader header;
    std::memcpy(&header, resource.data(), sizeof header);
    const qint64 width = qFromLittleEndian(header.width);
    const qint64 height = qFromLittleEndian(header.height);
    if (std::memcmp(header.magic, RawPictureMagic, sizeof header.magic) != 0 ||
        resource.size() != qint64(sizeof header) + width * height * 4)
        return {};
    const uchar* pixels = resource.data() + sizeof header;
    const QImage image(pixels, int(width), int(height), int(width * 4), QImage::Format_RGB32);
    // QImage wants its rows aligned to a pixel, which the resource compiler
    // does not promise.
    if (reinterpret_cast<quintptr>(pixels) % alignof(quint32) != 0)
        return image.copy();
    return image;
}
