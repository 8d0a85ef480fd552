#include "pictures.h"

#include "raw_picture.h"

#include <QGuiApplication>
#include <QPixmapCache>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

static QPixmap loadUncached(const QString& path, qreal ratio)
{
    if (ratio > 1.0) {
        const int dot = int(path.lastIndexOf(QLatin1Char('.')));
        QImage picture;
        if (dot > 0 && picture.load(path.left(dot) + QStringLiteral("@2x") + path.mid(dot))) {
            // Drawn as it is at 125 % or 150 %, the painter would skip whole
            // rows and columns of it and break the strokes of its lettering;
            // scaled smoothly once here, it is drawn pixel for pixel.
            if (!qFuzzyCompare(ratio, 2.0))
                picture = picture.scaled((QSizeF(picture.size()) * (ratio / 2.0)).toSize(),
                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            picture.setDevicePixelRatio(ratio);
            return QPixmap::fromImage(std::move(picture));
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
    // Qt's default 10 MB would let the windows' own pictures (13 MB decoded at
    // one scale) push each other out, and each one back is a JPEG decode.
    static const bool roomy = [] {
        QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 48 * 1024));
        return true;
    }();
    Q_UNUSED(roomy);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const QString key = ratio > 1.0 ? path + u'#' + QString::number(ratio) : path;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = loadUncached(path, ratio);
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
