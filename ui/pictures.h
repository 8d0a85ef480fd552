#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The one way to the program's pictures, by resource path (":/SkinMain1.jpg").
// On a scaled screen it takes the "@2x" version drawn at twice the size, scaled
// to the screen's ratio when that is not two, so the picture keeps its logical
// size and stays sharp. Otherwise it takes the picture's raw pixels where they
// are compiled in (RawPicture), or decodes the JPEG. Each picture is decoded
// once and kept for the next call.
QPixmap LoadPicture(const QString& path);

// The raw pixels compiled in for `path` (only the splash's, so that its first
// frame waits for no decoder), drawn straight from the program's resources;
// null when `path` has none or the screen is scaled, for which LoadPicture
// gives the sharp picture.
QImage RawPicture(const QString& path);
