#pragma once

#include "catalogue_codec.h"

#include <QByteArray>
#include <QString>

#include <future>
#include <memory>

// The catalogue read and parsed on a thread of its own while the splash window
// is up, so that the load behind it only has to take the result. The thread
// starts when asked: not before the splash window is on the screen, whose
// first frame it would slow. Parsing is a pure function of the bytes, so the
// result stands for the file only while the file holds exactly the bytes that
// were read; anything else is read again.
class CatalogueReadAhead
{
public:
    explicit CatalogueReadAhead(const QString& path);
    // Starts reading on a thread; once only. Without a thread nothing is read
    // ahead, and the load reads the file itself.
    void start();
    bool started() const { return m_started; }
    // Waits for the thread: it may still be reading when the program ends.
    ~CatalogueReadAhead();
    CatalogueReadAhead(const CatalogueReadAhead&) = delete;
    CatalogueReadAhead& operator=(const CatalogueReadAhead&) = delete;

    // Whether no thread is reading the file (none started, or it is done).
    bool finished() const;

    // When `path` is the file read ahead and still holds the same bytes, fills
    // `s`, `outcome` and `diagnosis` exactly as parseCatalogue of those bytes
    // would, and `s.LoadedBase`, and returns true. Otherwise returns false with nothing changed.
    // Either way the result is spent. Never started: returns false.
    bool takeInto(const QString& path, State& s, Catalogue::ParseOutcome* outcome,
                  Catalogue::ParseDiagnosis* diagnosis);

private:
    struct Parsed;
    QString m_path;
    bool m_started = false;
    std::future<std::unique_ptr<Parsed>> m_parsed;
};
