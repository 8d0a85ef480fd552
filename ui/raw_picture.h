#pragma once

#include <QtGlobal>

// A picture kept ready to draw, made from a JPEG at build time
// (tools/raw_picture): this header, then `height` rows of `width` pixels in
// QImage::Format_RGB32, all little-endian. Sixteen bytes, so that the rows
// keep the alignment of the data they follow.
struct RawPictureHeader
{
    char magic[4];
    quint32 width;
    quint32 height;
    quint32 reserved;
};
static_assert(sizeof(RawPictureHeader) == 16);

inline constexpr char RawPictureMagic[4] = {'M', 'R', 'P', '1'};
