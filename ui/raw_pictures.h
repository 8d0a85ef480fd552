#pragma once

#include <QtGlobal>

// The JPEGs of assets/ (not the "@2x" ones) decoded at build time
// (tools/raw_pictures): opaque pixels in QImage::Format_RGB32, row after row,
// in the program's read-only data.
struct RawPicture
{
    const char16_t* path; // the resource it stands for, ":/Splash.jpg"
    int width;
    int height;
    const quint32* pixels;
};

extern const RawPicture RawPictures[];
extern const int RawPictureCount;
