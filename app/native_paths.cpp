/*
 * Keeps command-line file names that are not valid UTF-8 usable on Linux. Each such argument
 * becomes a path under /proc/self/fd, through a descriptor on its folder (and on the file itself
 * when its own name is not UTF-8). These are recorded in a process-wide list. shown maps those
 * paths back to a readable spelling for messages. writable and finishWrite let an export be
 * written under a temporary UTF-8 name in that folder and then renamed to the raw name. On other
 * systems each function hands back its input, or Qt's own arguments.
 */
#include "native_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace NativePaths {
namespace {

#ifdef Q_OS_LINUX

bool isUtf8(QByteArrayView bytes)
{
    // A stateless decoder judges only these bytes, and hasError is set by any invalid sequence.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString shownBytes(QByteArrayView bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes[i]);
        // The sequence length is guessed from the lead byte and checked as one unit. For the bytes
        // C3 28, n is 2 but the pair is invalid, so the output is "\xC3" followed by "(".
        const qsizetype n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + n <= bytes.size() && isUtf8(bytes.sliced(i, n))) {
            out += QString::fromUtf8(bytes.sliced(i, n));
            i += n;
        } else {
            out +=
                QLatin1String("\\x") + QString::number(lead, 16).toUpper().rightJustified(2, u'0');
            ++i;
        }
    }
    return out;
}

// An argument that Qt's file functions reach through a descriptor.
struct Spelled
{
    QString path;    // what the program works with
    QString shown;   // the name as typed
    int folder = -1; // a descriptor on its folder
    QString folderShown;
    QByteArray leaf; // its own name there, when that is not UTF-8
    QString written; // where an export to it goes first
};

// A function-local static, so the list lasts for the whole process. Entries are only appended and
// are never removed, and their descriptors are not closed here.
QList<Spelled>& spelled()
{
    static QList<Spelled> list;
    return list;
}

QString descriptorPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

QString pathOf(const QByteArray& raw)
{
    if (isUtf8(raw))
        return QFile::decodeName(raw);
    const qsizetype slash = raw.lastIndexOf('/');
    // No slash means the current folder, and a slash only at the start means the root.
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : raw.left(slash);
    const QByteArray leaf = raw.mid(slash + 1);
    Spelled s;
    s.shown = shownBytes(raw);
    s.folderShown = shownBytes(folder);
    s.folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // No entry is added here, so shown leaves this name as decoded.
    if (s.folder < 0)
        return QFile::decodeName(raw); // not there: said so by that name
    // A UTF-8 leaf can be named directly under the folder's descriptor path, so only the folder
    // needs a descriptor.
    if (isUtf8(leaf)) {
        s.path = descriptorPath(s.folder) + u'/' + QString::fromUtf8(leaf);
    } else {
        s.leaf = leaf;
        const int fd = ::openat(s.folder, leaf.constData(), O_PATH | O_CLOEXEC);
        // A name not there yet stays not there under the folder's descriptor.
        s.path = fd >= 0 ? descriptorPath(fd)
                         : descriptorPath(s.folder) +
                               QStringLiteral("/.mirelda-missing-%1").arg(spelled().size());
    }
    spelled().append(s);
    return s.path;
}

Spelled* find(const QString& path)
{
    for (Spelled& s : spelled())
        if (s.path == path)
            return &s;
    return nullptr;
}

#endif

} // namespace

QStringList arguments(int argc, char* argv[])
{
#ifdef Q_OS_LINUX
    QStringList out;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        // "--output=FILE" carries its name after the sign.
        const qsizetype sign = raw.startsWith("--") ? raw.indexOf('=') : -1;
        out << (sign < 0 ? pathOf(raw)
                         : QString::fromUtf8(raw.left(sign + 1)) + pathOf(raw.mid(sign + 1)));
    }
    return out;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#endif
}

QString shown(const QString& text)
{
#ifdef Q_OS_LINUX
    QString out = text;
    // The longest first: one descriptor's number may begin another's.
    QList<const Spelled*> all;
    for (const Spelled& s : spelled())
        all << &s;
    std::sort(all.begin(), all.end(),
              [](const Spelled* a, const Spelled* b) { return a->path.size() > b->path.size(); });
    // The temporary export name is replaced before the path itself, so messages about the written
    // file show the name as typed.
    for (const Spelled* s : all) {
        if (!s->written.isEmpty())
            out.replace(s->written, s->shown);
        out.replace(s->path, s->shown);
    }
    // Other files of those folders (the backup beside a catalogue).
    for (const Spelled* s : all)
        out.replace(descriptorPath(s->folder) + u'/', s->folderShown + u'/');
    return out;
#else
    return text;
#endif
}

QString writable(const QString& path)
{
#ifdef Q_OS_LINUX
    Spelled* s = find(path);
    if (!s || s->leaf.isEmpty())
        return path;
    // Applies only to an argument whose own name is not UTF-8. The export is written under a name
    // in the same folder, made from the process id, and finishWrite renames it within that folder.
    s->written = descriptorPath(s->folder) +
                 QStringLiteral("/.mirelda-output-%1").arg(QCoreApplication::applicationPid());
    return s->written;
#else
    return path;
#endif
}

bool finishWrite(const QString& path, QString* error)
{
#ifdef Q_OS_LINUX
    const Spelled* s = find(path);
    if (!s || s->written.isEmpty())
        return true;
    // Just the last component is taken, because renameat names files relative to the folder
    // descriptor.
    const QByteArray written = s->written.sliced(s->written.lastIndexOf(u'/') + 1).toUtf8();
    // errno is read before unlinkat, which could change it. The temporary file is then removed and
    // the system's error text returned.
    if (::renameat(s->folder, written.constData(), s->folder, s->leaf.constData()) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    ::unlinkat(s->folder, written.constData(), 0);
    return false;
#else
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true;
#endif
}

} // namespace NativePaths
