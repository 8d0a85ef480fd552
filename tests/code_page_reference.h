#pragma once

// The code page's bytes of a fixture, and the text of bytes, from Qt's ICU
// converters: independent of the program's own tables. Qt for Windows is
// built here without ICU. There the tables stand in, which tst_gb18030
// checks against ICU for every input on Linux, while
// scripts/windows-compare.sh compares what the two builds read and write.

#include "gb18030.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest/QTest>

inline bool IcuHere()
{
    return QStringEncoder("GBK").isValid();
}

// For a test that compares the tables with ICU: nothing to compare with.
#define SKIP_WITHOUT_ICU()                                                                         \
    do {                                                                                           \
        if (!IcuHere())                                                                            \
            QSKIP("Qt here has no ICU to compare with (Windows); the tables are compared with "    \
                  "ICU on Linux, and windows-compare.sh compares the two builds");                 \
    } while (false)

// The GBK bytes of a text GBK holds (its code page 936: the euro sign is 80).
inline QByteArray ReferenceGbk(const QString& text)
{
    if (IcuHere()) {
        QStringEncoder enc("GBK");
        QByteArray out = enc.encode(text);
        if (enc.hasError())
            qFatal("not a GBK text: %s", qPrintable(text));
        return out;
    }
    QByteArray out;
    const QStringList pieces = text.split(QChar(0x20AC));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray bytes = Gb18030::encode(pieces[i]);
        for (qsizetype at = 0; at < bytes.size();) {
            const int n = Gb18030::characterLength(bytes.constData() + at, bytes.size() - at);
            if (n != 1 && n != 2)
                qFatal("not a GBK text: %s", qPrintable(text));
            at += n;
        }
        out += bytes;
        if (i + 1 < pieces.size())
            out += '\x80';
    }
    return out;
}

inline QByteArray ReferenceGb18030(const QString& text)
{
    if (IcuHere())
        return QStringEncoder("GB18030", QStringEncoder::Flag::Stateless).encode(text);
    return Gb18030::encode(text);
}

// Bytes read as GBK; U+FFFD for a code it does not assign.
inline QString ReferenceFromGbk(QByteArrayView bytes)
{
    if (IcuHere())
        return QStringDecoder("GBK", QStringDecoder::Flag::Stateless).decode(bytes);
    // GB18030 less its four-byte codes, with code page 936's euro sign.
    QString out;
    for (qsizetype at = 0; at < bytes.size();) {
        const int n = Gb18030::characterLength(bytes.data() + at, bytes.size() - at);
        const QByteArrayView one = bytes.sliced(at, n ? qAbs(n) : bytes.size() - at);
        if (one == "\x80")
            out += QChar(0x20AC);
        else if (one.size() > 2 || one == "\xA2\xE3")
            out += QChar::ReplacementCharacter;
        else if (n != 0)
            out += Gb18030::decode(one);
        at += one.size();
    }
    return out;
}

// As a stateless decoder: bytes the end cuts short are dropped.
inline QString ReferenceFromGb18030(QByteArrayView bytes)
{
    if (IcuHere())
        return QStringDecoder("GB18030", QStringDecoder::Flag::Stateless).decode(bytes);
    return Gb18030::decode(bytes);
}
