// Decodes a picture of assets/ at build time into the raw form that
// ui/raw_picture.h describes, so that the window showing it first draws it
// with no decoder loaded. The JPEG stays the source.
//
// Usage: mirelda_raw_picture IN.jpg OUT.rgb32

#include "raw_picture.h"

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.jpg OUT.rgb32\n", argv[0]);
        return 2;
    }
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    RawPictureHeader header{};
    std::memcpy(header.magic, RawPictureMagic, sizeof header.magic);
    header.width = qToLittleEndian(quint32(image.width()));
    header.height = qToLittleEndian(quint32(image.height()));
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    std::vector<quint32> row(size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = qToLittleEndian(line[x]);
        out.write(reinterpret_cast<const char*>(row.data()), qint64(row.size() * 4));
    }
    if (!out.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
