#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Loads a compiled-in picture by resource path (":/SkinMain1.jpg"). On a
// scaled screen it takes the "@2x" version drawn at twice the size, so the
// picture keeps its logical size and stays sharp. Otherwise a JPEG comes from
// the pixels decoded at build time, with no decoder run.
QPixmap LoadPicture(const QString& path);

// A picture compiled in as raw pixels (ui/raw_pictures.h), drawn straight
// from the program's data with nothing to decode; null when `path` has none
// or the screen is scaled, for which LoadPicture gives the sharp picture.
QImage LoadRawPicture(const QString& path);
