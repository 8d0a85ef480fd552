#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

// Which bytes of "Anime.ini" something was made from: their size and SHA-1.
// Enough to tell one version of the file from another.
struct FileBase
{
    qint64 size = -1;   // -1: not known
    QByteArray sha1Hex; // 40 hex digits

    static FileBase of(QByteArrayView bytes)
    {
        return {bytes.size(), QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()};
    }
    bool known() const { return size >= 0; }
    friend bool operator==(const FileBase&, const FileBase&) = default;
};
