#pragma once

#include <QPixmap>
#include <QString>

// Loads a compiled-in picture by resource path (":/SkinMain1.jpg"). On a
// scaled screen it takes the "@2x" version drawn at twice the size, so the
// picture keeps its logical size and stays sharp.
QPixmap LoadPicture(const QString& path);
